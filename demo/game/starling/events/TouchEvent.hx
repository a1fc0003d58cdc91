package starling.events;

import starling.display.DisplayObject;

extern class TouchEvent extends Event {
  public function getTouch(target:DisplayObject, ?phase:String):Touch;
}
