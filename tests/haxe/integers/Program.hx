// 32-bit integer arithmetic: sums, differences, products, increments and negation that wrap
// around, shifts (counts taken modulo 32), bitwise operators on negative values, integer division
// and remainder with negative operands, conversion of large and fractional Floats to Int, and two
// hash functions run over data made at run time. All values come from parameters so that nothing
// is folded at compile time.
// Haxe's Int only wraps on targets with 32-bit integers; the JavaScript build does not wrap it, so
// every result that may leave the 32-bit range is an Int32, which wraps on both. Products stay
// below 2^53, where a product computed in double precision is still exact.
import haxe.Int32;

class Program {
  public static function main():Void {
    run(2147483647, 100000, 7, 3.99e9);
  }

  static function hash(values:Array<Int>):Int32 {
    var h:Int32 = 17;
    for (v in values) h = h * 31 + v;
    return h;
  }

  static function xorshift(seed:Int, rounds:Int):String {
    var x = seed;
    var out = [];
    for (i in 0...rounds) {
      x ^= x << 13;
      x ^= x >>> 17;
      x ^= x << 5;
      out.push(x);
    }
    return out.join(" ");
  }

  static function run(max:Int, h:Int, k:Int, big:Float):Void {
    var top:Int32 = max;
    var bottom:Int32 = top + 1;
    Out.line("wrap " + (top + 1) + " " + (bottom - 1) + " " + (top + top) + " " + (bottom + bottom) + " " + (-bottom) + " "
      + (top - bottom));
    var i:Int32 = top;
    i++;
    var j:Int32 = bottom;
    j--;
    var steps:Int32 = top - k;
    for (n in 0...k + 3) steps += 1;
    Out.line("steps " + i + " " + j + " " + steps);
    var p:Int32 = h;
    var q:Int32 = 65536 + k - k;
    var r:Int32 = 46341 + k - k;
    Out.line("products " + (p * h) + " " + (q * q) + " " + (r * r) + " " + (p * -h) + " " + (top * 2) + " " + (bottom * -1));
    Out.line("shifts " + (k << 28) + " " + (1 << (k + 24)) + " " + (k << (32 + k - 6)) + " " + (-k >> 1) + " " + (-k >>> 28) + " "
      + (-k >>> 1) + " " + (max >> (31 + k - 7)) + " " + (1 << (k - 7 + 32)));
    Out.line("bits " + (~k) + " " + (~(k - k)) + " " + (-k & 0xFF) + " " + (-k | 0xF0) + " " + (-k ^ k) + " " + (max ^ -1) + " "
      + (0x7FFF0000 | 0xFFFF) + " " + ((max & -k) >> 4));
    Out.line("divide " + Std.int(k / 2) + " " + Std.int(-k / 2) + " " + (k % 3) + " " + (-k % 3) + " " + (k % -3) + " " + (k / 2) + " "
      + Std.int(max / k));
    Out.line("floats " + Std.int(big) + " " + Std.int(-big) + " " + Std.int(2.9 + k - k) + " " + Std.int(-2.9 + k - k) + " "
      + Std.int(big * 2) + " " + Std.int(max + 0.5));
    Out.line("hash " + hash([for (n in 0...k * 3) n * n]) + " " + hash([max, -max, h, k]));
    Out.line("xorshift " + xorshift(k * 1000 + 1, 5));
  }
}
