package starling.display;

extern class DisplayObjectContainer extends DisplayObject {
  public var numChildren(default, null):Int;
  public function addChild(child:DisplayObject):DisplayObject;
  public function addChildAt(child:DisplayObject, index:Int):DisplayObject;
  public function removeChild(child:DisplayObject, ?dispose:Bool):DisplayObject;
  public function removeChildAt(index:Int, ?dispose:Bool):DisplayObject;
  public function removeChildren(?beginIndex:Int, ?endIndex:Int, ?dispose:Bool):Void;
  public function removeAllChildren():Void;
  public function getChildAt(index:Int):DisplayObject;
  public function getChildByName(name:String):DisplayObject;
  public function getChildIndex(child:DisplayObject):Int;
  public function setChildIndex(child:DisplayObject, index:Int):Void;
  public function contains(child:DisplayObject):Bool;
}
