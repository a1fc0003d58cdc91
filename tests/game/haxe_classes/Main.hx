// The player supplies the game's class Main natively; the test program only declares it.
extern class Main {
  public static var mScaleFactor(default, null):Float;
  public static var sScreenDPI(default, null):Float;
  public static function logUDP(message:String):Void;
  public var stage(default, null):Dynamic;
}
