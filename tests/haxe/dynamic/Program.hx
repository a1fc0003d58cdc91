// Dynamic objects: anonymous objects, properties added and deleted at run time, for-in over
// their names and values (in insertion order), Reflect field access, objects used as string maps,
// functions kept in properties and called through them, and calls of untyped function values.
// In the movie the names and values come from for-in loops over the object itself (Haxe's own
// Reflect.fields needs a String class); the JavaScript build asks Reflect for the same lists.
// Dynamic values and Bools are printed through text() and yes(): Haxe turns their conversion to
// String into a runtime call, while an unchecked cast leaves it to the concatenation itself. Lists
// of names are Array<Dynamic>, since reading an Array<String> element type-tests it against String.
class Program {
  public static function main():Void {
    run("k", 4);
  }

  static function text(v:Dynamic):String {
    return cast v;
  }

  static function yes(b:Bool):String {
    return b ? "true" : "false";
  }

  static function names(o:Dynamic):Array<Dynamic> {
    #if flash
    return untyped __keys__(o);
    #else
    return Reflect.fields(o);
    #end
  }

  static function values(o:Dynamic):Array<Dynamic> {
    #if flash
    var out:Array<Dynamic> = [];
    var i = 0;
    while (untyped __has_next__(o, i)) out.push(untyped __foreach__(o, i));
    return out;
    #else
    return [for (f in Reflect.fields(o)) Reflect.field(o, f)];
    #end
  }

  static function listFields(o:Dynamic):String {
    var out = "";
    for (f in names(o)) out += text(f) + "=" + text(Reflect.field(o, f)) + " ";
    return out;
  }

  static function countWords(words:Array<Dynamic>):Dynamic {
    var counts:Dynamic = {};
    for (w in words) {
      if (Reflect.hasField(counts, w)) Reflect.setField(counts, w, Reflect.field(counts, w) + 1);
      else Reflect.setField(counts, w, 1);
    }
    return counts;
  }

  static function run(prefix:String, n:Int):Void {
    var o:Dynamic = {alpha: 1, beta: "two", gamma: 3.5};
    Out.line("fields " + listFields(o));
    o.zeta = n;
    o.delta = prefix + n;
    Reflect.setField(o, prefix + "1", n * 2);
    Out.line("added " + listFields(o));
    Reflect.deleteField(o, "beta");
    Out.line("deleted " + listFields(o) + yes(Reflect.hasField(o, "beta")) + " " + yes(Reflect.hasField(o, "zeta")));
    o.alpha = o.alpha + o.zeta;
    Out.line("updated " + text(o.alpha) + " " + text(Reflect.field(o, prefix + "1")));
    Out.line("values " + values(o).join(","));

    var counts = countWords((["the", "cat", "and", "the", "dog", "and", "the", "bird"] : Array<Dynamic>));
    Out.line("counts " + listFields(counts));

    var table:Dynamic = {};
    for (i in 0...n) Reflect.setField(table, prefix + i, i * i);
    var total = 0;
    for (f in names(table)) total += Reflect.field(table, f);
    Out.line("table " + names(table).length + " total " + total);

    var nested:Dynamic = {inner: {value: n}, list: [1, 2, 3]};
    nested.inner.value += 10;
    Out.line("nested " + text(nested.inner.value) + " " + text(nested.list[1]) + " " + text(nested.list.length));
    // Number keys are the same properties as their text.
    var numbered:Dynamic = {};
    Reflect.setField(numbered, "1", "a");
    untyped numbered[n - 2] = "b";
    untyped numbered[n / 8] = "c";
    Out.line("number keys " + text(untyped numbered[n - 3]) + " " + text(Reflect.field(numbered, "2")) + " "
      + text(Reflect.field(numbered, "0.5")) + " " + names(numbered).length);
    var missing:Dynamic = Reflect.field(o, "nothing");
    Out.line("missing " + yes(missing == null));

    var calc:Dynamic = {base: n};
    calc.add = function(x:Int):Int return x + n;
    calc.twice = function(f:Dynamic, x:Int):Int return f(f(x));
    Out.line("methods " + text(calc.add(n)) + " " + text(calc.twice(calc.add, 1)) + " " + text(calc.base));
    var f = function(a:Int, b:Int):Int return a * 10 + b;
    var g:Dynamic = f;
    Out.line("calls " + text(Reflect.callMethod(null, f, [n, 7])) + " " + text(g(7, n)) + " " + text(g(1, 2, 3)) + " "
      + yes(Reflect.isFunction(f)) + " " + yes(Reflect.isFunction(calc)) + " " + Reflect.compare(n, 7) + " " + Reflect.compare(7, n));
    var list:Dynamic = [n, 7];
    list.push(5);
    Out.line("list " + text(list.length) + " " + text(list[2]) + " " + text(list.indexOf(7)));
  }
}
