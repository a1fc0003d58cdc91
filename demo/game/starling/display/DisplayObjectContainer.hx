package starling.display;

extern class DisplayObjectContainer extends DisplayObject {
  public var numChildren(default, never):Int;
  public function addChild(child:DisplayObject):DisplayObject;
  public function addChildAt(child:DisplayObject, index:Int):DisplayObject;
  public function getChildAt(index:Int):DisplayObject;
  public function removeChildren(?begin:Int, ?end:Int, ?dispose:Bool):Void;
}
