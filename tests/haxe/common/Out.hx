// Prints one line: through the player's global trace in the compiled movie; through the console
// when the same source runs under node or Haxe's interpreter to produce the expected lines.
class Out {
  public static function line(s:String):Void {
    #if flash
    untyped __global__["trace"](s);
    #elseif js
    js.Syntax.code("console.log({0})", s);
    #else
    Sys.println(s);
    #end
  }
}
