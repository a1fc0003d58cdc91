package core;

// The game's static hub, which the player and the level timelines talk to by name.
@:keep class Global {
  public static var main:Dynamic;
  public static var sStarling:Dynamic;
  public static var instance:Dynamic;
  public static var currentScene:Dynamic;
  public static var globalVolume:Float = 0.8;

  // The label handler that timelines take up with their op 0x07.
  public static function onGlobalAnimLabel(movie:Dynamic, label:String):Void {
    var name:String = movie.name;
    Game.log("label " + label + " of " + name);
  }

  public static function onResize():Void {
    Game.log("onResize");
  }

  public static function onMouseDown():Void {}

  public static function onMouseUp():Void {}

  public static function onHover():Void {}

  // Called by the timelines' sound ops and by the game: plays a sound of a loaded level by name.
  public static function playSound(name:String, volume:Float):Dynamic {
    return Sounds.play(name, volume);
  }

  // Called by the timelines' named place op.
  public static function onAddNamedObject(child:Dynamic):Void {
    if (child != null) Game.instanceNamed(child.name);
  }
}
