package flash.media;

extern class SoundChannel {
  public var position(default, never):Float;
  public var soundTransform:SoundTransform;
  public function stop():Void;
}
