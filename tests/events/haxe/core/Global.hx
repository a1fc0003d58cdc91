package core;

// The game's hooks that the touch processor calls, standing in for the game's own class.
@:keep class Global {
  public static function onMouseDown():Void {
    Out.line("onMouseDown");
  }

  public static function onMouseUp(target:Dynamic):Void {
    Out.line("onMouseUp " + Program.nameOf(target));
  }

  public static function onHover(target:Dynamic):Void {
    Out.line("onHover " + Program.nameOf(target));
  }
}
