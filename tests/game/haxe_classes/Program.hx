// The game's own classes as compiled code uses them: the preload queue with its callback on the
// timers, timeline objects, images and shapes by name and id, the lookup tables, unloading, the
// star field and its members, Main and the global log. The test's asset store holds the levels
// "alpha" and "Univerzal" (tests/game/game_classes_haxe_test.cpp); the expected lines follow from them.
import core.Assets;
import display.Radodu;

class Program {
  static function yes(b:Bool):String {
    return b ? "true" : "false";
  }

  static function text(v:Dynamic):String {
    return untyped __global__["String"](v);
  }

  static function sendLog(v:Dynamic):Void {
    untyped __global__["log"](v);
  }

  public static function main():Void {
    var scene = new starling.display.Sprite();
    untyped scene.scaleX = 2;
    core.Global.currentScene = scene;

    Out.line("instance " + text(Assets._instance));
    var assets = new Assets();
    Assets._instance = assets;
    Out.line("instance set " + yes(Assets._instance == assets));
    Out.line("alpha loaded " + yes(assets.isFileLoaded("alpha")));
    Assets.addAssetFileToPreload("alpha");
    Assets.addAssetFileToPreload("Univerzal");
    Assets.addAssetFileToPreload("alpha");
    assets.preloadFiles(function() {
      afterPreload(assets);
    });
    Out.line("preloadFiles returned, alpha loaded " + yes(assets.isFileLoaded("alpha")) + " Univerzal loaded "
      + yes(assets.isFileLoaded("Univerzal")));
  }

  static function afterPreload(assets:Assets):Void {
    Out.line("preload callback");
    var door:starling.display.DisplayObject = Assets.getTimelineObject("door", true);
    Out.line("door " + text(door) + " touchable " + yes(door.touchable));
    var again:starling.display.DisplayObject = Assets.getTimelineObjectByID(65536 + 3);
    Out.line("by id the same " + yes(again == door) + " touchable " + yes(door.touchable));
    var image:starling.display.DisplayObject = Assets.getTimelineImageByID(70000, true);
    Out.line("image 70000 " + text(image) + " width " + image.width + " touchable " + yes(image.touchable));
    var unknown:starling.display.DisplayObject = Assets.getTimelineImageByID(99);
    Out.line("image 99 " + text(unknown) + " width " + unknown.width);
    Out.line("shape " + text(Assets.getTimelineShapeByID(5)));

    Out.line("sound id " + text(untyped Assets.mSoundNameIDs["alpha/boom"]) + " missing "
      + text(untyped Assets.mSoundNameIDs["boom"]));
    Out.line("sound " + text(untyped Assets.mSounds[2]) + " by text " + text(untyped Assets.mSounds["2"])
      + " 70000 " + text(untyped Assets.mSounds[70000]));
    Out.line("image ids hero " + text(untyped Assets.mImageNameIDs["hero"]) + " zero "
      + text(untyped Assets.mImageNameIDs["zero"]) + " nobody " + text(untyped Assets.mImageNameIDs["nobody"]));
    untyped Assets.mImageNameIDs["mine"] = 5;
    untyped Assets.mSoundGroupVolumes["music"] = 0.5;
    Out.line("written lookup " + text(untyped Assets.mImageNameIDs["mine"]) + " plain "
      + text(untyped Assets.mSoundGroupVolumes["music"]) + " same object "
      + yes(Assets.mSoundGroupVolumes == Assets.mSoundGroupVolumes));
    Assets.releaseSoundIfPossible(untyped Assets.mSounds[2]);

    Assets.unloadLevel("alpha");
    Out.line("unloaded alpha loaded " + yes(assets.isFileLoaded("alpha")) + " sound "
      + text(untyped Assets.mSounds[2]));

    radodu();

    Main.logUDP("x");
    Out.line("Main " + Main.mScaleFactor + " " + Main.sScreenDPI);
    var main:Main = core.Global.main;
    Out.line("main stage " + text(main.stage) + " " + text(main.stage.stageWidth));
    sendLog("logged");
    sendLog(3);
    sendLog(null);
    var empty:Dynamic = {};
    sendLog(empty.missing);
    untyped __global__["log"]();
    Out.line("done");
  }

  static function radodu():Void {
    var stars = Assets.getRadodu();
    Out.line("radodu " + text(stars) + " at " + stars.x + " " + stars.y + " base " + stars.baseScale + " pivot "
      + stars.pivotX + " centre " + stars.centerX + " " + stars.centerY);
    stars.x = 5;
    var again = Assets.getRadodu();
    Out.line("again the same " + yes(again == stars) + " at " + again.x + " " + again.y);

    stars.baseScale = 1;
    stars.center(100, 50);
    stars.update(7, 10, 20, 30, 40, 0);
    Out.line("update " + stars.x + " " + stars.y + " scale " + stars.scaleX + " rotation " + stars.rotation);
    stars.update(0, 1, 1, 0, 0, 2);
    Out.line("update e 2 " + stars.x + " " + stars.y + " scale " + stars.scaleX);
    stars.updateRotation();
    Out.line("updateRotation " + stars.rotation);
    stars.center();
    Out.line("center() " + stars.centerX + " " + stars.centerY);

    Out.line("speeds " + Radodu.speed + " " + Radodu.rotSpeed + " time " + Radodu.time + " defaults "
      + Radodu.defaultSpeed + " " + Radodu.defaultRotSpeed);
    Radodu.speed = 1;
    Radodu.rotSpeed = 2;
    Radodu.time = 3;
    stars.reset();
    Out.line("after reset " + Radodu.speed + " " + Radodu.rotSpeed + " time " + Radodu.time + " centre "
      + stars.centerX + " " + stars.centerY);

    // Script-controlled infinities reach the rotation and the scale without harm. They are made at
    // run time: Haxe's Math constants come from its boot code, which does not run here.
    var infinity = 1 / (stars.pivotX - 1500);
    Radodu.rotSpeed = infinity;
    stars.updateRotation();
    Out.line("infinite rotSpeed rotation " + stars.rotation);
    stars.rotation = 0;
    Radodu.rotSpeed = 1e300;
    stars.updateRotation();
    Out.line("huge rotSpeed in range " + yes(stars.rotation >= -3.15 && stars.rotation <= 3.15));
    stars.baseScale = -infinity;
    stars.update(0, 0, 0, 0, 0, 0);
    Out.line("infinite scale " + stars.scaleX + " " + stars.x);
    stars.reset();
  }
}
