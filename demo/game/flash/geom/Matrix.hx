package flash.geom;

extern class Matrix {
  public function new(a:Float = 1, b:Float = 0, c:Float = 0, d:Float = 1, tx:Float = 0, ty:Float = 0);
  public function rotate(angle:Float):Void;
  public function translate(dx:Float, dy:Float):Void;
  public function transformPoint(point:Point):Point;
}
