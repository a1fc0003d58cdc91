package starling.display;

// Supplied natively by the player.
extern class Quad extends DisplayObject {
  public var color:Int;
  public function new(width:Float, height:Float, color:Int);
}
