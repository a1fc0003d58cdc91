import starling.animation.Tween;
import starling.core.Starling;
import starling.display.Quad;

// A small square that rises and fades away, then takes itself off the stage. It spins by an
// enterFrame listener that removes itself after 20 frames (or when the spark is disposed, so no
// listener keeps it alive).
@:keep class Spark extends Quad {
  var spins:Int;

  public function new(x:Float, y:Float) {
    super(6, 6, 0xFFF59D);
    pivotX = 3;
    pivotY = 3;
    this.x = x;
    this.y = y;
    spins = 0;
    var rise = new Tween(this, 1, "easeOut");
    rise.moveTo(x, y - 40);
    rise.fadeTo(0);
    rise.onComplete = onRisen;
    Starling.juggler.add(rise);
    addEventListener("enterFrame", onFrame);
  }

  function onFrame(e:Dynamic):Void {
    rotation = rotation + 0.3;
    spins = spins + 1;
    if (spins == 20) removeEventListener("enterFrame", onFrame);
  }

  function onRisen():Void {
    if (Game.current != null) Game.current.sparkGone();
    removeFromParent(true);
  }

}
