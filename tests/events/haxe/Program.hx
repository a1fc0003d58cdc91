// The script members of starling.events and starling.core.Starling as compiled code calls them:
// listeners of each parameter count (closures and bound methods), bubbling and the stop methods,
// the listener-list members, Event construction, cursor, the Starling members, and touches made by
// queued input that the runner processes in one frame after main() has returned.
import flash.geom.Point;
import starling.core.Starling;
import starling.display.DisplayObject;
import starling.display.Quad;
import starling.display.Sprite;
import starling.events.EnterFrameEvent;
import starling.events.Event;
import starling.events.Touch;
import starling.events.TouchEvent;

class Program {
  var label:String;

  static var selfRemover:Dynamic;

  function new(label:String) {
    this.label = label;
  }

  function onPing(e:Event):Void {
    Out.line("bound " + label + " " + e.type);
  }

  public static function nameOf(target:Dynamic):String {
    if (target == null) return "null";
    var object:DisplayObject = target;
    return object.name;
  }

  static function yes(b:Bool):String {
    return b ? "true" : "false";
  }

  static function named(object:DisplayObject, name:String):DisplayObject {
    object.name = name;
    return object;
  }

  public static function main():Void {
    listeners();
    bubbling();
    lists();
    events();
    starling();
    touches();
    Out.line("main done");
  }

  static function listeners():Void {
    var d = new Sprite();
    var zero = function() Out.line("zero");
    d.addEventListener("ping", zero);
    d.addEventListener("ping", zero);
    d.addEventListener("ping", function(e:Event) Out.line("one " + e.type + " " + nameOf(e.target)));
    d.addEventListener("ping", function(e:Event, data:String) Out.line("two " + data));
    d.addEventListener("ping", function(e:Event, data:String, extra:Int) Out.line("three " + data));
    d.addEventListener("ping", new Program("p").onPing);
    d.name = "d";
    d.dispatchEventWith("ping", false, "payload");
    d.addEventListener(null, function(e:Event) Out.line("empty type " + (e.type == "" ? "yes" : "no")));
    d.dispatchEventWith("");
    d.removeEventListeners();
  }

  static function bubbling():Void {
    var top = new Sprite();
    var mid = new Sprite();
    var leaf = new Sprite();
    top.addChild(named(mid, "mid"));
    mid.addChild(named(leaf, "leaf"));
    named(top, "top");
    for (object in [top, mid, leaf]) {
      object.addEventListener("bang", function(e:Event) {
        Out.line("bang at " + nameOf(e.currentTarget) + " from " + nameOf(e.target));
        if (nameOf(e.currentTarget) == "mid" && e.data == "stop") e.stopPropagation();
        if (nameOf(e.currentTarget) == "leaf" && e.data == "now") e.stopImmediatePropagation();
      });
    }
    leaf.addEventListener("bang", function(e:Event) Out.line("second at leaf"));
    leaf.dispatchEventWith("bang", true, "go");
    leaf.dispatchEventWith("bang", true, "stop");
    leaf.dispatchEventWith("bang", true, "now");
    leaf.dispatchEventWith("bang", false, "flat");
    for (object in [top, mid, leaf])
      object.removeEventListeners();
  }

  static function lists():Void {
    var d = new Sprite();
    var f = function(e:Event) Out.line("f ran");
    d.addEventListener("a", f);
    d.addEventListener("b", f);
    Out.line("has a " + yes(d.hasEventListener("a")));
    d.removeEventListener("a", f);
    Out.line("has a after remove " + yes(d.hasEventListener("a")));
    var e = new Event("a");
    d.dispatchEvent(e);
    Out.line("emptied list still targets " + yes(e.target == d));
    d.removeEventListeners("a");
    var e2 = new Event("a");
    d.dispatchEvent(e2);
    Out.line("dropped entry targets " + yes(e2.target == d));
    d.removeEventListeners();
    d.dispatchEventWith("b");
    Out.line("has b after removeEventListeners() " + yes(d.hasEventListener("b")));
    var late = function(e:Event) Out.line("late ran");
    selfRemover = function(e:Event) {
      Out.line("self ran");
      d.removeEventListener("c", selfRemover);
      d.addEventListener("c", late);
    };
    d.addEventListener("c", selfRemover);
    d.dispatchEventWith("c");
    d.dispatchEventWith("c");
    selfRemover = null;
    var notEvent:Dynamic = "text";
    d.dispatchEvent(notEvent);
    Out.line("cursor " + untyped __typeof__(d.cursor));
    d.cursor = new Sprite().cursor;
    Out.line("cursor after undefined " + (d.cursor == null ? "null" : "set"));
    d.cursor = "hand";
    var cursor:String = d.cursor;
    Out.line("cursor " + cursor);
    d.removeEventListeners();
    f = null; // the closures in this function's variables hold those variables in turn
    late = null;
  }

  static function events():Void {
    var e = new Event("made");
    Out.line("event " + e.type + " " + yes(e.bubbles) + " " + (e.data == null ? "null" : "data") + " "
      + untyped __typeof__(e.target));
    var n:Dynamic = null;
    var e2 = new Event(n, untyped 1);
    Out.line("event [" + e2.type + "] " + yes(e2.bubbles));
    var d = new Sprite();
    d.addEventListener("x", function(ev:Event) Out.line("same event " + yes(ev == e)));
    var e3 = new Event("x");
    d.addEventListener("x", function(ev:Event) Out.line("same event " + yes(ev == e3)));
    d.dispatchEvent(e3);
    d.removeEventListeners();
  }

  static function starling():Void {
    var s = Starling.current;
    Out.line("current is sCurrent " + yes(s == Starling.sCurrent));
    Out.line("juggler shared " + yes(s.instanceJuggler == Starling.juggler && Starling.juggler != null));
    var a = s.viewPort;
    var b = s.viewPort;
    Out.line("viewPort " + yes(a != b) + " " + a.width + "x" + a.height + " " + b.width);
    s.showStats = true;
    s.antiAliasing = 4;
    Out.line("showStats " + yes(s.showStats) + " antiAliasing " + s.antiAliasing);
    Out.line("context " + (s.context == null ? "null" : "set") + " scale " + s.contentScaleFactor
      + " multitouch " + yes(Starling.multitouchEnabled));
    s.showFatalError("boom");
    s.showFatalError(null);
    s.showFatalError(3);
    Out.line("hasProgram " + yes(s.hasProgram(null)));
  }

  static function touches():Void {
    var stage = Starling.current.stage;
    var holder = new Sprite();
    holder.x = 100;
    holder.scaleX = 2;
    stage.addChild(named(holder, "holder"));
    var button = new Quad(50, 50);
    holder.addChild(named(button, "button"));
    var other = new Sprite();
    named(other, "other");
    button.addEventListener("touch", function(e:TouchEvent) {
      var t = e.getTouch(button);
      var chain:Int = t.mBubbleChain.length;
      Out.line("touch " + t.phase + " id " + t.id + " at " + t.globalX + "," + t.globalY + " previous "
        + t.previousGlobalX + " target " + nameOf(t.target) + " chain " + chain);
      var local = t.getLocation(holder);
      Out.line("local " + local.x + "," + local.y);
      var given = new Point();
      Out.line("given back " + yes(t.getLocation(null, given) == given) + " " + given.x);
      var move = t.getMovement(stage);
      Out.line("movement " + move.x + "," + move.y);
      Out.line("touching holder " + yes(t.isTouching(holder)) + " other " + yes(t.isTouching(other)));
      var list:Array<Dynamic> = [];
      Out.line("getTouches appends " + yes(e.getTouches(holder, null, list) == list) + " " + list.length);
      var ended:Int = e.getTouches(holder, "ended").length;
      var forNull:Int = e.getTouches(null).length;
      Out.line("ended only " + ended + " for null " + forNull);
      var none:Dynamic = null;
      Out.line("getTouch id 5 " + (untyped e.getTouch(button, null, 5) == null ? "null" : "touch")
        + " id null " + (untyped e.getTouch(button, none, none) == null ? "null" : "touch"));
      Out.line("interacts " + yes(e.interactsWith(holder)) + " touches copy " + yes(e.touches != e.touches)
        + " keys " + yes(e.shiftKey || e.ctrlKey));
      if (t.phase == "moved") Starling.current.touchProcessor.cancelTouches();
      if (t.cancelled) button.removeEventListeners("touch");
    });
    button.addEventListener("enterFrame", function(e:EnterFrameEvent) {
      Out.line("frame " + e.passedTime);
      button.removeEventListeners(); // the listeners hold this function's variables, the button among them
    });
    var helper = Touch.sHelperPoint;
    helper.x = 7;
    Out.line("helper point kept " + yes(Touch.sHelperPoint == helper) + " " + Touch.sHelperPoint.x);
    var processor = Starling.current.touchProcessor;
    processor.enqueue(0, "began", 150, 20);
    processor.enqueue(0, "moved", 160, 30);
    processor.enqueue(0, "moved", 170, 30);
  }
}
