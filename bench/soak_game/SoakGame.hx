import starling.display.Sprite;

// The soak game: the first frame builds BOXES boxes of GameHeap (a compile-time define, 0 when not
// given), then every frame makes GameHeap's steady garbage, as a game's frames do.
@:keep @:native("Korvanel1") class SoakGame extends Sprite {
  static inline var BOXES = #if boxes75000 75000 #elseif boxes25000 25000 #else 0 #end;

  var built:Bool;

  public function new() {
    super();
    built = false;
  }

  public function onAddedToStage():Void {
    GameHeap.reset();
    addEventListener("enterFrame", onEnterFrame);
  }

  function onEnterFrame(e:Dynamic):Void {
    if (!built) {
      GameHeap.addBoxes(BOXES);
      built = true;
    }
    GameHeap.frame();
  }
}
