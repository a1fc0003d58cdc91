package starling.display;

extern class DisplayObject extends starling.events.EventDispatcher {
  public var name:String;
  public var x:Float;
  public var y:Float;
  public var pivotX:Float;
  public var pivotY:Float;
  public var scaleX:Float;
  public var scaleY:Float;
  public var rotation:Float;
  public var alpha:Float;
  public var visible:Bool;
  public var touchable:Bool;
  public var width:Float;
  public var height:Float;
  public var parent(default, never):DisplayObjectContainer;
  public var stage(default, never):Stage;
  public function removeFromParent(?dispose:Bool):Void;
  public function dispose():Void;
}
