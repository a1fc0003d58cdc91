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
    var name = Game.text(movie.name);
    if (firstTime("label " + label + " of " + name)) Game.log("label " + label + " of " + name);
  }

  // Whether the text is new: looping timelines report each label and named object once.
  static var seen:Dynamic;

  public static function firstTime(text:String):Bool {
    if (seen == null) seen = {};
    if (untyped seen[text] == true) return false;
    untyped seen[text] = true;
    return true;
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
    var name = child == null ? "" : Game.text(child.name);
    if (child != null && firstTime("named " + name)) Game.instanceNamed(name);
  }
}
