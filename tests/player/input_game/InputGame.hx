import flash.net.SharedObject;
import starling.core.Starling;
import starling.display.Quad;
import starling.display.Sprite;

// A game that reports the input the player hands it: keys and wheel turns on the flash stage,
// touches on a quad that covers the stage (and on the sensor "pad" above it), the stage's display
// state, and its menu opened and closed. At its first frame it saves "ready", which tells a test
// outside the process that the loop runs; built with -D stuck that frame then never ends. Built with
// -D failing, each input's handler fails after its report by calling a global function of its own
// that does not exist.
@:keep @:native("Korvanel1") class InputGame extends Sprite {
  var frames:Int;
  var displayState:String;
  var pad:Quad;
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
    pad = new Quad(20, 20, 0xFFFFFF);
    pad.x = 100;
    pad.y = 100;
    addChild(pad);
    addEventListener("touch", onTouch);
    addEventListener("enterFrame", onEnterFrame);
    core.Global.started = true;
  }

  function onKey(e:Dynamic):Void {
    var code:Int = e.keyCode;
    log("key " + code);
    #if failing
    untyped __global__["keyFailed"]();
    #end
  }

  function onWheel(e:Dynamic):Void {
    var delta:Int = e.delta;
    var x:Float = e.stageX;
    var y:Float = e.stageY;
    log("wheel " + delta + " at " + x + " " + y);
    #if failing
    untyped __global__["wheelFailed"]();
    #end
  }

  function onTouch(e:Dynamic):Void {
    var touch:Dynamic = e.getTouch(this);
    if (touch == null) return;
    var phase:String = touch.phase;
    var x:Float = touch.globalX;
    var y:Float = touch.globalY;
    log("touch " + phase + " " + x + " " + y);
    #if failing
    untyped __global__["touchFailed"]();
    #end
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

  public function getSensor(name:String):Dynamic {
    return name == "pad" ? pad : null;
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
    #if failing
    untyped __global__["menuFailed"]();
    #end
  }

  public function close():Void {
    isOpen = false;
    InputGame.log("menu close");
  }
}
