package display;

// The player supplies the star field natively; the test program only declares it.
extern class Radodu extends starling.display.DisplayObject {
  public static var speed:Float;
  public static var rotSpeed:Float;
  public static var time:Float;
  public static var defaultSpeed(default, null):Float;
  public static var defaultRotSpeed(default, null):Float;
  public var centerX:Float;
  public var centerY:Float;
  public var baseScale:Float;
  public function center(?x:Float, ?y:Float):Void;
  public function reset():Void;
  public function update(?unused:Float, ?a:Float, ?b:Float, ?c:Float, ?d:Float, ?e:Float):Void;
  public function updateRotation():Void;
}
