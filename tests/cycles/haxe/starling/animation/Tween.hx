package starling.animation;

extern class Tween {
  public var onComplete:Dynamic;
  public var onUpdate:Dynamic;
  public var onRepeatArgs:Array<Dynamic>;
  public var isComplete(default, null):Bool;
  public function new(target:Dynamic, time:Float, ?transition:Dynamic);
  public function animate(property:String, endValue:Float):Void;
  public static function fromPool(target:Dynamic, time:Float, ?transition:Dynamic):Tween;
  public static function toPool(tween:Tween):Void;
}
