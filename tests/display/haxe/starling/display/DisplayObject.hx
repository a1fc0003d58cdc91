package starling.display;

import flash.geom.Matrix;
import flash.geom.Point;
import flash.geom.Rectangle;

// The player supplies the starling.display classes natively; the test program only declares them.
extern class DisplayObject {
  public var x:Float;
  public var y:Float;
  public var pivotX:Float;
  public var pivotY:Float;
  public var scaleX:Float;
  public var scaleY:Float;
  public var rotation:Float;
  public var alpha:Float;
  public var mX:Float;
  public var mAlpha:Float;
  public var scale:Float;
  public var width:Float;
  public var height:Float;
  public var visible:Bool;
  public var touchable:Bool;
  public var name:String;
  public var mNumId:Int;
  public var mOrientationChanged:Bool;
  public var parent(default, null):DisplayObjectContainer;
  public var stage(default, null):DisplayObject;
  public var root(default, null):DisplayObject;
  public var base(default, null):DisplayObject;
  public var transformationMatrix:Matrix;
  public var bounds(default, null):Rectangle;
  public function getBounds(target:DisplayObject, ?result:Rectangle):Rectangle;
  public function localToGlobal(point:Point, ?result:Point):Point;
  public function globalToLocal(point:Point, ?result:Point):Point;
  public function hitTest(point:Point, ?forTouch:Bool):DisplayObject;
  public function removeFromParent(?dispose:Bool):Void;
  public function dispose():Void;
  public static var sHelperRect(default, null):Rectangle;
}
