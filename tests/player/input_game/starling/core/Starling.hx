package starling.core;

// Supplied natively by the player.
extern class Starling {
  public static var current(default, never):Starling;
  public var stage(default, never):Dynamic;
  public var nativeStage(default, never):Dynamic;
}
