// Classes: constructors with arguments, inheritance, overrides and super calls, static fields,
// getters and setters, default arguments.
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
  }
}
