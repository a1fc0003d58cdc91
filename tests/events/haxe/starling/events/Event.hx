package starling.events;

extern class Event {
  public function new(type:String, ?bubbles:Bool, ?data:Dynamic);
  public var type(default, never):String;
  public var bubbles(default, never):Bool;
  public var data(default, never):Dynamic;
  public var target(default, never):Dynamic;
  public var currentTarget(default, never):Dynamic;
  public function stopPropagation():Void;
  public function stopImmediatePropagation():Void;
}
