package starling.display;

extern class DisplayObject extends starling.events.EventDispatcher {
  public var alpha:Float;
  public function removeFromParent(?dispose:Bool):Void;
  public function dispose():Void;
}
