package starling.display;

// Supplied natively by the player.
extern class DisplayObject {
  public var x:Float;
  public var y:Float;
  public function addEventListener(type:String, listener:Dynamic):Void;
  public function removeEventListener(type:String, listener:Dynamic):Void;
  public function dispose():Void;
}
