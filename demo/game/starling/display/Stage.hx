package starling.display;

extern class Stage extends DisplayObjectContainer {
  public var stageWidth:Int;
  public var stageHeight:Int;
}
