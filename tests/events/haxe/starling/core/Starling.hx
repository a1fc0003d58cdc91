package starling.core;

import flash.geom.Rectangle;
import starling.display.DisplayObjectContainer;
import starling.events.TouchProcessor;

extern class Starling extends starling.events.EventDispatcher {
  public static var current(default, never):Starling;
  public static var sCurrent(default, never):Starling;
  public static var juggler(default, never):Dynamic;
  public static var multitouchEnabled(default, never):Bool;
  public var stage(default, never):DisplayObjectContainer;
  public var touchProcessor(default, never):TouchProcessor;
  public var viewPort(default, never):Rectangle;
  public var context(default, never):Dynamic;
  public var contentScaleFactor(default, never):Float;
  public var showStats:Bool;
  public var antiAliasing:Int;
  public function showFatalError(message:Dynamic):Void;
  public function hasProgram(name:Dynamic):Bool;
  @:native("juggler") public var instanceJuggler(default, never):Dynamic;
}
