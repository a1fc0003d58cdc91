package starling.display;

// Supplied natively by the player.
extern class Quad {
  public function new(width:Float, height:Float, color:Int);
}
