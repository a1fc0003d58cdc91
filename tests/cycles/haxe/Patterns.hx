// Everyday code that leaves objects holding themselves. The constructor of each class below makes
// Patterns.COUNT instances of one pattern and keeps none of them; the classes named Held* keep
// theirs through something outside the cycle (the stage's listeners, a static, the juggler), and
// constructing their Check class prints how many of them still work.
import starling.animation.Tween;
import starling.animation.TweenFunction;
import starling.core.Starling;
import starling.display.Sprite;

class Patterns {
  public static inline var COUNT = 40;
}

// A sprite listening to its own events with its own method.
class Hero extends Sprite {
  public function new() {
    super();
    addEventListener("touch", onTouch);
  }

  function onTouch(e:Dynamic):Void {
    alpha = 0.5;
  }
}

// ... put on the stage and taken off again, every other one disposed.
@:keep class SelfListeners {
  public function new() {
    for (i in 0...Patterns.COUNT) {
      var hero = new Hero();
      Starling.current.stage.addChild(hero);
      hero.removeFromParent(i % 2 == 0);
    }
  }
}

// A closure listener that captures the sprite it listens to.
@:keep class ClosureListeners {
  public function new() {
    for (i in 0...Patterns.COUNT) {
      var s = new Sprite();
      s.addEventListener("touch", function(e:Dynamic) {
        s.alpha = 0.5;
      });
    }
  }
}

class Holder {
  public var handler:Dynamic;
  public var hits = 0;

  public function new() {
    handler = function() {
      hits++;
    };
  }
}

// this.handler = function() { ... this ... }
@:keep class SelfHandlers {
  public function new() {
    for (i in 0...Patterns.COUNT)
      new Holder();
  }
}

class Link {
  public var next:Link;

  public function new() {}
}

// a.next = b; b.next = a
@:keep class Pairs {
  public function new() {
    for (i in 0...Patterns.COUNT) {
      var a = new Link();
      var b = new Link();
      a.next = b;
      b.next = a;
    }
  }
}

class Box {
  public var x = 0.0;

  public function new() {}
}

class Crate {
  public var links:Array<Link> = [];
  public var half:Void->Int;

  public function new() {}
}

// A crate of links whose closure, stored in the crate, reads a global definition (Math) when
// called once; nothing keeps the crate afterwards.
@:keep class GlobalReadingClosure {
  public static inline var LINKS = 1000;

  public function new() {
    var crate = new Crate();
    for (i in 0...LINKS)
      crate.links.push(new Link());
    crate.half = function() return Math.floor(crate.links.length / 2);
    if (crate.half() != LINKS / 2) throw "wrong half";
  }
}

// A tween whose onComplete names the tween, run to its end on the default juggler.
@:keep class SelfTweens {
  public function new() {
    for (i in 0...Patterns.COUNT) {
      var t = new Tween(new Box(), 0.01);
      t.animate("x", 1);
      t.onComplete = function() {
        if (!t.isComplete) throw "not complete";
      };
      Starling.juggler.add(t);
    }
  }
}

// Tween.fromPool, and toPool when it is done.
@:keep class PooledTweens {
  public function new() {
    for (i in 0...Patterns.COUNT) {
      var t = Tween.fromPool(new Box(), 0.01);
      t.animate("x", 1);
      t.onComplete = function() {
        Tween.toPool(t);
      };
      Starling.juggler.add(t);
    }
  }
}

// Tweens whose callback argument lists hold the tween itself, never run: a Tween's onRepeatArgs and
// a function tween's onStartArgs.
@:keep class CallbackArgTweens {
  public function new() {
    for (i in 0...Patterns.COUNT) {
      var t = new Tween(new Box(), 0.01);
      t.onRepeatArgs = [t];
      var f = new TweenFunction(function(v:Float) {}, 0.01);
      f.onStartArgs = [f];
    }
  }
}

// Sprites whose closure listeners sit on the stage.
@:keep class HeldByStage {
  static var hits = 0;

  public function new() {
    for (i in 0...Patterns.COUNT) {
      var s = new Sprite();
      s.addEventListener("touch", function(e:Dynamic) {});
      Starling.current.stage.addEventListener("cycles", function(e:Dynamic) {
        s.alpha = 0.5;
        hits++;
      });
    }
  }

  public static function check():Int {
    hits = 0;
    Starling.current.stage.dispatchEventWith("cycles");
    return hits;
  }
}

// Closures in a static, each capturing a link that points at itself.
@:keep class HeldByStatic {
  static var kept:Array<Void->Link> = [];

  public function new() {
    for (i in 0...Patterns.COUNT) {
      var link = new Link();
      link.next = link;
      kept.push(function() return link);
    }
  }

  public static function check():Int {
    var n = 0;
    for (f in kept)
      if (f().next != null) n++;
    return n;
  }
}

// Long tweens in the default juggler whose onUpdate names the tween.
@:keep class HeldByJuggler {
  static var hits = 0;

  public function new() {
    for (i in 0...Patterns.COUNT) {
      var t = new Tween(new Box(), 1000);
      t.animate("x", 1);
      t.onUpdate = function() {
        if (!t.isComplete) hits++;
      };
      Starling.juggler.add(t);
    }
  }

  public static function check():Int {
    var n = hits;
    hits = 0;
    return n;
  }
}

@:keep class HeldByStageCheck {
  public function new() {
    Out.line("working " + HeldByStage.check());
  }
}

@:keep class HeldByStaticCheck {
  public function new() {
    Out.line("working " + HeldByStatic.check());
  }
}

@:keep class HeldByJugglerCheck {
  public function new() {
    Out.line("working " + HeldByJuggler.check());
  }
}
