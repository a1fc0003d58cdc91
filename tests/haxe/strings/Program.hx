// String building and the String methods on ASCII text: concatenation in loops, charAt,
// charCodeAt, fromCharCode, indexOf, lastIndexOf, substr, substring, split, case conversion,
// numbers in text and parsing text to numbers.
class Program {
  public static function main():Void {
    run("Hello, World", 5, 2.5);
  }

  static function reverse(s:String):String {
    var out = "";
    var i = s.length - 1;
    while (i >= 0) {
      out += s.charAt(i);
      i--;
    }
    return out;
  }

  static function caesar(s:String, shift:Int):String {
    var out = "";
    for (i in 0...s.length) {
      var c = s.charCodeAt(i);
      if (c >= 97 && c <= 122) c = 97 + (c - 97 + shift) % 26;
      else if (c >= 65 && c <= 90) c = 65 + (c - 65 + shift) % 26;
      out += String.fromCharCode(c);
    }
    return out;
  }

  static function pad(n:Int, width:Int):String {
    var s = "" + n;
    while (s.length < width) s = "0" + s;
    return s;
  }

  static function run(text:String, n:Int, x:Float):Void {
    Out.line(text + " has " + text.length + " chars");
    Out.line("reversed " + reverse(text));
    Out.line("upper " + text.toUpperCase() + " lower " + text.toLowerCase());
    Out.line("find " + text.indexOf("o") + " " + text.lastIndexOf("o") + " " + text.indexOf("o", 5) + " "
      + text.indexOf("z"));
    Out.line("substr " + text.substr(7) + "|" + text.substr(0, n) + "|" + text.substr(-3) + "|"
      + text.substring(3, 1));
    var parts = text.split(", ");
    Out.line("split " + parts.length + " " + parts[1] + " " + "a,b,,c".split(",").length);
    Out.line("caesar " + caesar(text, n) + " " + caesar(caesar(text, n), 26 - n));
    var codes = "";
    for (i in 0...n) codes += text.charCodeAt(i) + ";";
    Out.line("codes " + codes);
    var table = "";
    for (i in 1...n + 1) table += pad(i * i * i, 4) + (i < n ? " " : "");
    Out.line("table " + table);
    Out.line("numbers " + (x * 2) + " " + (x / 4) + " " + (n / 4) + " " + (1 / 3) + " " + (x * 1e21) + " " + (-x));
    Out.line("ints " + (n * 1000000) + " " + Std.int(x * 3) + " " + Std.int(-x) + " " + (n % 3) + " " + (-n % 3));
    Out.line("parse " + Std.parseInt("42") + " " + (Std.parseInt("-17") + n) + " " + Std.parseFloat("3.25"));
    var csv = [for (i in 0...n) "v" + i].join(",");
    Out.line("joined " + csv + " " + csv.length);
  }
}
