package starling.animation;

extern class Juggler {
  public function add(object:Dynamic):Void;
}
