package starling.animation;

extern class DelayedCall {
  public var repeatCount:Int;
  public var isComplete(default, never):Bool;
}
