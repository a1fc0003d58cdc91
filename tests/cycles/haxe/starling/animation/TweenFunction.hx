package starling.animation;

extern class TweenFunction {
  public var onStartArgs:Array<Dynamic>;
  public function new(target:Dynamic, time:Float, ?transition:String);
}
