package starling.animation;

extern class Tween {
  public var onStart:Dynamic;
  public var onUpdate:Dynamic;
  public var onRepeat:Dynamic;
  public var onComplete:Dynamic;
  public var onStartArgs:Array<Dynamic>;
  public var onUpdateArgs:Array<Dynamic>;
  public var onRepeatArgs:Array<Dynamic>;
  public var onCompleteArgs:Array<Dynamic>;
  public var target(default, null):Dynamic;
  public var isComplete(default, null):Bool;
  public var totalTime(default, null):Float;
  public var currentTime(default, null):Float;
  public var progress(default, null):Float;
  public var delay:Float;
  public var transition:String;
  public var transitionFunc:Dynamic;
  public var repeatCount:Int;
  public var repeatDelay:Float;
  public var reverse:Bool;
  public var roundToInt:Bool;
  public var nextTween:Tween;
  public function new(target:Dynamic, time:Float, ?transition:Dynamic);
  public function advanceTime(time:Float):Void;
  public function reset(target:Dynamic, time:Float, ?transition:Dynamic):Tween;
  public function animate(property:String, endValue:Float):Void;
  public function scaleTo(factor:Float):Void;
  public function moveTo(x:Float, y:Float):Void;
  public function fadeTo(alpha:Float):Void;
  public function rotateTo(angle:Float, ?type:String):Void;
  public function getEndValue(property:String):Float;
  public static function fromPool(target:Dynamic, time:Float, ?transition:Dynamic):Tween;
  public static function toPool(tween:Tween):Void;
}
