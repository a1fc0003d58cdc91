package display;

// The player supplies the timeline classes natively; the test program only declares them.
extern class TimelineObject extends starling.display.Sprite {
  public var tintR:Float;
  public var tintG:Float;
  public var tintB:Float;
  public var tintRealR:Float;
  public var tintRealG:Float;
  public var tintRealB:Float;
  public var hasTint:Bool;
  public var cursor:Dynamic;
  public function init():Void;
  public function removeTint():Void;
  public function updateTint(?r:Float, ?g:Float, ?b:Float):Void;
  public function setColorTransform(?r:Float, ?g:Float, ?b:Float, ?fourth:Bool):Void;
}
