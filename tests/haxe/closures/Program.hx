// Closures and recursion: counters that capture locals, method closures bound to their object,
// functions kept in arrays and passed around, closures made in loops (each iteration's variables
// are their own; a variable declared outside the loop is shared), direct and mutual recursion.
// Bool values are printed through yes() since Haxe turns Bool-to-String into a runtime call.
class Account {
  var balance:Int;
  var owner:String;

  public function new(owner:String, balance:Int) {
    this.owner = owner;
    this.balance = balance;
  }

  public function deposit(n:Int):Int {
    balance += n;
    return balance;
  }

  public function report():String {
    return owner + ":" + balance;
  }
}

class Program {
  public static function main():Void {
    run(3, 10);
  }

  static function makeCounter(start:Int, step:Int):Void->Int {
    var n = start;
    return function() {
      n += step;
      return n;
    };
  }

  static function compose(f:Int->Int, g:Int->Int):Int->Int {
    return function(x) return g(f(x));
  }

  static function apply(fs:Array<Int->Int>, x:Int):String {
    var out = "";
    for (f in fs) out += f(x) + " ";
    return out;
  }

  static function yes(b:Bool):String {
    return b ? "true" : "false";
  }

  static function fib(n:Int):Int {
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
  }

  static function isEven(n:Int):Bool {
    return n == 0 ? true : isOdd(n - 1);
  }

  static function isOdd(n:Int):Bool {
    return n == 0 ? false : isEven(n - 1);
  }

  static function hanoi(n:Int, from:String, to:String, via:String, moves:Array<String>):Void {
    if (n == 0) return;
    hanoi(n - 1, from, via, to, moves);
    moves.push(from + to);
    hanoi(n - 1, via, to, from, moves);
  }

  static function run(k:Int, m:Int):Void {
    var a = makeCounter(0, 1);
    var b = makeCounter(m, k);
    a();
    a();
    b();
    Out.line("counters " + a() + " " + b() + " " + a());

    var add = function(x:Int) return x + k;
    var times = function(x:Int) return x * m;
    Out.line("compose " + compose(add, times)(2) + " " + compose(times, add)(2));
    Out.line("apply " + apply([add, times, compose(add, add), function(x) return x - 1], k));

    var acct = new Account("ann", m);
    var dep = acct.deposit;
    dep(k);
    dep(k * 2);
    Out.line("bound " + acct.report());

    var adders = [];
    for (i in 0...k) {
      var j = i * m;
      adders.push(function(x:Int) return x + j);
    }
    Out.line("loop " + apply(adders, 1));

    var byIndex = [];
    for (i in 0...k + 1) byIndex.push(function(x:Int) return x * 10 + i);
    var shared = 0;
    var sharers = [];
    var w = 0;
    while (w < k) {
      var own = w;
      sharers.push(function(x:Int) return x + shared * 100 + own);
      shared++;
      w++;
    }
    shared = m;
    Out.line("captured " + apply(byIndex, 0) + "| " + apply(sharers, 0));

    // Two levels: each inner closure sees its outer closure's locals and the loop's variables.
    var levels = [];
    for (i in 0...k) {
      var outer = i * 10;
      levels.push(function(j:Int) {
        var inner = j + outer;
        return function(x:Int) return inner + x + i;
      });
    }
    var twice = [];
    for (g in levels) twice.push(g(m)(100));
    Out.line("levels " + twice.join(","));

    Out.line("fib " + fib(m) + " " + fib(k + 12));
    Out.line("even " + yes(isEven(m)) + " " + yes(isOdd(m)) + " " + yes(isEven(k)));
    var moves = [];
    hanoi(k, "A", "C", "B", moves);
    Out.line("hanoi " + moves.length + " " + moves.join(","));
  }
}
