package starling.animation;

extern class DelayedCall {
  public var isComplete(default, null):Bool;
  public var totalTime(default, null):Float;
  public var currentTime(default, null):Float;
  public var repeatCount:Int;
  public function new(call:Dynamic, delay:Float, ?args:Array<Dynamic>);
  public function advanceTime(time:Float):Void;
  public function complete():Void;
}
