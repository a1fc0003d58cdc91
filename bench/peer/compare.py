#!/usr/bin/env python3
"""Runs the six peer workloads in korvanel's interpreter (abc-run on the compiled movie), in Lua 5.4
and, where node is present, in JavaScript under node --jitless; checks that every runtime prints the
same result line and prints a table of seconds (best of --runs) with the ratios ours/Lua and
ours/node and their geometric means.

  bench/peer/compare.py --build build-rel
  bench/peer/compare.py --build build-rel --ours "qemu-arm build-armhf/tests/tools/abc_run/abc-run" \
      --lua "qemu-arm /path/to/armhf/lua5.4" --no-node

Each measurement is the processor time (user + system) of one process, start-up included, which a
busy machine disturbs less than wall time; the workloads are sized to run for a large fraction of a
second in Lua, so start-up stays a few percent at most.
"""
import argparse
import math
import os
import resource
import shlex
import shutil
import subprocess
import sys

WORKLOADS = [
    # (name, entry class in the movie, what it measures)
    ("count", "KorvanelPeerCount", "counting loop, Float sum"),
    ("fib", "KorvanelPeerFib", "recursive fib"),
    ("calls", "KorvanelPeerCalls", "method calls on an instance"),
    ("fields", "KorvanelPeerFields", "field reads and writes"),
    ("arrays", "KorvanelPeerArrays", "array push and index"),
    ("strings", "KorvanelPeerStrings", "string building"),
]

HERE = os.path.dirname(os.path.abspath(__file__))


def run_once(command):
    """Runs the command; returns its processor time (user + system) in seconds and its last line."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(command), done.returncode, done.stderr.strip()))
    lines = done.stdout.strip().splitlines()
    return seconds, (lines[-1] if lines else "")


def best_of(command, runs):
    best, output = None, None
    for _ in range(runs):
        seconds, line = run_once(command)
        if output is not None and line != output:
            raise RuntimeError("%s printed different results: %r and %r" % (" ".join(command), output, line))
        output = line
        best = seconds if best is None else min(best, seconds)
    return best, output


def geomean(values):
    values = [v for v in values if v is not None]
    return math.exp(sum(math.log(v) for v in values) / len(values)) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build-rel", help="build directory with abc-run and bench/peer")
    parser.add_argument("--ours", help="command running abc-run (default: BUILD/tests/tools/abc_run/abc-run)")
    parser.add_argument("--movie", help="compiled movie (default: BUILD/bench/peer/peer.swf)")
    parser.add_argument("--js", help="compiled JavaScript (default: BUILD/bench/peer/peer.js)")
    parser.add_argument("--lua", default="lua5.4", help="command running Lua 5.4")
    parser.add_argument("--node", default="node", help="command running node (--jitless is added)")
    parser.add_argument("--no-node", action="store_true", help="leave node out")
    parser.add_argument("--runs", type=int, default=3, help="runs per measurement; the best counts")
    parser.add_argument("workloads", nargs="*", help="names of the workloads to run (default: all)")
    args = parser.parse_args()

    ours = shlex.split(args.ours) if args.ours else [os.path.join(args.build, "tests/tools/abc_run/abc-run")]
    movie = args.movie or os.path.join(args.build, "bench/peer/peer.swf")
    js = args.js or os.path.join(args.build, "bench/peer/peer.js")
    lua = shlex.split(args.lua)
    node = None
    if not args.no_node:
        node_command = shlex.split(args.node)
        if shutil.which(node_command[0]):
            node = node_command + ["--jitless", "--no-expose-wasm", js]
        else:
            print("node not found: the JavaScript peer is left out", file=sys.stderr)
    for path in [movie] + ([js] if node else []):
        if not os.path.exists(path):
            sys.exit("missing %s: build the peer_bench target first" % path)

    chosen = [w for w in WORKLOADS if not args.workloads or w[0] in args.workloads]
    rows = []
    mismatch = False
    for name, entry, what in chosen:
        ours_s, ours_out = best_of(ours + [movie, entry], args.runs)
        lua_s, lua_out = best_of(lua + [os.path.join(HERE, "lua", "workloads.lua"), name], args.runs)
        node_s, node_out = best_of(node + [name], args.runs) if node else (None, None)
        outputs = {ours_out, lua_out} | ({node_out} if node else set())
        if len(outputs) != 1:
            mismatch = True
            print("%s: results differ: ours %r, lua %r, node %r" % (name, ours_out, lua_out, node_out),
                  file=sys.stderr)
        rows.append((name, what, ours_s, lua_s, node_s))

    print("%-8s %-30s %8s %8s %8s %9s %9s" % ("workload", "", "ours s", "lua s", "node s", "ours/lua", "ours/node"))
    for name, what, ours_s, lua_s, node_s in rows:
        node_text = "%8.3f" % node_s if node_s else "%8s" % "-"
        ratio_node = "%9.2f" % (ours_s / node_s) if node_s else "%9s" % "-"
        print("%-8s %-30s %8.3f %8.3f %s %9.2f %s" % (name, what, ours_s, lua_s, node_text, ours_s / lua_s,
                                                       ratio_node))
    lua_mean = geomean([r[2] / r[3] for r in rows])
    node_mean = geomean([r[2] / r[4] for r in rows if r[4]])
    print("%-8s %-30s %8s %8s %8s %9.2f %s" % ("geomean", "", "", "", "", lua_mean,
                                                "%9.2f" % node_mean if node_mean else "%9s" % "-"))
    if mismatch:
        sys.exit("the runtimes printed different results")


if __name__ == "__main__":
    main()
