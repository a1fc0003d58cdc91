// Timeline objects out of the test's asset store (the native class the test program registers).
@:native("MovieFixture") extern class MovieFixture {
  public static function object(id:Int):starling.display.DisplayObject;
}
