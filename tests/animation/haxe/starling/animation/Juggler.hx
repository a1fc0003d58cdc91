package starling.animation;

// The player supplies starling.animation natively; the program only declares what it calls.
extern class Juggler {
  public var elapsedTime(default, null):Float;
  public function new();
  public function add(object:Dynamic):Void;
  public function remove(object:Dynamic):Void;
  public function contains(object:Dynamic):Bool;
  public function removeTweens(target:Dynamic):Void;
  public function containsTweens(target:Dynamic):Bool;
  public function purge():Void;
  public function advanceTime(time:Float):Void;
  public function delayCall(call:Dynamic, delay:Float, args:haxe.extern.Rest<Dynamic>):DelayedCall;
  public function repeatCall(call:Dynamic, interval:Float, repeatCount:Int, args:haxe.extern.Rest<Dynamic>):DelayedCall;
  public function tween(target:Dynamic, time:Float, properties:Dynamic):Tween;
}
