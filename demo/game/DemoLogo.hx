// The movie's named image: the player finds its pixels by this class's name in the symbol list.
@:keep @:native("DemoLogo") class DemoLogo extends flash.display.Bitmap {
  public function new() {
    super();
  }
}
