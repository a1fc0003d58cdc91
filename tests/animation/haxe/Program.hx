// The starling.animation classes as compiled code uses them: a juggler with tweens of object
// literals and of class instances, delayed and repeated calls, function tweens, and a repeating
// tween advanced through a hundred thousand cycles at once. The expected lines are the Flash behaviour.
import starling.animation.DelayedCall;
import starling.animation.Juggler;
import starling.animation.Tween;
import starling.animation.TweenFunction;

class Box {
  public var x:Float;
  public var alpha:Float;

  public function new() {
    x = 0;
    alpha = 1;
  }
}

class Program {
  static function yes(b:Bool):String {
    return b ? "true" : "false";
  }

  public static function main():Void {
    var juggler = new Juggler();
    var point = {x: 0.0, y: 100.0};
    var tween = juggler.tween(point, 2, {
      x: 10,
      y: 0,
      delay: 0.5,
      transition: "easeIn",
      onComplete: function(word:String, n:Int) Out.line("complete " + word + " " + n),
      onCompleteArgs: (["done", 7] : Array<Dynamic>)
    });
    Out.line("tween " + tween.transition + " total " + tween.totalTime + " current " + tween.currentTime);
    juggler.advanceTime(0.5);
    Out.line("after the delay x " + point.x + " y " + point.y);
    juggler.advanceTime(1);
    Out.line("half-way x " + point.x + " y " + point.y + " progress " + tween.progress);
    juggler.advanceTime(1);
    Out.line("end x " + point.x + " y " + point.y + " complete " + yes(tween.isComplete) + " held "
      + yes(juggler.contains(tween)));

    // A class instance's fields, a repeating reversed tween with its callbacks.
    var box = new Box();
    var back = new Tween(box, 1);
    back.animate("x", 8);
    back.fadeTo(0);
    back.repeatCount = 2;
    back.reverse = true;
    back.onStart = function() Out.line("start");
    back.onRepeat = function(n:Int) Out.line("repeat " + n);
    back.onRepeatArgs = [1];
    back.roundToInt = true;
    juggler.add(back);
    var i = 0;
    while (i < 4) {
      juggler.advanceTime(0.5);
      Out.line("box x " + box.x + " alpha " + box.alpha + " cycle time " + back.currentTime);
      i++;
    }
    Out.line("back complete " + yes(back.isComplete) + " end " + back.getEndValue("x"));

    // Angles take the short way round.
    var wheel = {rotation: 170.0};
    var turn = Tween.fromPool(wheel, 1);
    turn.rotateTo(-170, "deg");
    turn.advanceTime(0.5);
    Out.line("rotation " + wheel.rotation);

    // Delayed and repeated calls.
    juggler.delayCall(function(a:String, b:Int) Out.line("delayed " + a + " " + b), 1, "a", 2);
    var count = 0;
    var repeated = juggler.repeatCall(function() {
      count++;
      Out.line("repeated " + count);
    }, 0.5, 3);
    juggler.advanceTime(1.25);
    juggler.advanceTime(1);
    Out.line("repeated complete " + yes(repeated.isComplete) + " count " + repeated.repeatCount);
    var manual = new DelayedCall(function(x:Int, y:Int) Out.line("manual " + (x + y)), 2, [3, 4]);
    manual.complete();
    Out.line("manual complete " + yes(manual.isComplete));

    // A function tween, rounded.
    var values = [];
    var counter = new TweenFunction(function(v:Float) values.push(v), 1);
    counter.animate(0, 10);
    counter.roundToInt = true;
    counter.onComplete = function() Out.line("counted " + values.join(","));
    var k = 0;
    while (k < 4) {
      counter.advanceTime(0.25);
      k++;
    }

    // A juggler is never added to itself; a tween of the shortest time that repeats for ever
    // runs a hundred thousand cycles in one call.
    juggler.add(juggler);
    Out.line("contains itself " + yes(juggler.contains(juggler)));
    var quick = new Tween(point, 0);
    quick.repeatCount = 0;
    var repeats = 0;
    quick.onRepeat = function() repeats++;
    quick.advanceTime(10);
    Out.line("repeats " + (repeats > 99990 && repeats < 100010 ? "about a hundred thousand" : "" + repeats));
    juggler.purge();
    Out.line("elapsed " + juggler.elapsedTime);
  }
}
