package starling.animation;

extern class Juggler {
  public function add(object:Dynamic):Void;
  public function remove(object:Dynamic):Void;
  public function contains(object:Dynamic):Bool;
  public function removeTweens(target:Dynamic):Void;
  public function delayCall(call:Dynamic, delay:Float, ?a:Dynamic):DelayedCall;
  public function tween(target:Dynamic, time:Float, properties:Dynamic):Void;
  public var elapsedTime(default, never):Float;
}
