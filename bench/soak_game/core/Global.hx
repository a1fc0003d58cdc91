package core;

// The game's static hub, which the player talks to by name.
@:keep class Global {
  public static var main:Dynamic;
  public static var sStarling:Dynamic;

  public static function onResize():Void {}

  public static function onMouseDown():Void {}

  public static function onMouseUp():Void {}

  public static function onHover():Void {}
}
