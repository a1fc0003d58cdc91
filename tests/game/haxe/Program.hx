// The timeline classes as compiled code uses them: a movie driven through every member of
// display.TimelineMovie, the tint and cursor members on a sprite with a nested movie, and a movie
// member called on a sprite. The objects come from the test's asset store (MovieFixture); the
// expected lines follow from the timelines the test defines.
import display.TimelineMovie;
import display.TimelineSprite;

class Program {
  static function yes(b:Bool):String {
    return b ? "true" : "false";
  }

  static function text(v:Dynamic):String {
    return untyped __global__["String"](v);
  }

  static function state(m:TimelineMovie):String {
    return "frame " + m.currentFrame + "/" + m.totalFrames + " playing " + yes(m.isPlaying) + " children "
      + m.numChildren;
  }

  public static function main():Void {
    core.Global.globalVolume = 1;
    var m:TimelineMovie = cast MovieFixture.object(1);
    Out.line("made " + state(m) + " fps " + m.fps + " loop " + yes(m.loop) + " handler " + text(m.onFrameLabel));
    m.onFrameLabel = function(movie:TimelineMovie, label:String) Out.line("label " + label + " at " + movie.currentFrame);
    m.advanceTime(0.05);
    Out.line("advanced " + state(m));
    m.advanceTime(0.04);

    // Targets: a String is a label, anything else a frame number.
    m.gotoAndPlay("5");
    Out.line("label 5 " + state(m));
    m.gotoAndPlay(5.9);
    Out.line("frame 5.9 " + state(m));
    m.gotoAndPlay();
    Out.line("no target " + state(m));

    m.currentFrame = 3;
    Out.line("set 3 " + state(m));
    m.play();
    m.currentFrame = 2;
    Out.line("set 2 " + state(m));

    m.fps = 12.7;
    Out.line("fps " + m.fps);
    m.speedUp(0, 0, 30.5);
    Out.line("sped up fps " + m.fps);

    m.gotoAndStop(1);
    m.prevFrame();
    Out.line("previous of 1 " + state(m));
    m.init();
    Out.line("init " + state(m) + " fps " + m.fps);
    m.forwardToFrame(3.7);
    Out.line("forward 3.7 " + state(m));
    m.forwardToLabel("three");
    Out.line("forward three " + state(m));
    m.stop();
    m.forwardToLabel(null);
    Out.line("forward null " + state(m));
    m.loop = false;
    Out.line("loop " + yes(m.loop));
    m.nextFrame();
    Out.line("next " + state(m));
    m.playAll();
    Out.line("playAll " + yes(m.isPlaying));
    m.stopAll();
    Out.line("stopAll " + yes(m.isPlaying));
    var empty:Dynamic = {};
    m.onFrameLabel = empty.missing;  // undefined
    Out.line("handler after undefined " + text(m.onFrameLabel));

    // Tint and cursor on a sprite holding an image and a movie.
    var s:TimelineSprite = cast MovieFixture.object(2);
    var image:Dynamic = s.getChildAt(0);
    var nested:TimelineMovie = cast s.getChildAt(1);
    var inner:Dynamic = nested.getChildAt(0);
    s.setColorTransform(0.5, 0.5, 0.5);
    Out.line("tinted " + yes(s.hasTint) + " " + s.tintR + " " + s.tintRealG + " nested " + nested.tintRealB + " "
      + yes(nested.hasTint));
    s.tintR = 0.25;
    Out.line("tintR " + s.tintR + " real " + s.tintRealR + " nested " + nested.tintR);
    s.updateTint();
    Out.line("updated " + s.tintRealR + " " + s.tintRealG + " nested " + nested.tintRealR + " hasTint " + yes(s.hasTint));
    s.removeTint();
    Out.line("removed " + yes(s.hasTint) + " " + s.tintRealR + " nested " + yes(nested.hasTint) + " " + nested.tintR);
    s.cursor = 5;
    Out.line("cursor " + text(s.cursor) + " image " + text(image.cursor) + " nested " + text(nested.cursor) + " inner "
      + text(inner.cursor));
    s.stopAll();
    Out.line("sprite stopAll nested " + yes(nested.isPlaying));
    s.playAll();
    Out.line("sprite playAll nested " + yes(nested.isPlaying));

    // A sprite has no movie members.
    var wrong:TimelineMovie = cast s;
    wrong.play();
    Out.line("not reached");
  }
}
