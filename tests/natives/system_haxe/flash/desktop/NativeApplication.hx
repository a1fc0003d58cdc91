package flash.desktop;

// Declarations of the natively supplied application object, as far as the program uses it.
extern class NativeApplication {
  public static var nativeApplication(default, never):NativeApplication;
  public function exit(?errorCode:Int):Void;
}
