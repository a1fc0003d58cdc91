import flash.geom.Matrix;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.net.SharedObject;
import starling.animation.Tween;
import starling.animation.TweenSound;
import starling.core.Starling;
import starling.display.DisplayObject;
import starling.display.Quad;
import starling.display.Sprite;
import starling.events.EnterFrameEvent;
import starling.events.TouchEvent;

// The demo game, also the player's end-to-end test game. A scene of 320 x 240 units, scaled to the
// stage: a night sky with the star field, a sun sliding to and fro, a bouncing ball, a meadow with a
// windmill and flowers from the level files, and three buttons. Pressing a button lights it, plays a
// click and adds a pip to the row of pips (up to 100), which the game saves; the orange button scatters sparks,
// the teal one loads or unloads the Bonus level, the violet one restarts the windmill. A click on
// the sky leaves a spark that rises and fades.
@:keep @:native("Korvanel1") class Game extends Sprite {
  public static inline var WIDTH = 320;
  public static inline var HEIGHT = 240;
  public static var assetsReady:Bool = false;
  public static var current:Game;

  var sky:Quad;
  var scene:Sprite;
  var sun:Quad;
  var ball:Quad;
  var buttons:Array<Quad>;
  var buttonNames:Array<String>;
  var buttonColours:Array<Int>;
  var pips:Sprite;
  var clicks:Int;
  var frames:Int;
  var intervals:Int;
  var intervalId:Dynamic;
  var bonusId:Dynamic;
  var sparks:Int;
  var save:SharedObject;
  var windmill:Dynamic;
  var sparkle:Dynamic;
  var assets:core.Assets;
  var resumeLevel:String;

  public function new() {
    super();
    frames = 0;
    clicks = 0;
    intervals = 0;
    sparks = 0;
    current = this;
    core.Global.instance = this;
  }

  public function onAddedToStage():Void {
    log("added to stage");
    #if start_error
    untyped __global__["noSuchFunction"]();
    #end
    var stageWidth:Float = stage.stageWidth;
    var stageHeight:Float = stage.stageHeight;
    sky = new Quad(stageWidth, stageHeight, 0x0D1B3E);
    addChild(sky);
    scene = new Sprite();
    var scale = Math.min(stageWidth / WIDTH, stageHeight / HEIGHT);
    scene.scaleX = scale;
    scene.scaleY = scale;
    scene.x = Math.round((stageWidth - WIDTH * scale) / 2);
    scene.y = Math.round((stageHeight - HEIGHT * scale) / 2);
    addChild(scene);
    core.Global.currentScene = scene;
    log("scene " + stageWidth + "x" + stageHeight + " at scale " + Math.round(scale * 100) / 100);

    facts();
    buildScene();
    restore();
    startTimers();
    loadLevels();
    sky.addEventListener("touch", onSkyTouch);
    addEventListener("enterFrame", onEnterFrame);
  }

  // ---- What the game computes once: strings, numbers, regular expressions and geometry ----

  function facts():Void {
    var text = "Korvanel demo 320x240";
    var size:Dynamic = untyped __new__(__global__["RegExp"], "[0-9]+x[0-9]+", "");
    if (size.test(text)) {
      var dims = text.substr(untyped text.search(size)).split("x");
      var w:Int = untyped __global__["parseInt"](dims[0]);
      var h:Int = untyped __global__["parseInt"](dims[1], 10);
      log("size " + w + " by " + h + ", diagonal " + Math.sqrt(w * w + h * h) + ", hex " + untyped __global__["parseInt"]("ff", 16));
    }
    var vowels:Dynamic = untyped __new__(__global__["RegExp"], "[aeiou]", "g");
    log("without vowels: " + untyped text.replace(vowels, "_"));
    var words = text.toUpperCase().split(" ");
    log("words " + words.length + ": " + words.join("|") + ", 'demo' at " + text.indexOf("demo") + ", " + text.charAt(0) + text.substr(-3));
    var a = new Point(3, 4);
    var b = new Point(0, 0);
    var r = new Rectangle(10, 20, 100, 50);
    var m = new Matrix();
    m.rotate(Math.PI / 2);
    m.translate(10, 0);
    var p = m.transformPoint(new Point(1, 0));
    log("geometry " + Point.distance(a, b) + " " + yes(r.containsPoint(a)) + " " + yes(r.containsPoint(new Point(60, 40))) + " " + r.right + " "
      + Math.round(p.x) + "," + Math.round(p.y) + " " + Math.floor(Math.max(2.5, -1)) + " " + Math.abs(-7));
    var logo = new DemoLogo();
    log("logo " + logo.bitmapData.width + "x" + logo.bitmapData.height);
    var os:String = flash.system.Capabilities.os;
    log("running on " + (os.length > 0 ? "a known system" : "nothing") + ", player " + flash.system.Capabilities.playerType);
  }

  // ---- The scene ----

  function buildScene():Void {
    sun = new Quad(36, 36, 0xFFC107);
    sun.pivotX = 18;
    sun.pivotY = 18;
    sun.x = 40;
    sun.y = 50;
    scene.addChild(sun);
    var slide = new Tween(sun, 4, "easeInOut");
    slide.moveTo(280, 40);
    slide.repeatCount = 0;
    slide.reverse = true;
    slide.onRepeat = onSunTurn;
    Starling.juggler.add(slide);

    var ground = new Quad(WIDTH, 50, 0x2E7D32);
    ground.y = 190;
    ground.name = "ground";
    scene.addChild(ground);

    ball = new Quad(14, 14, 0xE53935);
    ball.pivotX = 7;
    ball.pivotY = 7;
    scene.addChild(ball);

    buttons = [];
    buttonNames = ["orange", "teal", "violet"];
    buttonColours = [0xFF7043, 0x26A69A, 0x7E57C2];
    for (i in 0...3) {
      var button = new Quad(70, 28, buttonColours[i]);
      button.name = buttonNames[i];
      button.pivotX = 35;
      button.pivotY = 14;
      button.x = 55 + i * 105;
      button.y = 214;
      button.addEventListener("touch", onButtonTouch);
      scene.addChild(button);
      buttons.push(button);
    }

    pips = new Sprite();
    pips.x = 6;
    pips.y = 6;
    pips.touchable = false;
    scene.addChild(pips);
  }

  function onSunTurn():Void {
    if (frames < 600) log("the sun turns at frame " + frames);
  }

  // The row holds five lines of twenty pips; clicks beyond those are counted and saved, not drawn,
  // so a long session does not keep adding display objects.
  function addPip():Void {
    if (pips.numChildren >= 100) return;
    var pip = new Quad(6, 6, 0xFFEB3B);
    pip.x = (pips.numChildren % 20) * 8;
    pip.y = Std.int(pips.numChildren / 20) * 8;
    pips.addChild(pip);
  }

  // ---- Saved state ----

  function restore():Void {
    var resume = SharedObject.getLocal("resume");
    if (resume.data.level != null) {
      resumeLevel = text(resume.data.level);
      log("resume level " + resumeLevel);
    }
    save = SharedObject.getLocal("demo");
    var saved:Dynamic = save.data.clicks;
    if (saved != null) {
      clicks = saved;
      log("restored " + clicks + " clicks, last " + text(save.data.last));
    }
    for (i in 0...clicks) addPip();
  }

  function store(last:String):Void {
    if (save == null) return;
    save.data.clicks = clicks;
    save.data.last = last;
    save.data.sound = Sounds.played > 0;
    save.data.volume = core.Global.globalVolume;
    save.data.nothing = null;
    log("saved " + clicks + " clicks: " + save.flush());
  }

  // ---- Time: timers, delayed calls and the juggler ----

  function startTimers():Void {
    untyped __global__["flash.utils.setTimeout"](function() log("timeout after " + frames + " frames"), 250);
    intervalId = untyped __global__["flash.utils.setInterval"](onInterval, 500);
    Starling.juggler.delayCall(function(word:String) log("delayed call says " + word), 0.5, "hello");
    untyped __global__["flash.utils.setInterval"](onTwinkle, 1000);
  }

  // Every second the ball changes between red and orange; the sun's glow is a tween of its alpha.
  function onTwinkle():Void {
    ball.color = ball.color == 0xE53935 ? 0xFB8C00 : 0xE53935;
    var glow = new Tween(sun, 0.5, "easeInOut");
    glow.animate("alpha", sun.alpha < 1 ? 1 : 0.85);
    Starling.juggler.add(glow);
  }

  function onInterval():Void {
    intervals = intervals + 1;
    log("interval " + intervals);
    if (intervals == 3) untyped __global__["flash.utils.clearInterval"](intervalId);
  }

  // ---- Levels, timelines and the star field ----

  function loadLevels():Void {
    core.Assets.addAssetFileToPreload("Univerzal");
    core.Assets.addAssetFileToPreload("Meadow");
    assets = new core.Assets();
    core.Assets._instance = assets;
    assets.preloadFiles(onLevelsLoaded);
  }

  function onLevelsLoaded():Void {
    assetsReady = true;
    log("levels loaded: Meadow " + yes(assets.isFileLoaded("Meadow")) + ", Bonus " + yes(assets.isFileLoaded("Bonus")));
    var stars:DisplayObject = core.Assets.getRadodu();
    addChildAt(stars, 1);
    windmill = core.Assets.getTimelineObject("windmill", false);
    windmill.x = 250;
    windmill.y = 150;
    scene.addChildAt(windmill, 1);
    // A warm tint over the windmill and everything its timeline places.
    windmill.updateTint(1, 0.85, 0.7);
    var bouquet:DisplayObject = core.Assets.getTimelineObject("bouquet", false);
    bouquet.x = 10;
    bouquet.y = 150;
    scene.addChildAt(bouquet, 1);
    var once:Dynamic = core.Assets.getTimelineObject("once", false);
    once.x = 150;
    once.y = 90;
    once.onFrameLabel = onOnceLabel;
    scene.addChild(once);
    var cloudId:Int = untyped core.Assets.mImageNameIDs["cloud"];
    var cloud:DisplayObject = core.Assets.getTimelineImageByID(cloudId, false);
    cloud.x = 120;
    cloud.y = 20;
    scene.addChildAt(cloud, 0);
    var drift = new Tween(cloud, 6, "linear");
    drift.animate("x", 200);
    drift.reverse = true;
    drift.repeatCount = 0;
    Starling.juggler.add(drift);
    Sounds.play("chime", 1);
    if (resumeLevel == "Bonus") toggleBonus();
    bonusId = untyped __global__["flash.utils.setInterval"](toggleBonus, 2000);
  }

  function onOnceLabel(movie:Dynamic, label:String):Void {
    log("once says " + label + " at frame " + frames);
  }

  // Loads the Bonus level and shows its sparkle, or takes them away again.
  function toggleBonus():Void {
    if (assets.isFileLoaded("Bonus")) {
      if (sparkle != null) sparkle.removeFromParent(true);
      sparkle = null;
      core.Assets.unloadLevel("Bonus");
      if (frames < 600) log("bonus unloaded at frame " + frames);
      return;
    }
    core.Assets.addAssetFileToPreload("Bonus");
    assets.preloadFiles(function() {
      sparkle = core.Assets.getTimelineObject("sparkle", false);
      sparkle.x = 160;
      sparkle.y = 130;
      scene.addChild(sparkle);
      Sounds.play("bonus", 0.5);
      if (frames < 600) log("bonus loaded at frame " + frames);
    });
  }

  public static function instanceNamed(name:String):Void {
    log("named object " + name);
  }

  // ---- Every frame ----

  function onEnterFrame(e:EnterFrameEvent):Void {
    frames = frames + 1;
    if (frames == 3) log("frame 3");
    #if frame_error
    if (frames % 10 == 3) untyped __global__["noSuchFunction"]();
    #end
    sun.rotation = sun.rotation + e.passedTime;
    var t = frames / 60;
    var phase = (t / 5) % 2;
    ball.x = 20 + 280 * (phase < 1 ? phase : 2 - phase);
    ball.y = 183 - Math.abs(Math.sin(t * 3)) * 60;
  }

  // ---- Input ----

  function onButtonTouch(e:TouchEvent):Void {
    var button:Quad = e.currentTarget;
    var touch = e.getTouch(button, "began");
    if (touch == null) return;
    var index = buttonNames.indexOf(button.name);
    log("button " + button.name + " pressed at " + touch.globalX + " " + touch.globalY);
    button.color = 0xFFFFFF;
    Starling.juggler.delayCall(function() button.color = buttonColours[index], 0.25);
    var pulse = new Tween(button, 0.15, "easeOutBack");
    pulse.scaleTo(1.2);
    var back = new Tween(button, 0.15, "easeIn");
    back.scaleTo(1);
    pulse.nextTween = back;
    Starling.juggler.add(pulse);
    var channel = Sounds.play("click", 1);
    if (channel != null) {
      var fade = new TweenSound(channel, 0.1, "linear");
      fade.fadeTo(0.2);
      Starling.juggler.add(fade);
    }
    clicks = clicks + 1;
    addPip();
    store(button.name);
    switch (button.name) {
      case "orange":
        var point = new Point(button.x, button.y - 30);
        for (i in 0...5) spark(point.x - 40 + i * 20, point.y);
        var popper:DisplayObject = core.Assets.getTimelineObject("popper", false);
        popper.x = point.x - 16;
        popper.y = point.y - 60;
        scene.addChild(popper);
      case "teal":
        if (assetsReady) toggleBonus();
      case "violet":
        if (windmill != null) {
          windmill.gotoAndPlay("spin");
          log("windmill restarted");
        }
    }
  }

  function onSkyTouch(e:TouchEvent):Void {
    var touch = e.getTouch(sky, "began");
    if (touch == null) return;
    var local = touch.getLocation(scene);
    log("spark at " + Math.round(local.x) + " " + Math.round(local.y));
    spark(local.x, local.y);
  }

  function spark(x:Float, y:Float):Void {
    scene.addChild(new Spark(x, y));
    sparks = sparks + 1;
  }

  public function sparkGone():Void {
    sparks = sparks - 1;
  }

  public function getSensor(name:String):Dynamic {
    var index = buttonNames.indexOf(name);
    return index >= 0 ? buttons[index] : (name == "sky" ? sky : null);
  }

  // Boolean and dynamic values as text, by the runtime's own String conversion.
  static function yes(b:Bool):String {
    return b ? "true" : "false";
  }

  // Dynamic values must not meet + with a string: Haxe's own conversion needs classes the player
  // does not have (Date, getQualifiedClassName).
  public static function text(v:Dynamic):String {
    return untyped __global__["String"](v);
  }

  public static function log(s:String):Void {
    untyped __global__["trace"](s);
  }
}
