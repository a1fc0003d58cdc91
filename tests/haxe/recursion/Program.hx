// Recursion: direct, mutual and through closures, instance methods and overrides; recursive data
// (a tree built and walked), text built by recursion, Ackermann's function, and a chain of calls
// exactly as deep as the virtual machine allows: abc-run's onAddedToStage, main and run are three
// activations, so depth(296) brings the count to the limit of 300.
//
// The class KorvanelOverflow is the second entry point of the movie (abc-run recursion.swf
// KorvanelOverflow): it reaches the limit, prints how deep it got, then goes one call further and
// ends with the stack overflow error. It never runs in the JavaScript build.
class Node {
  public var value:Int;
  public var left:Node;
  public var right:Node;

  public function new(value:Int, left:Node, right:Node) {
    this.value = value;
    this.left = left;
    this.right = right;
  }

  public function sum():Int {
    return value + (left == null ? 0 : left.sum()) + (right == null ? 0 : right.sum());
  }

  public function height():Int {
    var l = left == null ? 0 : left.height();
    var r = right == null ? 0 : right.height();
    return 1 + (l > r ? l : r);
  }

  public function show():String {
    if (left == null && right == null) return "" + value;
    return "(" + (left == null ? "-" : left.show()) + " " + value + " " + (right == null ? "-" : right.show()) + ")";
  }
}

class Countdown {
  public function new() {}

  public function step(n:Int):String {
    return n <= 0 ? "go" : n + " " + step(n - 1);
  }
}

class Tens extends Countdown {
  public function new() {
    super();
  }

  // The override recurses through the base method, which calls back into the override.
  override public function step(n:Int):String {
    return n % 10 == 0 && n > 0 ? "[" + n + "] " + super.step(n - 1) : super.step(n);
  }
}

class Program {
  public static function main():Void {
    run(296, 10, 3);
  }

  public static function depth(n:Int):Int {
    return n == 0 ? 1 : 1 + depth(n - 1);
  }

  static function sumTo(n:Int):Int {
    return n == 0 ? 0 : n + sumTo(n - 1);
  }

  static function isEven(n:Int):Bool {
    return n == 0 ? true : isOdd(n - 1);
  }

  static function isOdd(n:Int):Bool {
    return n == 0 ? false : isEven(n - 1);
  }

  static function ackermann(m:Int, n:Int):Int {
    if (m == 0) return n + 1;
    if (n == 0) return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
  }

  static function build(lo:Int, hi:Int):Node {
    if (lo > hi) return null;
    var mid = (lo + hi) >> 1;
    return new Node(mid, build(lo, mid - 1), build(mid + 1, hi));
  }

  static function binary(n:Int):String {
    return n < 2 ? "" + n : binary(n >> 1) + (n & 1);
  }

  static function permutations(items:Array<Int>, chosen:Array<Int>, out:Array<String>):Void {
    if (items.length == 0) {
      out.push(chosen.join(""));
      return;
    }
    for (i in 0...items.length) {
      var rest = items.slice(0, i).concat(items.slice(i + 1));
      permutations(rest, chosen.concat([items[i]]), out);
    }
  }

  static function run(limit:Int, n:Int, k:Int):Void {
    Out.line("depth " + (3 + depth(limit)));
    Out.line("sum " + sumTo(limit - 46) + " even " + (isEven(limit - 46) ? "yes" : "no") + " " + (isOdd(limit - 47) ? "yes" : "no"));
    Out.line("ackermann " + ackermann(2, k) + " " + ackermann(k, k));

    // Each closure is handed itself: one kept in a variable it captures would be a reference cycle.
    var fact = function(self:Dynamic, x:Int):Int return x <= 1 ? 1 : x * (self(self, x - 1) : Int);
    var fib = function(self:Dynamic, x:Int):Int return x < 2 ? x : (self(self, x - 1) : Int) + (self(self, x - 2) : Int);
    Out.line("closures " + fact(fact, n) + " " + fib(fib, n + k + 5));

    var tree = build(1, n + k);
    Out.line("tree " + tree.sum() + " height " + tree.height() + " " + tree.show());
    Out.line("binary " + binary(n * 37) + " " + binary(limit));
    Out.line("countdown " + new Countdown().step(k) + " | " + new Tens().step(n + 2));

    var perms = [];
    permutations([1, 2, k], [], perms);
    Out.line("permutations " + perms.length + " " + perms.join(" "));
  }
}

#if flash
@:keep @:native("KorvanelOverflow") class Overflow extends starling.display.Sprite {
  public function new() {
    super();
  }

  // Called as the first activation: depth(298) adds the other 299.
  public function onAddedToStage():Void {
    Out.line("depth " + (1 + Program.depth(298)));
    Out.line("past the limit " + Program.depth(299));
  }
}
#end
