package starling.core;

import starling.animation.Juggler;
import starling.display.Stage;

extern class Starling {
  public static var current(default, never):Starling;
  public static var juggler(default, never):Juggler;
  public var stage(default, never):Stage;
}
