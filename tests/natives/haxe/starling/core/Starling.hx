package starling.core;

// Declarations of the natively supplied runtime object, as far as the program uses it.
extern class Starling {
  public static var current(default, never):Starling;
  public var nativeStage(default, never):flash.display.Stage;
}
