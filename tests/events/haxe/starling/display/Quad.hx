package starling.display;

extern class Quad extends DisplayObject {
  public function new(width:Float, height:Float, ?color:Int);
}
