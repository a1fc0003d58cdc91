// The heap of a game for the cycle collector's benchmarks: boxes that each hold an array, an object
// and a closure (five objects a box, all in one cycle through the closure's scope), a heap of
// closures, and the steady garbage of a frame: rings of three objects, 200 a frame dropped at once
// and 100 a frame kept for AGE frames. The benchmarks call the static functions from outside;
// SoakGame calls them from its frames.
@:keep class GameHeap {
  public static inline var OBJECTS_PER_BOX = 5;
  public static inline var YOUNG_RINGS = 200;
  public static inline var AGING_RINGS = 100;
  public static inline var AGE = 120;

  static var boxes:Array<HeapBox>;
  static var closures:Array<Void->Int>;
  static var aging:Array<Array<RingLink>>;
  static var frames:Int;

  // Drops everything held and starts again with an empty heap.
  public static function reset():Void {
    boxes = [];
    closures = [];
    aging = [];
    for (i in 0...AGE) aging.push([]);
    frames = 0;
  }

  // Adds `count` boxes to the held heap in this one call.
  public static function addBoxes(count:Int):Void {
    for (i in 0...count) boxes.push(new HeapBox(i));
  }

  // Adds `count` closures, each with a scope of its own, to the held heap.
  public static function addClosures(count:Int):Void {
    for (i in 0...count) closures.push(counter(i));
  }

  static function counter(start:Int):Void->Int {
    var n = start;
    return function() {
      n = n + 1;
      return n;
    };
  }

  // One frame's garbage: rings that die at once, and rings that replace those made AGE frames ago.
  public static function frame():Void {
    for (i in 0...YOUNG_RINGS) ring(i);
    var kept:Array<RingLink> = [];
    for (i in 0...AGING_RINGS) kept.push(ring(i));
    aging[frames % AGE] = kept;
    frames = frames + 1;
  }

  static function ring(i:Int):RingLink {
    var a = new RingLink(i);
    var b = new RingLink(i + 1);
    var c = new RingLink(i + 2);
    a.next = b;
    b.next = c;
    c.next = a;
    return a;
  }
}

class HeapBox {
  var items:Array<Int>;
  var info:Dynamic;
  var action:Void->Int;

  public function new(i:Int) {
    items = [i, i + 1, i + 2];
    info = {index: i, owner: this};
    var self = this;
    action = function() {
      return self.items.length + i;
    };
  }
}

class RingLink {
  public var next:RingLink;
  public var value:Int;

  public function new(value:Int) {
    this.value = value;
  }
}
