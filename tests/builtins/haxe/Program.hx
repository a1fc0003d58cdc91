// Edges of the built-in Array, Function and Object members as compiled code calls them. The first
// part runs on every Haxe target, and its lines are checked against the same source run under
// node; the part under #if flash calls members only the Flash runtime has (removeAt, insertAt,
// sort options, Vector), and its expected lines are the Flash behaviour.
class Program {
  static function show(a:Array<Dynamic>):String {
    return "[" + a.join(",") + "]";
  }

  // A dynamic result as text without the runtime's general value printer (which needs classes the
  // test runner does not have): the value goes into the concatenation as it is.
  static function s(d:Dynamic):String {
    return d;
  }

  static function minus(x:Int, y:Int):Int {
    return x - y;
  }

  public static function main():Void {
    var a = [1, 2, 3];
    Out.line("slice " + show(a.slice(-2)) + " " + show(a.slice(2, 1)) + " " + show(a.slice(-10, -1)));
    Out.line("indexOf " + a.indexOf(3, -1) + " " + a.indexOf(1, -1) + " " + a.indexOf(1, 10) + " "
      + a.indexOf(1, -10) + " lastIndexOf " + [1, 2, 1].lastIndexOf(1));

    var b = [1, 2, 3, 4, 5];
    var cut = b.splice(-2, 1);
    Out.line("splice " + show(cut) + " left " + show(b) + " none " + show(b.splice(1, -1)) + " " + show(b));
    var rest = b.splice(1, 100);
    Out.line("splice to the end " + show(rest) + " left " + show(b));

    var mixed:Array<Dynamic> = [1, null, 2];
    Out.line("join " + mixed.join("-") + " " + s((mixed : Dynamic).join(null)) + " " + mixed.join(""));
    var nested:Array<Dynamic> = [1, [2, 3]];
    var joined = nested.concat([4, [5]]);
    Out.line("concat " + joined.length + " " + joined.join("|"));

    var text = [10, 9, 1, 100];
    text.sort(function(x, y) return 0);
    Out.line("sort by zero " + show(text));
    var raw:Dynamic = text;
    raw.sort();
    Out.line("sort as text " + show(text));
    var pairs = [[2, 0], [1, 1], [2, 2], [1, 3], [0, 4], [2, 5]];
    pairs.sort(function(p, q) return p[0] - q[0]);
    Out.line("stable " + pairs.map(function(p) return p[1]).join(" "));

    var sum = 0;
    var walked = [3, 4, 5];
    var walker:Dynamic = walked;
    walker.forEach(function(e:Int, i:Int, list:Array<Int>) {
      sum += e * i;
      list.push(0);
    });
    Out.line("forEach " + sum + " length " + walked.length);

    var f = minus;
    Out.line("apply " + s(Reflect.callMethod(null, f, [10, 3])) + " length " + s(Reflect.field(f, "length")));
    var o = {x: 1};
    Out.line("hasOwnProperty " + s(Reflect.hasField(o, "x")) + " " + s(Reflect.hasField(o, "y")));

    #if flash
    var c:Dynamic = [1, 2, 3];
    Out.line("removeAt " + s(c.removeAt(-1)) + " " + s(c.removeAt(-4)) + " " + s(c.removeAt(3)) + " " + show(c));
    c.insertAt(-10, "a");
    c.insertAt(10, "z");
    c.insertAt(1);
    Out.line("insertAt " + show(c) + " " + s(c.length));
    var numbers:Dynamic = [10, 9, 1, 100];
    numbers.sort(16);
    Out.line("sort numeric " + show(numbers));
    numbers.sort(18);
    Out.line("sort numeric descending " + show(numbers));
    numbers.sort(1);
    Out.line("sort case-insensitive " + show(numbers));
    var empty:Array<Dynamic> = [];
    Out.line("empty pop " + s(empty.pop()) + " shift " + s(empty.shift()) + " length " + empty.length);
    var v = new flash.Vector<Dynamic>();
    v.push(1);
    v.fixed = true;
    Out.line("vector " + v.length + " fixed " + s(v.fixed) + " pop " + s(v.pop()) + " pop " + s(v.pop()));
    #end
  }
}
