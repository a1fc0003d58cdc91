// Control flow and values: && and || evaluated left to right and only as far as needed, optional
// and nullable arguments, NaN in comparisons, do-while with break and continue, nested loops that
// leave early, a closure made by a method that sees later changes to its object and calls an
// override, method closures, locals changed after a closure captured them, anonymous objects
// updated in place, an array written past its end, and Float division and remainder.
class Base {
  public var tag:String;

  public function new(tag:String) {
    this.tag = tag;
  }

  public function later():Void->String {
    return function() return "later " + tag + " " + describe();
  }

  public function describe():String {
    return "base";
  }
}

class Derived extends Base {
  public function new() {
    super("d");
  }

  override public function describe():String {
    return "derived/" + super.describe();
  }
}

class Program {
  static var order:Array<String> = [];

  public static function main():Void {
    run(3, 0.5, 4);
  }

  static function side(s:String, v:Bool):Bool {
    order.push(s);
    return v;
  }

  static function opt(a:Int, ?b:Int, c:Int = 5):String {
    return a + "," + (b == null ? "null" : "" + b) + "," + c;
  }

  static function nullable(x:Null<Int>):String {
    return x == null ? "null" : "v" + x;
  }

  static function run(n:Int, f:Float, m:Int):Void {
    var d = new Derived();
    var l = d.later();
    d.tag = "changed";
    Out.line(l());

    var r = side("a", false) && side("b", true) || side("c", true) && !side("d", false);
    Out.line("short " + (r ? "t" : "f") + " " + order.join(""));
    Out.line("opt " + opt(n) + " " + opt(n, m) + " " + opt(n, null, m) + " " + nullable(null) + " " + nullable(n));

    var nan = (f - f) / (f - f);
    Out.line("nan " + (nan == nan ? "eq" : "ne") + " " + (nan < 1 ? "lt" : "nlt") + " " + (nan >= 1 ? "ge" : "nge") + " "
      + (n == 3.0 ? "inteq" : "intne") + " " + (f < n ? "lt" : "ge"));

    var out = "";
    var i = 0;
    do {
      i++;
      if (i % 2 == 0) continue;
      if (i > 9) break;
      out += i;
    } while (i < 20);
    Out.line("loops " + out + " " + i);
    var s = 0;
    for (a in 0...n + 2) {
      for (b in 0...m) {
        if (b > a) break;
        if ((a + b) % 3 == 0) continue;
        s += a * 10 + b;
      }
    }
    Out.line("nested " + s);

    var fns = [d.describe, d.later()];
    Out.line("methods " + fns[0]() + " " + fns[1]() + " " + (d.describe == d.describe ? "same" : "differ"));
    var x = n;
    var inc = function() {
      x += m;
      return x;
    };
    inc();
    inc();
    x *= 2;
    Out.line("captured " + x + " " + inc());

    var obj = {a: n, b: {c: [n, m]}};
    obj.b.c[1] += 100;
    obj.a++;
    Out.line("anon " + obj.a + " " + obj.b.c[1] + " " + obj.b.c.length);
    var arr = [for (k in 0...m) k * n];
    arr[m + 2] = 9;
    Out.line("past the end " + arr.length + " " + arr.join(","));
    var t = n > 2 ? (m > 5 ? "a" : "b") : "c";
    Out.line("misc " + t + " " + (0.1 * n) + " " + (n / 0.5) + " " + (m % 2.5) + " " + (-f % 0.3) + " " + Std.int(f * 7));
  }
}
