package flash.display;

extern class BitmapData {
  public var width(default, never):Int;
  public var height(default, never):Int;
}
