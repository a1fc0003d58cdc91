// Arrays: push, pop, shift, unshift, splice, slice, concat, indexOf, reverse, sort with a
// comparator, join, nested arrays, and a small sieve and grid built at run time.
class Program {
  public static function main():Void {
    run(6, 20);
  }

  static function show(a:Array<Int>):String {
    return "[" + a.join(",") + "]";
  }

  static function sieve(limit:Int):Array<Int> {
    var composite = [];
    for (i in 0...limit + 1) composite.push(false);
    var primes = [];
    for (i in 2...limit + 1) {
      if (composite[i]) continue;
      primes.push(i);
      var j = i * i;
      while (j <= limit) {
        composite[j] = true;
        j += i;
      }
    }
    return primes;
  }

  static function run(n:Int, limit:Int):Void {
    var a = [];
    for (i in 0...n) a.push((i * 7) % n + i);
    Out.line("built " + show(a) + " length " + a.length);
    var last = a.pop();
    var first = a.shift();
    a.unshift(first * 10);
    Out.line("pop " + last + " shift " + first + " now " + show(a));
    var removed = a.splice(1, 2);
    Out.line("splice " + show(removed) + " left " + show(a));
    var b = a.concat([n, n + 1]);
    Out.line("concat " + show(b) + " slice " + show(b.slice(1, 3)) + " " + show(b.slice(-2)));
    Out.line("indexOf " + b.indexOf(n) + " " + b.indexOf(-5));
    b.reverse();
    Out.line("reverse " + show(b));
    b.sort(function(x, y) return x - y);
    Out.line("sorted " + show(b));
    b.sort(function(x, y) return y - x);
    Out.line("descending " + show(b));
    var words = ["pear", "fig", "apple", "kiwi"];
    words.sort(function(x, y) return x < y ? -1 : (x > y ? 1 : 0));
    Out.line("words " + words.join(" "));

    var grid = [];
    for (r in 0...3) {
      var row = [];
      for (c in 0...n) row.push(r * c);
      grid.push(row);
    }
    var sum = 0;
    for (row in grid) for (v in row) sum += v;
    Out.line("grid " + grid.length + "x" + grid[0].length + " sum " + sum + " corner " + grid[2][n - 1]);

    var primes = sieve(limit);
    Out.line("primes " + show(primes) + " count " + primes.length);
    var evens = primes.filter(function(p) return p % 2 == 0);
    var squares = primes.map(function(p) return p * p);
    Out.line("filter " + show(evens) + " map " + squares.slice(0, 4).join(" "));
  }
}
