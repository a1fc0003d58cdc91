package core;

// The game engine's asset manager, supplied natively: levels, pooled timeline objects, sounds.
extern class Assets {
  public function new();
  public static var _instance:Assets;
  public static function addAssetFileToPreload(name:String):Void;
  public function preloadFiles(done:Dynamic):Void;
  public function isFileLoaded(name:String):Bool;
  public static function unloadLevel(name:String):Void;
  public static function getTimelineObject(name:String, touchable:Bool):Dynamic;
  public static function getTimelineImageByID(id:Int, touchable:Bool):Dynamic;
  public static function getRadodu():Dynamic;
  public static var mSoundNameIDs(default, never):Dynamic;
  public static var mSounds(default, never):Dynamic;
  public static var mImageNameIDs(default, never):Dynamic;
}
