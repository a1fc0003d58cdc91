// The core natives from compiled code: String methods, StringTools, Bools in text, Math,
// parseInt and parseFloat, and timers that fire on game time (setTimeout through
// haxe.Timer.delay, intervals stopped from their own callback and from another timer's).
// Texts are ASCII: the player counts String lengths in bytes, JavaScript in UTF-16 units.
class Program {
  public static function main():Void {
    run("Hello, World", ",", 3, 2.5, true);
  }

  static function strings(s:String, sep:String, n:Int):Void {
    Out.line("chars " + s.length + " " + s.charAt(4) + " " + s.charAt(n - 10) + "|" + s.charAt(s.length) + "| "
      + s.charCodeAt(0));
    Out.line("index " + s.indexOf("o") + " " + s.indexOf("o", 5) + " " + s.indexOf("z") + " " + s.lastIndexOf("o") + " "
      + s.lastIndexOf("o", 7) + " " + s.indexOf("") + " " + s.lastIndexOf("l", n - 4));
    Out.line("parts " + s.substr(7) + "|" + s.substr(-5, n) + "|" + s.substr(2, 0) + "|" + s.substring(5, 0) + "|"
      + s.substring(7, 100) + "|" + s.substr(n * 10));
    var pieces = s.split(sep);
    Out.line("split " + pieces.length + " [" + pieces.join("][") + "] " + s.split("").length + " " + "".split(sep).length
      + " " + ("a" + sep + sep + "b").split(sep).join("_"));
    Out.line("case " + s.toUpperCase() + " " + s.toLowerCase() + " " + String.fromCharCode(72 + n) + String.fromCharCode(105));
    Out.line("tools " + StringTools.replace(s, "l", "L") + " " + StringTools.trim("  " + s + " ") + " " + StringTools.hex(255 * n, 4));
  }

  // Haxe's Std.string goes through its boot class, which needs Date, getQualifiedClassName and
  // new String: none of them is part of the player. Bools are joined through an unchecked cast, which
  // leaves them to the concatenation itself.
  static function text(b:Bool):String {
    return cast b;
  }

  // Haxe's own Math.isNaN and Math.isFinite are installed by its boot class: call the globals.
  static function nan(x:Float):Bool {
    #if flash
    return untyped __global__["isNaN"](x);
    #else
    return Math.isNaN(x);
    #end
  }

  static function finite(x:Float):Bool {
    #if flash
    return untyped __global__["isFinite"](x);
    #else
    return Math.isFinite(x);
    #end
  }

  // Std.parseInt and Std.parseFloat call the globals of the same names by plain name, which the
  // player resolves to the Std class's own statics first (static methods see their class object):
  // call the globals from here instead, where no static has their names.
  static function intOf(s:String):Null<Int> {
    #if flash
    var v:Dynamic = untyped __global__["parseInt"](s);
    return nan(v) ? null : v;
    #else
    return Std.parseInt(s);
    #end
  }

  static function floatOf(s:String):Float {
    #if flash
    return untyped __global__["parseFloat"](s);
    #else
    return Std.parseFloat(s);
    #end
  }

  static function maybe(v:Null<Int>):String {
    return v == null ? "null" : "" + (v : Int);
  }

  static function conversions(x:Float, n:Int, b:Bool):Void {
    Out.line("bools " + text(b) + " " + text(!b) + " " + text(x > n) + " " + text(nan(x)));
    Out.line("parseInt " + maybe(intOf("" + (n * 14))) + " " + maybe(intOf("  -" + n + "px")) + " "
      + maybe(intOf("0x" + n + "F")) + " " + maybe(intOf("abc")) + " " + maybe(intOf("")) + " "
      + maybe(intOf(n + ".99")));
    Out.line("parseFloat " + floatOf("" + x) + " " + floatOf(x + "e" + n) + " " + floatOf("-." + n)
      + " " + text(nan(floatOf("x" + n))) + " " + floatOf(" " + n + ".5kg"));
  }

  static function math(x:Float, n:Int):Void {
    Out.line("round " + Math.round(x) + " " + Math.round(-x) + " " + Math.floor(-x) + " " + Math.ceil(-x) + " "
      + Math.abs(-x) + " " + Math.min(x, n) + " " + Math.max(x, n));
    Out.line("math " + Math.sqrt(n * 12) + " " + Math.pow(x, n) + " " + Math.floor(Math.sin(x) * 1000) + " "
      + Math.floor(Math.cos(x) * 1000) + " " + Math.floor(Math.atan2(x, n) * 1000) + " " + Math.exp(0 * x) + " "
      + Math.log(n / n) + " " + text(finite(x / 0)) + " " + text(nan(Math.sqrt(-x))) + " "
      + Math.floor(Math.PI * 10000));
    var inRange = true;
    for (i in 0...100) {
      var r = Math.random();
      if (r < 0 || r >= 1) inRange = false;
    }
    Out.line("random " + text(inRange));
  }

  // The timer functions themselves (haxe.Timer.delay keeps its timer in its own callback's scope, a
  // reference cycle that the player's reference counting never frees).
  static function after(f:Dynamic, ms:Int, ?arg:String):Dynamic {
    #if flash
    return untyped __global__["flash.utils.setTimeout"](f, ms, arg);
    #else
    return js.Syntax.code("setTimeout({0}, {1}, {2})", f, ms, arg);
    #end
  }

  static function every(f:Void->Void, ms:Int):Dynamic {
    #if flash
    return untyped __global__["flash.utils.setInterval"](f, ms);
    #else
    return js.Syntax.code("setInterval({0}, {1})", f, ms);
    #end
  }

  static function cancel(id:Dynamic):Void {
    #if flash
    untyped __global__["flash.utils.clearInterval"](id);
    #else
    js.Syntax.code("clearInterval({0})", id);
    #end
  }

  static function timers(n:Int):Void {
    var order = [];
    var ticks = 0;
    var interval:Dynamic = null;
    interval = every(function() {
      ticks++;
      order.push("tick" + ticks);
      if (ticks == n) cancel(interval);
    }, 10 * n);
    var doomed = every(function() order.push("doomed"), 100 * n);
    after(function() {
      order.push("stopper");
      cancel(doomed);
    }, 45 * n);
    after(function(word:String) order.push(word), 200 * n, "late");
    after(function() order.push("first"), 5 * n);
    after(function() Out.line("timers " + order.join(" ")), 300 * n);
  }

  static function run(s:String, sep:String, n:Int, x:Float, b:Bool):Void {
    strings(s, sep, n);
    conversions(x, n, b);
    math(x, n);
    timers(n);
  }
}
