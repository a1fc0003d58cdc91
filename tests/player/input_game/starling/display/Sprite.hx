package starling.display;

// Supplied natively by the player.
extern class Sprite {
  public function new();
  public function addChild(child:Dynamic):Dynamic;
  public function addEventListener(type:String, listener:Dynamic):Void;
  public function removeEventListener(type:String, listener:Dynamic):Void;
  public function dispose():Void;
}
