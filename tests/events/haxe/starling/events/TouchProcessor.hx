package starling.events;

extern class TouchProcessor {
  public function enqueue(id:Int, phase:String, x:Float, y:Float):Void;
  public function cancelTouches():Void;
}
