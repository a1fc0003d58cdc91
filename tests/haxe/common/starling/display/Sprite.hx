package starling.display;

// The player supplies starling.display.Sprite natively; the programs only declare it.
extern class Sprite {
  public function new();
}
