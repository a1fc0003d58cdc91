package core;

// The game's static hub as the host and the game classes use it.
@:keep class Global {
  public static var main:Dynamic;
  public static var currentScene:Dynamic;
  public static var globalVolume:Float;
  public static var onGlobalAnimLabel:Dynamic;

  public static function playSound(name:String, volume:Float):Void {}

  public static function onAddNamedObject(child:Dynamic):Void {}
}
