package flash.geom;

extern class Point {
  public var x:Float;
  public var y:Float;
  public var length(default, never):Float;
  public function new(x:Float = 0, y:Float = 0);
  public function add(other:Point):Point;
  public static function distance(a:Point, b:Point):Float;
  public static function interpolate(a:Point, b:Point, f:Float):Point;
}
