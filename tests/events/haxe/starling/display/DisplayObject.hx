package starling.display;

extern class DisplayObject extends starling.events.EventDispatcher {
  public var name:String;
  public var x:Float;
  public var y:Float;
  public var scaleX:Float;
  public function removeFromParent(?dispose:Bool):Void;
}
