package starling.display;

// Supplied natively by the player.
extern class Sprite extends DisplayObject {
  public function new();
  public function addChild(child:DisplayObject):DisplayObject;
}
