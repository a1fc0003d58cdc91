package starling.events;

// The player supplies starling.events natively; the programs only declare what they call.
extern class EventDispatcher {
  public function new();
  public function addEventListener(type:String, listener:Dynamic):Void;
  public function removeEventListener(type:String, listener:Dynamic):Void;
  public function dispatchEventWith(type:String, ?bubbles:Bool, ?data:Dynamic):Void;
}
