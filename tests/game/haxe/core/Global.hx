package core;

// The game's class that the timelines call: sounds by name, named objects, the volume and the
// global label handler.
@:keep class Global {
  public static var globalVolume:Float;
  public static var onGlobalAnimLabel:Dynamic;

  public static function playSound(name:String, volume:Float):Void {
    Out.line("playSound " + name + " " + volume);
  }

  public static function onAddNamedObject(child:starling.display.DisplayObject):Void {
    Out.line("named object " + child.name);
  }
}
