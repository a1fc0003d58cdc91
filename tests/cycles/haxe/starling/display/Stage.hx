package starling.display;

extern class Stage extends DisplayObjectContainer {}
