package starling.events;

extern class Event {
  public var type(default, never):String;
  public var target(default, never):Dynamic;
  public var currentTarget(default, never):Dynamic;
  public var data(default, never):Dynamic;
}
