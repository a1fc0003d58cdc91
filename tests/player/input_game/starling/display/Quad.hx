package starling.display;

// Supplied natively by the player.
extern class Quad {
  public var x:Float;
  public var y:Float;
  public function new(width:Float, height:Float, color:Int);
}
