package display;

extern class TimelineMovie extends TimelineObject {
  public var onFrameLabel:Dynamic;
  public var loop:Bool;
  public var currentFrame:Int;
  public var fps:Float;
  public var totalFrames(default, null):Int;
  public var isPlaying(default, null):Bool;
  public function play():Void;
  public function playAll():Void;
  public function stop():Void;
  public function stopAll():Void;
  public function nextFrame():Void;
  public function prevFrame():Void;
  public function gotoAndPlay(?target:Dynamic):Void;
  public function gotoAndStop(?target:Dynamic):Void;
  public function forwardToFrame(?frame:Dynamic):Void;
  public function forwardToLabel(?label:Dynamic):Void;
  public function speedUp(?divisor:Float, ?fade:Float, ?rate:Float):Void;
  public function advanceTime(?seconds:Float):Void;
}
