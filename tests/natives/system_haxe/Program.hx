// flash.system, flash.desktop, the Steam extension and flash.net.SharedObject as compiled code calls
// them. This run saves the "progress" object; the run of SaveRead, started afterwards, reads it back.
import com.quillanstudio.ANESteam;
import flash.desktop.NativeApplication;
import flash.net.SharedObject;
import flash.system.Capabilities;
import flash.system.System;

class Program {
  static function yes(b:Bool):String {
    return b ? "true" : "false";
  }

  // A UInt's text is built through Haxe's boot class: read it as an Int.
  static function int(n:UInt):Int {
    return cast n;
  }

  public static function main():Void {
    Out.line("os " + Capabilities.os + ", dpi " + Capabilities.screenDPI + ", debugger " + yes(Capabilities.isDebugger));
    Out.line("player " + Capabilities.playerType + ", " + Capabilities.version + ", " + Capabilities.language + ", "
      + Capabilities.manufacturer);
    Out.line("screen " + Capabilities.screenResolutionX + "x" + Capabilities.screenResolutionY);
    var capabilities:Dynamic = Capabilities;
    capabilities.os = "Linux";
    Out.line("os after a write " + Capabilities.os);

    System.gc();
    System.pauseForGCIfCollectionImminent(0.25);
    Out.line("memory " + int(System.totalMemory));
    var application = NativeApplication.nativeApplication;
    Out.line("one application " + yes(application == NativeApplication.nativeApplication));
    var steam = new ANESteam();
    Out.line("steam " + yes(steam.init()) + " " + yes(steam.isReady) + " " + yes(steam.setAchievement("ACH_WIN")));

    var progress = SharedObject.getLocal("progress");
    progress.clear();
    Out.line("one object " + yes(progress == SharedObject.getLocal("progress")));
    progress.data.level = "ice";
    progress.data.score = 12.5;
    progress.data.sound = true;
    progress.data.nothing = null;
    progress.data.msg = "two\nlines\tand a tab";
    progress.data.list = [1, 2];
    Out.line("flush " + progress.flush());
    application.exit(0);
  }
}

// The second run: the saved values, in the order they were first set.
@:keep @:native("SaveRead") class SaveRead {
  public function new() {
    var data:Dynamic = SharedObject.getLocal("progress").data;
    for (name in Reflect.fields(data)) {
      var text:String = untyped __global__["String"](Reflect.field(data, name));
      text = StringTools.replace(StringTools.replace(text, "\n", "\\n"), "\t", "\\t");
      Out.line(name + " = " + text);
    }
  }
}

// A name that would leave the save directory ends the run with its error.
@:keep @:native("SaveBadName") class SaveBadName {
  public function new() {
    Out.line("asking for ../progress");
    SharedObject.getLocal("../progress");
  }
}
