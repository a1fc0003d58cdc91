package starling.display;

// Supplied natively by the player.
extern class Sprite {
  public function new();
  public function addEventListener(type:String, listener:Dynamic):Void;
}
