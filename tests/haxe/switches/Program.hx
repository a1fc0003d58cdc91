// Switch statements: a dense integer switch (a jump table), the same with negative and offset case
// values, a sparse one, several values per case, guards, a switch on strings, on an enum (with
// arguments), nested switches, switches as expressions and inside loops, and values beyond every
// case (below, above, in the gaps) that must reach the default. The enum's arguments are Ints and
// enums: Haxe type-tests a String argument against the String class, which the movie is not given.
enum Shape {
  Dot;
  Line(length:Int);
  Box(w:Int, h:Int);
  Tagged(tag:Int, inner:Shape);
}

class Program {
  public static function main():Void {
    run(0, 9, -3);
  }

  static function day(n:Int):String {
    switch (n) {
      case 0:
        return "sun";
      case 1:
        return "mon";
      case 2:
        return "tue";
      case 3:
        return "wed";
      case 4:
        return "thu";
      case 5:
        return "fri";
      case 6:
        return "sat";
      default:
        return "?";
    }
  }

  static function offset(n:Int):String {
    return switch (n) {
      case -2: "m2";
      case -1: "m1";
      case 0: "z";
      case 1: "p1";
      case 3: "p3";
      case 4: "p4";
      default: ".";
    }
  }

  static function shifted(n:Int):String {
    return switch (n) {
      case 100: "a";
      case 101: "b";
      case 102: "c";
      case 104: "e";
      case 105: "f";
      default: "_";
    }
  }

  static function sparse(n:Int):String {
    return switch (n) {
      case 1: "one";
      case 10: "ten";
      case 1000: "thousand";
      case 1000000: "million";
      case -50: "minus fifty";
      default: "" + n;
    }
  }

  static function grouped(n:Int):String {
    return switch (n) {
      case 0, 1: "low";
      case 2, 3, 5, 7: "prime";
      case 4, 6, 8: "even";
      case v if (v < 0): "negative";
      case v if (v > 100): "huge";
      default: "other";
    }
  }

  static function command(s:String):Int {
    return switch (s) {
      case "start": 1;
      case "stop": 2;
      case "pause", "wait": 3;
      case "": 0;
      default: -1;
    }
  }

  static function area(s:Shape):Int {
    return switch (s) {
      case Dot: 0;
      case Line(l): l;
      case Box(w, h): w * h;
      case Tagged(_, inner): area(inner);
    }
  }

  static function label(s:Shape):String {
    return switch (s) {
      case Dot: "dot";
      case Line(l) if (l > 5): "long line";
      case Line(_): "line";
      case Box(w, h) if (w == h): "square";
      case Box(_, _): "box";
      case Tagged(tag, Dot): "#" + tag + " (a dot)";
      case Tagged(tag, inner): "#" + tag + " (" + label(inner) + ")";
    }
  }

  static function cell(row:Int, col:Int):String {
    switch (row) {
      case 0:
        switch (col) {
          case 0: return "a";
          case 1: return "b";
          default: return "c";
        }
      case 1:
        return col == 0 ? "d" : "e";
      default:
        return "f";
    }
  }

  static function run(lo:Int, hi:Int, neg:Int):Void {
    var days = [];
    for (i in neg...hi) days.push(day(i));
    Out.line("days " + days.join(" "));
    var offs = [];
    for (i in neg...hi - 3) offs.push(offset(i));
    Out.line("offset " + offs.join(""));
    var sh = [];
    for (i in 98 + lo...108) sh.push(shifted(i));
    Out.line("shifted " + sh.join(""));
    Out.line("sparse " + sparse(1) + "," + sparse(hi + 1) + "," + sparse(hi * 111 + 1) + "," + sparse(hi) + "," + sparse(1000 * 1000)
      + "," + sparse(neg * 50 / 3 == -50 ? -50 : 0) + "," + sparse(999999));
    var groups = [];
    for (i in neg...hi) groups.push(grouped(i));
    Out.line("grouped " + groups.join(" ") + " " + grouped(hi * 100));
    Out.line("command " + command("start") + command("stop") + command("wait") + command("pause") + command("") + command("go"));
    var shapes = [Dot, Line(hi), Line(2), Box(3, 4), Box(hi, hi), Tagged(hi, Dot), Tagged(lo, Box(2, 5))];
    var total = 0;
    var labels = [];
    for (s in shapes) {
      total += area(s);
      labels.push(label(s));
    }
    Out.line("shapes " + total + " " + labels.join(", "));
    var grid = "";
    for (r in lo...3)
      for (c in lo...3)
        grid += cell(r, c);
    Out.line("nested " + grid);
  }
}
