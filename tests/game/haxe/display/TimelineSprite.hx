package display;

extern class TimelineSprite extends TimelineObject {
  public function playAll():Void;
  public function stopAll():Void;
}
