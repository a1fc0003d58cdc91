package starling.core;

extern class Starling {
  public static var current(default, null):Starling;
  public static var juggler(default, null):starling.animation.Juggler;
  public var stage(default, null):starling.display.Stage;
}
