package flash.net;

// Supplied natively by the player.
extern class SharedObject {
  public var data(default, never):Dynamic;
  public static function getLocal(name:String):SharedObject;
  public function flush():String;
}
