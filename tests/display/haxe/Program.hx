// The starling.display classes as compiled code uses them: a script subclass whose dispose()
// override runs through removal and container disposal, geometry members with flash.geom objects,
// and the child list. The expected lines are worked out by hand from the display list's rules.
import flash.geom.Matrix;
import flash.geom.Point;
import flash.geom.Rectangle;
import starling.display.DisplayObject;
import starling.display.Quad;
import starling.display.Sprite;

// Kept whole: only the display list calls dispose(), so dead-code elimination would drop it.
@:keep class Box extends Sprite {
  var label:String;

  public function new(label:String) {
    super();
    this.label = label;
  }

  override public function dispose():Void {
    Out.line("dispose " + label + " children " + numChildren + " parent " + (parent == null ? "none" : "set"));
    super.dispose();
    Out.line("disposed " + label + " children " + numChildren);
  }
}

class Tile extends Quad {
  public function new(width:Float, height:Float, color:Int) {
    super(width, height, color);
  }
}

class Program {
  static function b(v:Bool):String {
    return v ? "true" : "false";
  }

  static function n(s:String):String {
    return s == null ? "null" : s;
  }

  static function nameOf(d:DisplayObject):String {
    return d == null ? "none" : n(d.name);
  }

  public static function main():Void {
    var root = new Sprite();
    var a = new Quad(100, 50, 0xff0000);
    a.name = "a";
    root.addChild(a);
    var box = new Box("box");
    box.name = "box";
    root.addChildAt(box, 0);
    Out.line("children " + root.numChildren + " first " + nameOf(root.getChildAt(0)) + " last "
      + nameOf(root.getChildAt(-1)) + " index " + root.getChildIndex(a));

    a.x = 10;
    a.y = 20;
    a.rotation = 7;
    a.alpha = 2;
    Out.line("rotation " + a.rotation + " alpha " + a.alpha);
    a.mAlpha = 2;
    a.rotation = 0;
    a.scaleX = 2;
    Out.line("alpha " + a.alpha + " width " + a.width + " height " + a.height);
    var r = a.getBounds(root);
    Out.line("bounds " + r.x + " " + r.y + " " + r.width + " " + r.height);
    var same = new Rectangle();
    Out.line("filled " + b(a.getBounds(a, same) == same) + " " + same.width);
    var g = a.localToGlobal(new Point(5, 5));
    var l = a.globalToLocal(g);
    Out.line("global " + g.x + " " + g.y + " back " + l.x + " " + l.y);
    Out.line("hit " + nameOf(root.hitTest(new Point(15, 25))) + " miss " + nameOf(root.hitTest(new Point(210, 25))));

    var m = a.transformationMatrix;
    Out.line("matrix " + m.a + " " + m.d + " " + m.tx + " " + m.ty);
    m.tx = 50;
    a.transformationMatrix = m;
    Out.line("moved " + a.x + " " + a.scaleX);
    a.mX = 70;
    Out.line("raw " + a.transformationMatrix.tx);
    a.mOrientationChanged = true;
    Out.line("flagged " + a.transformationMatrix.tx);

    a.name = null;
    Out.line("names " + n(a.name) + " " + n(box.name) + " " + n(new Sprite().name));
    a.mNumId = 3;
    Out.line("id " + a.mNumId + " parent " + nameOf(a.parent) + " root " + nameOf(a.root) + " base "
      + b(a.base == root) + " helper " + b(DisplayObject.sHelperRect == DisplayObject.sHelperRect));

    var t = new Tile(30, 40, -1);
    Out.line("tile " + t.width + " " + t.height + " " + t.color);
    t.color = -1;
    Out.line("tile colour " + t.color);

    var inner = new Box("inner");
    box.addChild(inner);
    box.addChild(new Quad(1, 1));
    Out.line("contains " + b(root.contains(inner)) + " " + b(inner.contains(root)));
    box.removeFromParent(true);
    Out.line("after removal " + root.numChildren + " " + box.numChildren);

    var kept = new Box("kept");
    root.addChild(kept);
    root.removeChildren();
    Out.line("removed without disposal " + root.numChildren);

    var last = new Box("last");
    root.addChild(kept);
    root.addChild(last);
    root.setChildIndex(last, 0);
    Out.line("order " + nameOf(root.getChildAt(0)) + " " + root.getChildIndex(kept));
    root.removeAllChildren();
    Out.line("emptied " + root.numChildren);
  }
}

// Adding a container to its own child: the error ends the run.
@:keep @:native("KorvanelCycle") class Cycle {
  public function new() {
    var outer = new Sprite();
    var inner = new Sprite();
    outer.addChild(inner);
    Out.line("adding");
    inner.addChild(outer);
    Out.line("added");
  }
}
