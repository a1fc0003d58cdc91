package starling.animation;

extern class Tween {
  public function new(target:Dynamic, time:Float, ?transition:Dynamic);
  public function animate(property:String, endValue:Float):Void;
  public function moveTo(x:Float, y:Float):Void;
  public function scaleTo(factor:Float):Void;
  public function fadeTo(alpha:Float):Void;
  public var repeatCount:Int;
  public var reverse:Bool;
  public var delay:Float;
  public var onComplete:Dynamic;
  public var onRepeat:Dynamic;
  public var nextTween:Tween;
  public var progress(default, never):Float;
}
