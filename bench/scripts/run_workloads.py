#!/usr/bin/env python3
"""Whole-program comparison: every workload here is three programs doing the same work (<name>.sov for the
engine, <name>.tcl for tclsh, <name>.lua for lua5.4), each given the size factor as its one argument and
printing its result. The engine's script is the project of an installer made by the builder (the way the
engine runs a script without a user interface). Each program runs several times at each size, every
program at every size in turn; the outputs must be equal, the median wall time is reported with the ratios
and the growth from 1x. With
--before-engine and --before-builder, an earlier build of the engine runs in turn beside the others, so that
a change is measured against the code it replaces under the same load."""
import argparse
import os
import statistics
import subprocess
import sys
import resource
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))



def balanced_orders(count):
    """Orders of count programs in which each program comes right after every other one equally often
    (rows of a balanced Latin square: 0, 1, n-1, 2, n-2, ... shifted by each row; an odd count also needs
    every row reversed)."""
    first, low, high = [0], 1, count - 1
    while len(first) < count:
        first.append(low)
        low += 1
        if len(first) < count:
            first.append(high)
            high -= 1
    rows = [[(row + place) % count for place in first] for row in range(count)]
    if count % 2 == 1:
        rows += [list(reversed(row)) for row in rows]
    return rows

def run(argv, timeout, clock):
    """(seconds, stdout, peak) of one run; seconds is None when it failed or ran past the timeout. The seconds
    are wall time, or with the cpu clock the processor time the program used (steadier on a loaded machine);
    peak is the most memory the program held at once (its maximum resident set, in KiB)."""
    start = time.perf_counter()
    with tempfile.TemporaryFile() as errors:
        child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=errors)
        # The child is reaped here, by wait4, so that its own resource use comes back with it.
        late = []
        timer = threading.Timer(timeout, lambda: (late.append(True), child.kill()))
        timer.start()
        try:
            output = child.stdout.read()
            child.stdout.close()
            _pid, status, usage = os.wait4(child.pid, 0)
        finally:
            timer.cancel()
        child.returncode = os.waitstatus_to_exitcode(status)
        elapsed = time.perf_counter() - start if clock == "wall" else usage.ru_utime + usage.ru_stime
        if late:
            return None, "timed out", None
        if child.returncode != 0:
            errors.seek(0)
            return None, "exit %d: %s" % (child.returncode, errors.read().decode(errors="replace")[:300]), None
    return elapsed, output.decode(errors="replace").rstrip(), usage.ru_maxrss


# A child's peak counts this runner's own pages from before the child's exec (Linux records the peak of the
# address space an exec leaves), so a peak at this floor says only that the program held no more than it.
FLOOR_MIB = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0


def above_floor(peak):
    return peak is not None and peak > FLOOR_MIB * 1.05


def mib(peak):
    if peak is None:
        return "none"
    return "%.1f MiB" % peak if above_floor(peak) else "<= %.1f MiB (the runner's floor)" % peak


def peak_ratio(a, b):
    return ratio(a, b) if above_floor(a) and above_floor(b) else "-"


def fmt(seconds):
    return "timeout" if seconds is None else "%.4fs" % seconds


def ratio(a, b):
    return "-" if a is None or b is None or b == 0 else "%.2f" % (a / b)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True, help="the quorvane program")
    parser.add_argument("--builder", required=True, help="quorvane-build-installer")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="1,4,16")
    parser.add_argument("--timeout", type=float, default=120.0, help="seconds a single run may take")
    parser.add_argument("--tcl", default="tclsh")
    parser.add_argument("--lua", default="lua5.4")
    parser.add_argument("--clock", choices=["wall", "cpu"], default="wall",
                        help="wall time, or the processor time of the program (user and system)")
    parser.add_argument("--before-engine", help="an earlier quorvane program, run beside the others")
    parser.add_argument("--before-builder", help="the installer builder of that earlier program")
    parser.add_argument("names", nargs="*", help="workloads to run (default: all)")
    args = parser.parse_args()
    if (args.before_engine is None) != (args.before_builder is None):
        parser.error("--before-engine and --before-builder go together")

    names = args.names or sorted(f[:-4] for f in os.listdir(HERE) if f.endswith(".sov"))
    sizes = [int(s) for s in args.sizes.split(",")]
    failed = False
    summary = []
    with tempfile.TemporaryDirectory(prefix="quorvane_workloads_") as scratch:
        for name in names:
            installer = os.path.join(scratch, name)
            built = subprocess.run([args.builder, "--engine", args.engine, "--project",
                                    os.path.join(HERE, name + ".sov"), "--output", installer],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if built.returncode != 0:
                print("%s: the installer could not be built: %s" % (name, built.stdout.decode()[:300]))
                failed = True
                continue
            programs = {"ours": [installer, "-ui"]}
            if args.before_engine is not None:
                before = installer + "_before"
                built = subprocess.run([args.before_builder, "--engine", args.before_engine, "--project",
                                        os.path.join(HERE, name + ".sov"), "--output", before],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                if built.returncode != 0:
                    print("%s: the earlier installer could not be built: %s" % (name, built.stdout.decode()[:300]))
                    failed = True
                    continue
                programs["before"] = [before, "-ui"]
            programs["tcl"] = [args.tcl, os.path.join(HERE, name + ".tcl")]
            programs["lua"] = [args.lua, os.path.join(HERE, name + ".lua")]
            # Every size and every program in turn, so that a change in the machine's load over the minutes
            # of a workload falls on the growth from 1x as it falls on the ratios to the peers, instead of
            # on one size alone. A program that runs right after a large run of another comes out slower,
            # so the orders are balanced: over a cycle of them each run follows every other one equally
            # often.
            runs = [(key, size) for size in sizes for key in programs]
            cycle = balanced_orders(len(runs))
            times = {run_key: [] for run_key in runs}
            peaks = {run_key: [] for run_key in runs}
            outputs = {}
            for run_index in range(args.runs):
                for position in cycle[run_index % len(cycle)]:
                    run_key = runs[position]
                    key, size = run_key
                    if times[run_key] and times[run_key][-1] is None:
                        continue
                    seconds, output, peak = run(programs[key] + [str(size)], args.timeout, args.clock)
                    times[run_key].append(seconds)
                    if peak is not None:
                        peaks[run_key].append(peak)
                    outputs[run_key] = output if seconds is not None else "<%s>" % output
            medians = {}
            for size in sizes:
                result = {}
                for key in programs:
                    good = [t for t in times[(key, size)] if t is not None]
                    result[key] = statistics.median(good) if len(good) == len(times[(key, size)]) else None
                medians[size] = result
                # A program that failed or ran out of time has no output to compare; a failure of ours fails
                # the run, a peer's timeout does not.
                finished = [outputs[(key, size)] for key in programs if result[key] is not None]
                same = len(set(finished)) <= 1
                late = [key for key in programs if result[key] is None]
                label = "%s %dx" % (name, size)
                earlier = "" if "before" not in result else "; before %s, ratio %s, %s; ours/before %s" % (
                    fmt(result["before"]), ratio(result["before"], result["tcl"]),
                    ratio(result["before"], result["lua"]), ratio(result["ours"], result["before"]))
                print("%s: ours %s, tcl %s, lua %s, ratio %s, %s%s%s" % (
                    label, fmt(result["ours"]), fmt(result["tcl"]), fmt(result["lua"]),
                    ratio(result["ours"], result["tcl"]), ratio(result["ours"], result["lua"]), earlier,
                    ("" if not late else "  (no result: %s)" % ", ".join(late)) +
                    ("" if same else "  OUTPUTS DIFFER")), flush=True)
                # Peak memory, the median of the runs, in MiB.
                peak = {key: statistics.median(peaks[(key, size)]) / 1024.0 if peaks[(key, size)] else None
                        for key in programs}
                earlier_peak = "" if "before" not in peak else "; before %s, ratio %s, %s; ours/before %s" % (
                    mib(peak["before"]), peak_ratio(peak["before"], peak["tcl"]),
                    peak_ratio(peak["before"], peak["lua"]), peak_ratio(peak["ours"], peak["before"]))
                print("%s memory: ours %s, tcl %s, lua %s, ratio %s, %s%s" % (
                    label, mib(peak["ours"]), mib(peak["tcl"]), mib(peak["lua"]),
                    peak_ratio(peak["ours"], peak["tcl"]), peak_ratio(peak["ours"], peak["lua"]), earlier_peak),
                      flush=True)
                if not same or result["ours"] is None:
                    failed = True
                    for key in programs:
                        print("    %s: %s" % (key, outputs[(key, size)][:200].replace("\n", " | ")))
            base = sizes[0]
            growth = []
            for key in programs:
                parts = ["%dx %s" % (size, ratio(medians[size][key], medians[base][key]))
                         for size in sizes[1:]]
                growth.append("%s %s" % (key, ", ".join(parts)))
            print("%s growth from %dx: %s" % (name, base, "; ".join(growth)), flush=True)
            top = medians[sizes[-1]]
            summary.append((name, top, medians))
    if summary:
        print("\nAt %dx (goal: ratio to tcl <= 0.8, to lua <= 1.3, growth at 16x <= 20):" % sizes[-1])
        for name, top, medians in summary:
            grow = ratio(top["ours"], medians[sizes[0]]["ours"])
            line = "  %-22s X/Y %-6s X/Z %-6s growth %-6s" % (name, ratio(top["ours"], top["tcl"]),
                                                             ratio(top["ours"], top["lua"]), grow)
            if "before" in top:
                line += " before: X/Y %-6s X/Z %-6s growth %s" % (
                    ratio(top["before"], top["tcl"]), ratio(top["before"], top["lua"]),
                    ratio(top["before"], medians[sizes[0]]["before"]))
            print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
