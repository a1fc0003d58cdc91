import flash.net.SharedObject;
import flash.system.System;
import starling.display.Sprite;

// A game that reads the level the player put into the "resume" save, saves it again, counts its
// frames and asks to exit at the second one.
@:keep @:native("Korvanel1") class SystemGame extends Sprite {
  var frames:Int;

  public function new() {
    super();
    frames = 0;
  }

  public function onAddedToStage():Void {
    var resume = SharedObject.getLocal("resume");
    var level:String = resume.data.level;
    log("resume level " + level);
    resume.data.seen = true;
    log("flush " + resume.flush());
    addEventListener("enterFrame", onEnterFrame);
  }

  function onEnterFrame(e:Dynamic):Void {
    frames = frames + 1;
    log("frame " + frames);
    if (frames == 2) System.exit(3);
  }

  static function log(s:String):Void {
    untyped __global__["trace"](s);
  }
}
