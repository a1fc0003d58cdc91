// The six peer workloads, one static function each. Every bound comes from Sizes, whose fields are
// ordinary mutable statics, so no compiler can fold a loop away; each workload prints one result
// line that the Lua and JavaScript runs must match.
class Sizes {
  public static var count:Int = 30000000;
  public static var fib:Int = 32;
  public static var calls:Int = 10000000;
  public static var fields:Int = 10000000;
  public static var arrayRounds:Int = 40;
  public static var arrayLength:Int = 200000;
  public static var stringRounds:Int = 20000;
  public static var stringParts:Int = 100;
}

class Mixer {
  var mask:Int;

  public function new(mask:Int) {
    this.mask = mask;
  }

  public function mix(h:Int, i:Int):Int {
    return (h * 31 + i) & mask;
  }
}

class Point {
  public var x:Float;
  public var y:Float;

  public function new() {
    x = 0;
    y = 0;
  }
}

class Workloads {
  // A counting loop adding its Int counter to a Float sum.
  public static function count():String {
    var n = Sizes.count;
    var sum = 0.0;
    for (i in 0...n) sum += i;
    return "count " + sum;
  }

  static function fibOf(n:Int):Int {
    return n < 2 ? n : fibOf(n - 1) + fibOf(n - 2);
  }

  // Recursive calls of a static function.
  public static function fib():String {
    return "fib " + fibOf(Sizes.fib);
  }

  // Calls of an instance method with two arguments.
  public static function calls():String {
    var n = Sizes.calls;
    var m = new Mixer(0xFFFF);
    var h = 0;
    for (i in 0...n) h = m.mix(h, i);
    return "calls " + h;
  }

  // Reads and writes of two Float fields of an instance.
  public static function fields():String {
    var n = Sizes.fields;
    var p = new Point();
    for (i in 0...n) {
      p.x = p.x + 1;
      p.y = p.y + p.x;
    }
    return "fields " + p.x + " " + p.y;
  }

  // Arrays filled by push, then summed by index.
  public static function arrays():String {
    var rounds = Sizes.arrayRounds;
    var length = Sizes.arrayLength;
    var sum = 0.0;
    for (r in 0...rounds) {
      var a = new Array<Int>();
      for (i in 0...length) a.push(i + r);
      for (i in 0...length) sum += a[i];
    }
    return "arrays " + sum;
  }

  // Strings built by concatenating Ints, compared with the previous round's string.
  public static function strings():String {
    var rounds = Sizes.stringRounds;
    var parts = Sizes.stringParts;
    var previous = "";
    var smaller = 0;
    var s = "";
    for (r in 0...rounds) {
      s = "";
      for (i in 0...parts) s += (i + r) % 10;
      if (s < previous) smaller++;
      previous = s;
    }
    return "strings " + smaller + " " + s;
  }
}
