package starling.events;

import starling.display.DisplayObject;

extern class TouchEvent extends Event {
  public function getTouches(target:DisplayObject, ?phase:String, ?result:Dynamic):Dynamic;
  public function getTouch(target:DisplayObject, ?phase:String, ?id:Int):Touch;
  public function interactsWith(target:DisplayObject):Bool;
  public var touches(default, never):Dynamic;
  public var timestamp(default, never):Float;
  public var shiftKey(default, never):Bool;
  public var ctrlKey(default, never):Bool;
}
