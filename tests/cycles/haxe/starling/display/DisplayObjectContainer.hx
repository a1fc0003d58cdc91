package starling.display;

extern class DisplayObjectContainer extends DisplayObject {
  public function addChild(child:DisplayObject):DisplayObject;
}
