// Dynamic objects: anonymous objects, properties added and deleted at run time, for-in over
// their names (in insertion order), Reflect field access, and objects used as string maps.
class Program {
  public static function main():Void {
    run("k", 4);
  }

  static function listFields(o:Dynamic):String {
    var out = "";
    for (f in Reflect.fields(o)) out += f + "=" + Reflect.field(o, f) + " ";
    return out;
  }

  static function countWords(text:String):Dynamic {
    var counts:Dynamic = {};
    for (w in text.split(" ")) {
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
    Out.line("deleted " + listFields(o) + Reflect.hasField(o, "beta") + " " + Reflect.hasField(o, "zeta"));
    o.alpha = o.alpha + o.zeta;
    Out.line("updated " + o.alpha + " " + Reflect.field(o, prefix + "1"));

    var counts = countWords("the cat and the dog and the bird");
    Out.line("counts " + listFields(counts));

    var table:Dynamic = {};
    for (i in 0...n) Reflect.setField(table, prefix + i, i * i);
    var total = 0;
    for (f in Reflect.fields(table)) total += Reflect.field(table, f);
    Out.line("table " + Reflect.fields(table).length + " total " + total);

    var nested:Dynamic = {inner: {value: n}, list: [1, 2, 3]};
    nested.inner.value += 10;
    Out.line("nested " + nested.inner.value + " " + nested.list[1] + " " + nested.list.length);
    var missing:Dynamic = Reflect.field(o, "nothing");
    Out.line("missing " + (missing == null));
  }
}
