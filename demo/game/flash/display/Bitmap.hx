package flash.display;

extern class Bitmap {
  public var bitmapData:BitmapData;
  public function new();
}
