package starling.events;

import flash.geom.Point;
import starling.display.DisplayObject;

extern class Touch {
  public var globalX(default, never):Float;
  public var globalY(default, never):Float;
  public var phase(default, never):String;
  public var target(default, never):DisplayObject;
  public function getLocation(space:DisplayObject, ?out:Point):Point;
}
