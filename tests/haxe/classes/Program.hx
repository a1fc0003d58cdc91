// Classes: constructors with arguments, inheritance, overrides and super calls, static fields,
// getters and setters (instance and static, overridden and reached through super), default
// arguments, static methods calling each other and instance methods.
class Shape {
  public static var created:Int = 0;

  public var name:String;

  public function new(name:String) {
    this.name = name;
    created++;
  }

  public function area():Float {
    return 0;
  }

  public function describe():String {
    return name + " with area " + area();
  }
}

class Rect extends Shape {
  var w:Float;
  var h:Float;

  public function new(w:Float, h:Float, ?label:String = "rect") {
    super(label);
    this.w = w;
    this.h = h;
  }

  override public function area():Float {
    return w * h;
  }
}

class Square extends Rect {
  public function new(side:Float) {
    super(side, side, "square");
  }

  override public function describe():String {
    return "[" + super.describe() + "]";
  }
}

class Circle extends Shape {
  var r:Float;

  public function new(r:Float) {
    super("circle");
    this.r = r;
  }

  override public function area():Float {
    return 3 * r * r;
  }
}

class Counter {
  var count:Int = 0;
  var history:String = "";

  public function new() {}

  @:flash.property public var value(get, set):Int;

  function get_value():Int {
    return count;
  }

  function set_value(v:Int):Int {
    history += "<" + v + ">";
    count = v < 0 ? 0 : v;
    return count;
  }

  @:flash.property public var log(get, never):String;

  function get_log():String {
    return history;
  }
}

// Doubles what is stored; its getter adds to the base getter's result through super.
class DoubleCounter extends Counter {
  public function new() {
    super();
  }

  override function set_value(v:Int):Int {
    return super.set_value(v * 2);
  }

  override function get_value():Int {
    return super.get_value() + 1000;
  }
}

class Registry {
  static var names:Array<String> = [];
  static var last:String = "none";

  @:flash.property public static var latest(get, set):String;

  static function get_latest():String {
    return last;
  }

  static function set_latest(s:String):String {
    names.push(s);
    last = s;
    return s;
  }

  @:flash.property public static var count(get, never):Int;

  static function get_count():Int {
    return names.length;
  }

  public static function all():String {
    return names.join("+") + " (" + count + ")";
  }
}

class Program {
  public static function main():Void {
    run(2, 3, 1.5);
  }

  static function run(a:Int, b:Int, r:Float):Void {
    var shapes:Array<Shape> = [new Rect(a, b), new Rect(b, b, "wide"), new Square(a), new Circle(r)];
    for (s in shapes) Out.line(s.describe());
    Out.line("created " + Shape.created);
    var total = 0.0;
    for (s in shapes) total += s.area();
    Out.line("total " + total);

    var c = new Counter();
    c.value = a;
    c.value += b;
    c.value = -a;
    c.value++;
    Out.line("value " + c.value + " log " + c.log);

    var d = new DoubleCounter();
    d.value = b;
    d.value += 1;
    var base:Counter = d;
    base.value = a;
    Out.line("double " + d.value + " " + base.value + " log " + d.log);

    Out.line("registry " + Registry.latest + " " + Registry.count);
    Registry.latest = "first";
    Registry.latest = Registry.latest + "+" + a;
    Out.line("registry " + Registry.latest + " " + Registry.all());
  }
}
