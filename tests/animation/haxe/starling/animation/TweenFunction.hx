package starling.animation;

extern class TweenFunction {
  public var onStart:Dynamic;
  public var onUpdate:Dynamic;
  public var onComplete:Dynamic;
  public var onCompleteArgs:Array<Dynamic>;
  public var isComplete(default, null):Bool;
  public var currentTime(default, null):Float;
  public var totalTime(default, null):Float;
  public var transition(default, null):String;
  public var roundToInt:Bool;
  public var delay:Float;
  public function new(target:Dynamic, time:Float, ?transition:String);
  public function advanceTime(time:Float):Void;
  public function reset(target:Dynamic, time:Float, ?transition:String):TweenFunction;
  public function animate(from:Float, to:Float):Void;
  public function dispose():Void;
}
