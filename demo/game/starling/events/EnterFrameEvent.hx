package starling.events;

extern class EnterFrameEvent extends Event {
  public var passedTime(default, never):Float;
}
