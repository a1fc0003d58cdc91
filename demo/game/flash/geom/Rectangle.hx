package flash.geom;

extern class Rectangle {
  public var x:Float;
  public var y:Float;
  public var width:Float;
  public var height:Float;
  public function new(x:Float = 0, y:Float = 0, width:Float = 0, height:Float = 0);
  public var right(default, never):Float;
  public function containsPoint(point:Point):Bool;
}
