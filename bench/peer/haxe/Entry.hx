// The movie's main class: it only names the entry classes so that the compiler includes them.
class Entry {
  public static function main():Void {
    #if js
    var name:String = js.Syntax.code("process.argv[2]");
    Out.line(switch (name) {
      case "count": Workloads.count();
      case "fib": Workloads.fib();
      case "calls": Workloads.calls();
      case "fields": Workloads.fields();
      case "arrays": Workloads.arrays();
      case "strings": Workloads.strings();
      default: "unknown workload " + name;
    });
    #end
  }
}
