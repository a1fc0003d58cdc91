package core;

import starling.core.Starling;

// The game's static hub, which the player talks to by name.
@:keep class Global {
  public static var main:Dynamic;
  public static var sStarling:Dynamic;
  public static var instance:Dynamic;
  public static var started:Bool;  // the game is on the stage

  public static function onResize():Void {
    var stage:Dynamic = Starling.current.stage;
    var width:Int = stage.stageWidth;
    var height:Int = stage.stageHeight;
    InputGame.log("onResize " + width + "x" + height);
    // Not while the game starts: that error would end the run.
    #if failing
    if (started) untyped __global__["resizeFailed"]();
    #end
  }

  public static function onMouseDown():Void {}

  public static function onMouseUp():Void {}

  public static function onHover():Void {}
}
