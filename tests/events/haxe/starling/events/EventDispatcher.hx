package starling.events;

// Declarations of the natively supplied classes, as far as the program uses them.
extern class EventDispatcher {
  public function new();
  public function addEventListener(type:String, listener:Dynamic):Void;
  public function removeEventListener(type:String, listener:Dynamic):Void;
  public function removeEventListeners(?type:String):Void;
  public function hasEventListener(type:String):Bool;
  public function dispatchEvent(event:Event):Void;
  public function dispatchEventWith(type:String, ?bubbles:Bool, ?data:Dynamic):Void;
  public var cursor:Dynamic;
}
