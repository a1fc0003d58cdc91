// Interfaces and switch: classes reached through interface types, an interface that extends
// another, a class implementing two interfaces, an interface with a read-only property that a
// generic class implements, switches on integers and on strings.
interface INamed {
  function name():String;
}

interface IAnimal extends INamed {
  function sound():String;
  function legs():Int;
}

interface IPet {
  function owner():String;
}

class Dog implements IAnimal implements IPet {
  var who:String;

  public function new(who:String) {
    this.who = who;
  }

  public function name():String {
    return "dog";
  }

  public function sound():String {
    return "woof";
  }

  public function legs():Int {
    return 4;
  }

  public function owner():String {
    return who;
  }
}

class Bird implements IAnimal {
  public function new() {}

  public function name():String {
    return "bird";
  }

  public function sound():String {
    return "tweet";
  }

  public function legs():Int {
    return 2;
  }
}

class Snake implements IAnimal {
  public function new() {}

  public function name():String {
    return "snake";
  }

  public function sound():String {
    return "hiss";
  }

  public function legs():Int {
    return 0;
  }
}

interface HasSize {
  @:flash.property var size(get, never):Int;
  function grow(by:Int):Void;
}

class Box<T> implements HasSize {
  var items:Array<T>;
  var extra:Int = 0;

  public function new(items:Array<T>) {
    this.items = items;
  }

  @:flash.property public var size(get, never):Int;

  function get_size():Int {
    return items.length + extra;
  }

  public function grow(by:Int):Void {
    extra += by;
  }

  public function first():T {
    return items[0];
  }

  public function map<U>(f:T->U):Box<U> {
    return new Box([for (x in items) f(x)]);
  }
}

class Program {
  public static function main():Void {
    run("kim", 7);
  }

  static function kind(n:Int):String {
    switch (n) {
      case 0:
        return "none";
      case 1:
        return "one";
      case 2:
        return "pair";
      case 3, 4:
        return "few";
      case 10:
        return "ten";
      default:
        return "many";
    }
  }

  static function word(s:String):Int {
    return switch (s) {
      case "dog": 1;
      case "bird": 2;
      case "snake": 3;
      default: -1;
    }
  }

  static function describe(n:INamed):String {
    return "named " + n.name();
  }

  static function run(who:String, limit:Int):Void {
    var animals:Array<IAnimal> = [new Dog(who), new Bird(), new Snake()];
    var legs = 0;
    for (a in animals) {
      Out.line(a.name() + " says " + a.sound() + " on " + kind(a.legs()) + " legs, code " + word(a.name()));
      legs += a.legs();
    }
    Out.line("legs " + legs + " " + kind(legs));
    var pet:IPet = new Dog(who + "!");
    Out.line("owner " + pet.owner());
    Out.line(describe(animals[1]) + ", " + describe(new Snake()));
    var line = "";
    for (i in 0...limit + 5) line += (i > 0 ? "," : "") + kind(i);
    Out.line("kinds " + line + " " + word("cat"));

    var box = new Box([limit, legs, limit + legs]);
    var sized:HasSize = box;
    sized.grow(legs);
    var halves = box.map(function(x) return x / 2);
    var sizes:Array<HasSize> = [box, halves, new Box(animals)];
    var total = 0;
    for (s in sizes) total += s.size;
    Out.line("sizes " + sized.size + " " + halves.size + " " + total + " first " + box.first() + " " + halves.first() + " "
      + new Box(animals).first().name());
  }
}
