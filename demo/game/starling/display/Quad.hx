package starling.display;

extern class Quad extends DisplayObject {
  public var color:Int;
  public function new(width:Float, height:Float, color:Int);
}
