// The document class the player constructs; the program runs when it is added to the stage.
@:keep @:native("Korvanel1") class Doc extends starling.display.Sprite {
  public function new() {
    super();
  }

  public function onAddedToStage():Void {
    Program.main();
  }
}
