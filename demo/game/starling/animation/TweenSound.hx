package starling.animation;

extern class TweenSound {
  public function new(channel:Dynamic, time:Float, ?transition:Dynamic);
  public function fadeTo(volume:Float):Void;
  public var onComplete:Dynamic;
}
