package starling.events;

import flash.geom.Point;
import starling.display.DisplayObject;

extern class Touch {
  public var id(default, never):Int;
  public var globalX(default, never):Float;
  public var globalY(default, never):Float;
  public var previousGlobalX(default, never):Float;
  public var previousGlobalY(default, never):Float;
  public var phase(default, never):String;
  public var target(default, never):DisplayObject;
  public var tapCount(default, never):Int;
  public var timestamp(default, never):Float;
  public var cancelled(default, never):Bool;
  public var mBubbleChain(default, never):Dynamic;
  public var mPhase(default, never):String;
  public function getLocation(space:DisplayObject, ?out:Point):Point;
  public function getPreviousLocation(space:DisplayObject, ?out:Point):Point;
  public function getMovement(space:DisplayObject, ?out:Point):Point;
  public function isTouching(target:DisplayObject):Bool;
  public static var sHelperPoint(default, never):Point;
}
