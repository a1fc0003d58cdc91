package com.quillanstudio;

// Declarations of the game's Steam extension class, which the player supplies inert.
extern class ANESteam {
  public function new();
  public function init():Bool;
  public var isReady(default, never):Bool;
  public function setAchievement(name:String):Bool;
}
