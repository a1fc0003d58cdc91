// The movie's entry points, one global class per workload: `abc-run peer.swf KorvanelPeerFib`
// constructs it and sends it onAddedToStage, which runs the workload and prints its result.
@:keep @:native("KorvanelPeerCount") class CountEntry extends starling.display.Sprite {
  public function new() {
    super();
  }

  public function onAddedToStage():Void {
    Out.line(Workloads.count());
  }
}

@:keep @:native("KorvanelPeerFib") class FibEntry extends starling.display.Sprite {
  public function new() {
    super();
  }

  public function onAddedToStage():Void {
    Out.line(Workloads.fib());
  }
}

@:keep @:native("KorvanelPeerCalls") class CallsEntry extends starling.display.Sprite {
  public function new() {
    super();
  }

  public function onAddedToStage():Void {
    Out.line(Workloads.calls());
  }
}

@:keep @:native("KorvanelPeerFields") class FieldsEntry extends starling.display.Sprite {
  public function new() {
    super();
  }

  public function onAddedToStage():Void {
    Out.line(Workloads.fields());
  }
}

@:keep @:native("KorvanelPeerArrays") class ArraysEntry extends starling.display.Sprite {
  public function new() {
    super();
  }

  public function onAddedToStage():Void {
    Out.line(Workloads.arrays());
  }
}

@:keep @:native("KorvanelPeerStrings") class StringsEntry extends starling.display.Sprite {
  public function new() {
    super();
  }

  public function onAddedToStage():Void {
    Out.line(Workloads.strings());
  }
}
