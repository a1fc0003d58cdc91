package core;

// The player supplies core.Assets natively; the test program only declares it.
extern class Assets {
  public static var _instance:Assets;
  public static var mSoundNameIDs(default, null):Dynamic;
  public static var mSounds(default, null):Dynamic;
  public static var mImageNameIDs(default, null):Dynamic;
  public static var mSoundGroupVolumes(default, null):Dynamic;
  public static var mSoundGroups(default, null):Dynamic;
  public static var mSoundSourceLevel(default, null):Dynamic;
  public static var mSoundSources(default, null):Dynamic;
  public function new();
  public function preloadFiles(?callback:Dynamic):Void;
  public function isFileLoaded(name:String):Bool;
  public static function addAssetFileToPreload(name:String):Void;
  public static function unloadLevel(name:String):Void;
  public static function getTimelineObject(name:String, ?touchable:Bool):Dynamic;
  public static function getTimelineObjectByID(id:Int, ?touchable:Bool):Dynamic;
  public static function getTimelineImageByID(id:Float, ?touchable:Bool):Dynamic;
  public static function getTimelineShapeByID(id:Int):Dynamic;
  public static function releaseSoundIfPossible(sound:Dynamic):Void;
  public static function getRadodu():display.Radodu;
}
