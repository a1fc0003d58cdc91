// String building: concatenation in loops and recursion, Ints and Floats turned into text by the
// concatenation (integers, fractions, exponents, negative numbers, infinities, NaN, the edges of
// the number format), Floats turned into Ints, null in text, comparison and equality of strings
// built at run time, strings chosen by switch, and strings gathered in arrays and joined. This
// program builds and compares whole strings only; the natives program calls the String methods.
class Program {
  public static function main():Void {
    run("Hello", "World", 5, 2.5);
  }

  static function repeat(s:String, n:Int):String {
    var out = "";
    for (i in 0...n) out += s;
    return out;
  }

  // Doubles the text k times by recursion: 2^k copies.
  static function doubled(s:String, k:Int):String {
    return k == 0 ? s : doubled(s + s, k - 1);
  }

  static function pad(n:Int, width:Int):String {
    var s = "" + n;
    var limit = 10;
    for (i in 1...width) {
      if (n < limit) s = "0" + s;
      limit *= 10;
    }
    return s;
  }

  static function reversed(words:Array<String>):String {
    var out = [];
    var i = words.length - 1;
    while (i >= 0) {
      out.push(words[i]);
      i--;
    }
    return out.join(" ");
  }

  static function fizz(n:Int):String {
    return switch [n % 3, n % 5] {
      case [0, 0]: "FizzBuzz";
      case [0, _]: "Fizz";
      case [_, 0]: "Buzz";
      default: "" + n;
    }
  }

  static function order(a:String, b:String):String {
    return a < b ? a + "<" + b : (a == b ? a + "=" + b : a + ">" + b);
  }

  static function greet(who:String):String {
    return switch (who) {
      case "Hello": "greeting";
      case "World": "place";
      default: "other " + who;
    }
  }

  // Numbers at the edges of the text form: where exponents start, the shortest digits that read
  // back the same, the largest and smallest doubles, negative zero, and Floats turned into Ints.
  static function formats(one:Float, zero:Float):Void {
    var xs = [1e21 * one, 1e20 * one, 999999999999999999999 * one, 123e-20 * one, 5e-324 * one, 1.7976931348623157e308 * one,
      0.000001 * one, 0.0000001 * one, -1e-7 * one, 4294967296 * one, 0.1 * one + 0.7, one / 7 * 7, 2 / (3 * one),
      1e-6 * 1.5 * one, 123456789.123456789 * one, 9007199254740993 * one, 1.5e300 * 1e10 * one, -zero, zero * -1,
      100 / 3 * one, 1e15 * one + 0.3, 1.2345678901234567e-10 * one, 25 * one / 1e5, one + 1e-15, 5e-7 * one,
      1e300 * 1e300 * one - 1e300 * 1e300];
    var out = [];
    for (x in xs) out.push("" + x);
    Out.line("formats " + out.join(" "));
    var inf = one / zero;
    Out.line("to int " + Std.int(inf) + " " + Std.int(-inf) + " " + Std.int(zero / zero) + " " + Std.int(1e10 * one) + " "
      + Std.int(-1e10 * one) + " " + Std.int(4294967295.9 * one) + " " + Std.int(-2147483648.9 * one) + " "
      + Std.int(2147483648.5 * one) + " " + (-zero % 5) + " " + (one % -zero));
  }

  static function run(a:String, b:String, n:Int, x:Float):Void {
    var text = a + ", " + b;
    Out.line(text + "! " + n + " " + x);
    Out.line("repeat " + repeat("ab", n) + " " + repeat("-", 0) + "|" + doubled("xy", 3));
    var table = "";
    for (i in 1...n + 1) table += pad(i * i * i, 4) + (i < n ? " " : "");
    Out.line("table " + table);
    var fb = [];
    for (i in 1...16) fb.push(fizz(i));
    Out.line("fizz " + fb.join(","));
    Out.line("reversed " + reversed([a, "big", b, "of", "words"]));

    Out.line("numbers " + (x * 2) + " " + (x / 4) + " " + (n / 4) + " " + (1 / 3) + " " + (x * 1e21) + " " + (-x) + " "
      + (x / 1e7) + " " + (x * 123456789) + " " + (0.1 + 0.2) + " " + (x - x) + " " + (-(x - x)));
    var zero = n - n;
    Out.line("specials " + (n / zero) + " " + (-n / zero) + " " + (zero / zero) + " " + (x * 1e308 * 10));
    formats(x / 2.5, x - x);
    Out.line("ints " + (n * 1000000) + " " + Std.int(x * 3) + " " + Std.int(-x) + " " + (n % 3) + " " + (-n % 3) + " "
      + (-n * 7) + " " + (n - 2147483647));
    var none:String = null;
    Out.line("null " + none + " " + (none == null ? "is" : "isn't") + " null");

    var joined = a + b;
    var built = "";
    for (part in [a, b]) built += part;
    Out.line("compare " + (joined == built ? "same" : "differ") + " " + (joined == a ? "same" : "differ") + " "
      + order(a, b) + " " + order(b, a) + " " + order(built, joined) + " " + order("abc", "abd") + " "
      + order("ab", "abc") + " " + order("Z", "a"));
    Out.line("switch " + greet(a) + " " + greet(b) + " " + greet(a + b) + " " + greet(built == joined ? a : b));
    var csv = [for (i in 0...n) "v" + i].join(",");
    Out.line("joined " + csv + " [" + [].join(",") + "] " + ["one"].join(","));
    var utf = "\u00e9t\u00e9 " + n + "\u00b0";
    Out.line("utf " + utf + " " + (utf == "\u00e9t\u00e9 5\u00b0" ? "same" : "differ"));
  }
}
