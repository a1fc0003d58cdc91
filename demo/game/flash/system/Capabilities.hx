package flash.system;

extern class Capabilities {
  public static var os(default, never):String;
  public static var playerType(default, never):String;
  public static var screenResolutionX(default, never):Float;
}
