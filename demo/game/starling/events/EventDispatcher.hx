package starling.events;

// The classes under starling/ and flash/ are supplied natively by the player; these declarations
// cover what the demo calls.
extern class EventDispatcher {
  public function addEventListener(type:String, listener:Dynamic):Void;
  public function removeEventListener(type:String, listener:Dynamic):Void;
  public function hasEventListener(type:String):Bool;
  public function dispatchEventWith(type:String, ?bubbles:Bool, ?data:Dynamic):Void;
}
