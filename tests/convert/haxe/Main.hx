// A movie from a real compiler for the SWF reader's tests: its DoABC2 tag, one PNG embedded as
// DefineBitsJPEG2 and named by SymbolClass. Compiled with the working directory at the fixtures.
@:bitmap("png/rgba8.png") class Logo extends flash.display.BitmapData {}

class Main {
  static function main() {
    var logo = Logo;
  }
}
