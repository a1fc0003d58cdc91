package flash.media;

extern class Sound {
  public var length(default, never):Float;
  public function play(startTime:Float = 0, loops:Int = 0, ?transform:SoundTransform):SoundChannel;
}
