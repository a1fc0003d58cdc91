package flash.media;

extern class SoundTransform {
  public var volume:Float;
  public var pan:Float;
  public function new(volume:Float = 1, pan:Float = 0);
}
