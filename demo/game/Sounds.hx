import flash.media.Sound;
import flash.media.SoundChannel;
import flash.media.SoundTransform;

// Sounds of the loaded levels, found by name through core.Assets' lookup tables.
class Sounds {
  static var levels = ["Univerzal", "Meadow", "Bonus"];
  public static var played:Int = 0;

  public static function find(name:String):Sound {
    for (level in levels) {
      var id:Dynamic = untyped core.Assets.mSoundNameIDs[level + "/" + name];
      if (id != null) return untyped core.Assets.mSounds[id];
    }
    return null;
  }

  public static function play(name:String, volume:Float):SoundChannel {
    var sound = Game.assetsReady ? find(name) : null;
    if (sound == null) return null;
    played = played + 1;
    return sound.play(0, 0, new SoundTransform(volume * core.Global.globalVolume, 0));
  }
}
