#!/usr/bin/env python3
"""The response's speed against its yardstick, in one run: CPU time of
`PROGRAM --batch drivers.csv --response --format csv` for the 10,000-driver
batch (bench/driver_batch.py) against bench/response_eval.c, a plain C
program that only evaluates the same circuit for the same batch, all that
the program's answer is made of (the rows and each row's highest drive,
the figures' scan and refinements), the two in turn so that a drift of the
machine's speed touches both (target: the CSV at most 2 times the
evaluation). Beside it, for the record, the CSV against the same C program
evaluating the rows alone (`--rows-only`, the yardstick of the time when
the answer was its rows: no target). With --baseline OLD_PROGRAM, also
each format (text, CSV, JSON) against that build of the program (target:
at most 1, as fast as it or faster).

Run by hand: bench/response_vs_c.py PROGRAM EVALUATOR [--baseline OLD] [--runs N]
(`make bench` builds the evaluator and runs this.)"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("program")
parser.add_argument("evaluator")
parser.add_argument("--baseline")
parser.add_argument("--runs", type=int, default=5)
parser.add_argument("--drivers", type=int, default=10000)
args = parser.parse_args()


def cpu_seconds(command):
    """The user + system CPU time of one run, its output thrown away."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null, stderr=null)
        _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed (status %d)" % (" ".join(command), os.waitstatus_to_exitcode(status)))
    return usage.ru_utime + usage.ru_stime


def paired(a, *others):
    """Medians of a and of each other command run in turn (after one warm-up
    each), and of a / other run by run, for each other."""
    for command in (a,) + others:
        cpu_seconds(command)
    times = [[] for _ in range(1 + len(others))]
    ratios = [[] for _ in others]
    for _ in range(args.runs):
        ta = cpu_seconds(a)
        times[0].append(ta)
        for k, command in enumerate(others):
            tb = cpu_seconds(command)
            times[k + 1].append(tb)
            ratios[k].append(ta / tb)
    return [statistics.median(t) for t in times] + [statistics.median(r) for r in ratios]


with tempfile.TemporaryDirectory() as work:
    batch = os.path.join(work, "drivers.csv")
    with open(batch, "w") as out:
        subprocess.run([sys.executable, os.path.join(here, "driver_batch.py"), str(args.drivers)],
                       stdout=out, check=True)
    response = ["--batch", batch, "--response", "--format"]
    print("%d designs with a driver, --response, CPU seconds (medians of %d runs)" % (args.drivers, args.runs))
    program, evaluator, rows, ratio, rows_ratio = paired(
        [args.program] + response + ["csv"], [args.evaluator, batch], [args.evaluator, "--rows-only", batch])
    print("%-34s %8.3f" % ("CSV", program))
    print("%-34s %8.3f" % ("the C evaluation alone", evaluator))
    print("%-34s %8.3f" % ("the C evaluation of the rows alone", rows))
    print("%-34s %8.2f%s" % ("CSV / evaluation (target <= 2)", ratio, "  OVER TARGET" if ratio > 2 else ""))
    print("%-34s %8.2f" % ("CSV / the rows alone (no target)", rows_ratio))
    if args.baseline:
        for format in ("text", "csv", "json"):
            new, old, ratio = paired([args.program] + response + [format], [args.baseline] + response + [format])
            print("%-34s %8.3f against %.3f: %.2f%s" % (format + " / baseline (target <= 1)", new, old, ratio,
                                                        "  OVER TARGET" if ratio > 1 else ""))
