package flash.net;

extern class SharedObject {
  public var data(default, never):Dynamic;
  public static function getLocal(name:String):SharedObject;
  public function flush(?minDiskSpace:Int):String;
}
