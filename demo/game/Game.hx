import starling.display.Quad;
import starling.display.Sprite;

// The demo game, also the player's end-to-end test game: a blue backdrop with a red box that turns green
// when it is pressed, a frame counter on enterFrame, and a sensor for taps.
@:keep @:native("Korvanel1") class Game extends Sprite {
  var box:Quad;
  var frames:Int;

  public function new() {
    super();
    frames = 0;
    core.Global.instance = this;
  }

  public function onAddedToStage():Void {
    log("added to stage");
    #if start_error
    untyped __global__["noSuchFunction"]();
    #end
    addChild(new Quad(200, 100, 0x3366CC));
    box = new Quad(40, 40, 0xFF0000);
    box.x = 50;
    box.y = 30;
    addChild(box);
    box.addEventListener("touch", onTouch);
    addEventListener("enterFrame", onEnterFrame);
  }

  function onEnterFrame(e:Dynamic):Void {
    frames = frames + 1;
    if (frames == 3) log("frame 3");
    #if frame_error
    if (frames >= 3) untyped __global__["noSuchFunction"]();
    #end
  }

  function onTouch(e:Dynamic):Void {
    var touch:Dynamic = e.getTouch(box, "began");
    if (touch == null) return;
    var x:Float = touch.globalX;
    var y:Float = touch.globalY;
    log("box pressed at " + x + " " + y);
    box.color = 0x00FF00;
  }

  // The player disposes the stage's children when it shuts down: the listeners, which refer back to
  // this object, go first so nothing keeps the game alive.
  public override function dispose():Void {
    box.removeEventListener("touch", onTouch);
    removeEventListener("enterFrame", onEnterFrame);
    super.dispose();
  }

  public function getSensor(name:String):Dynamic {
    return name == "box" ? box : null;
  }

  public static function log(s:String):Void {
    untyped __global__["trace"](s);
  }
}
