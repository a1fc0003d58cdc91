// The flash.events, flash.ui and flash.display classes as compiled code calls them: event
// construction and type tests, listeners on the flash stage reached through Starling.current, the
// stage's members, cursors registered from MouseCursorData, and BitmapData and Bitmap.
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.events.Event;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.geom.Point;
import flash.ui.Mouse;
import flash.ui.MouseCursorData;
import flash.ui.Multitouch;
import starling.core.Starling;

class Program {
  static function yes(b:Bool):String {
    return b ? "true" : "false";
  }

  // The key codes are UInt in the declarations, whose text Haxe builds through its boot class.
  static function code(n:UInt):Int {
    return cast n;
  }

  public static function main():Void {
    var stage = Starling.current.nativeStage;
    stage.addEventListener("mouseWheel", function(e:MouseEvent) {
      Out.line(e.type + " " + e.stageX + " " + e.stageY + " " + e.delta + " " + yes(e.bubbles));
      e.stopImmediatePropagation();
    });
    stage.addEventListener("mouseWheel", function(e:MouseEvent) {
      Out.line("not reached");
    });

    var plain = new Event("resize");
    Out.line("event " + plain.type + " " + yes(plain.bubbles) + " " + yes(plain.target == null) + " "
      + yes(Std.isOfType(plain, Event)) + " " + yes(Std.isOfType(plain, MouseEvent)));
    var wheel = new MouseEvent("mouseWheel", true, false, 12, 34, null, false, false, false, false, -3);
    Out.line("wheel " + yes(Std.isOfType(wheel, MouseEvent)) + " " + yes(Std.isOfType(wheel, Event)) + " "
      + wheel.localX + " " + wheel.localY);
    Out.line("dispatched " + yes(stage.dispatchEvent(wheel)) + " " + yes(stage.dispatchEvent(plain)));
    // The constructor ignores its arguments (only the host makes key events with a key code).
    var key = new KeyboardEvent("keyDown", true, false, 65, 65);
    Out.line("key |" + key.type + "| " + code(key.keyCode) + " " + code(key.charCode) + " " + yes(key.bubbles) + " "
      + yes(key.ctrlKey) + " " + yes(Std.isOfType(key, Event)));

    // Members the declarations of this movie version type otherwise, reached by name.
    var named:Dynamic = stage;
    Out.line("stage " + stage.stageWidth + "x" + stage.stageHeight + " " + stage.frameRate + " "
      + (named.contentsScaleFactor : Float) + " " + (named.displayState : String));
    named.displayState = "fullScreenInteractive";
    Out.line("state " + (named.displayState : String));
    named.displayState = "normal";

    Out.line("cursor " + (Mouse.cursor : String) + " " + (cast Multitouch.inputMode : String));
    var data = new MouseCursorData();
    data.hotSpot = new Point(3, 4);
    data.data = new flash.Vector<BitmapData>();
    data.data.push(new BitmapData(16, 8));
    data.frameRate = 12;
    Mouse.registerCursor("hand", data);
    Mouse.cursor = "hand";
    Mouse.hide();
    Out.line("cursor " + (Mouse.cursor : String));

    var bitmapData = new BitmapData(16, 8);
    var bitmap = new Bitmap(bitmapData);
    Out.line("bitmap " + bitmap.bitmapData.width + "x" + bitmap.bitmapData.height + " " + yes(new Bitmap().bitmapData == null));
  }
}
