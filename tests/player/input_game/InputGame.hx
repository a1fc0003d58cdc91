import flash.net.SharedObject;
import starling.core.Starling;
import starling.display.Quad;
import starling.display.Sprite;

// A game that reports the input the player hands it: keys and wheel turns on the flash stage,
// touches on a quad that covers the stage, the stage's display state, and its menu opened and
// closed. At its first frame it saves "ready", which tells a test outside the process that the loop
// runs; built with -D stuck that frame then never ends.
@:keep @:native("Korvanel1") class InputGame extends Sprite {
  var frames:Int;
  var displayState:String;
  public var guiMenu:Menu;

  public function new() {
    super();
    frames = 0;
    displayState = "";
    guiMenu = new Menu();
    core.Global.instance = this;
  }

  public function onAddedToStage():Void {
    var nativeStage:Dynamic = Starling.current.nativeStage;
    nativeStage.addEventListener("keyDown", onKey);
    nativeStage.addEventListener("mouseWheel", onWheel);
    addChild(new Quad(4000, 4000, 0x336699));
    addEventListener("touch", onTouch);
    addEventListener("enterFrame", onEnterFrame);
  }

  function onKey(e:Dynamic):Void {
    var code:Int = e.keyCode;
    log("key " + code);
  }

  function onWheel(e:Dynamic):Void {
    var delta:Int = e.delta;
    var x:Float = e.stageX;
    var y:Float = e.stageY;
    log("wheel " + delta + " at " + x + " " + y);
  }

  function onTouch(e:Dynamic):Void {
    var touch:Dynamic = e.getTouch(this);
    if (touch == null) return;
    var phase:String = touch.phase;
    var x:Float = touch.globalX;
    var y:Float = touch.globalY;
    log("touch " + phase + " " + x + " " + y);
  }

  function onEnterFrame(e:Dynamic):Void {
    frames = frames + 1;
    var nativeStage:Dynamic = Starling.current.nativeStage;
    var state:String = nativeStage.displayState;
    if (state != displayState) {
      displayState = state;
      log("displayState " + state);
    }
    if (frames == 1) {
      var ready = SharedObject.getLocal("ready");
      ready.data.frames = frames;
      ready.flush();
      #if stuck
      var i = 0;
      while (i >= 0) i = (i + 1) % 1000;
      #end
    }
  }

  public static function log(s:String):Void {
    untyped __global__["trace"](s);
  }
}

// The game's menu as the gamepad's start button sees it.
@:keep class Menu {
  public var isOpen:Bool;

  public function new() {
    isOpen = false;
  }

  public function open(animate:Bool):Void {
    isOpen = true;
    InputGame.log(animate ? "menu open true" : "menu open false");
  }

  public function close():Void {
    isOpen = false;
    InputGame.log("menu close");
  }
}
