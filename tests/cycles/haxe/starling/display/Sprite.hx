package starling.display;

extern class Sprite extends DisplayObjectContainer {
  public function new();
}
