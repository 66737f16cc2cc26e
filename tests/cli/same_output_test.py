#!/usr/bin/env python3
"""Two builds of the program (one with the x87 hardware type, one with the
software type, on another machine under an emulator) give byte for byte the
same results, messages and exit status for a batch of random designs in every
output format, and so do designs with a driver (batch columns) with their
summary and their response at every frequency of the grid.
Usage: same_output_test.py REFERENCE OTHER [designs]"""
import math
import os
import random
import subprocess
import sys
import tempfile

reference, other = sys.argv[1], sys.argv[2]
count = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
rng = random.Random(20261222)


def number():
    """A value as a user might type it, over the whole single range and beyond."""
    kind = rng.randrange(10)
    sign = rng.choice(["", "", "-"])
    if kind == 0:
        return sign + rng.choice(["0", "0.0", "1E-50", "3.4028235E38", "3.4028236E38", "1.401298E-45"])
    if kind == 1:
        return "&H%X" % rng.randrange(0x10000)
    if kind in (2, 3):  # everyday sizes, many digits
        return sign + "%.*f" % (rng.randrange(8), rng.uniform(0.01, 500))
    if kind in (4, 5):  # any magnitude, up to 18 significant digits
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randrange(1, 19)))
        point = rng.randrange(len(digits) + 1)
        mantissa = digits[:point] + "." + digits[point:]
        return sign + mantissa + rng.choice("EeDd") + str(rng.randrange(-60, 45))
    if kind == 6:  # whole numbers around 2^24 and 10^16
        return sign + str(rng.choice([1 << 24, 10**16, 2**53, 10**7]) + rng.randrange(-3, 4))
    return sign + repr(rng.uniform(0.001, 1000) * 10.0 ** rng.randrange(-12, 13))


def plausible(low, high, unit=""):
    """A driver's or a box's value as a datasheet gives it, some with many digits."""
    value = rng.uniform(low, high)
    return ("%.*f" % (rng.choice([0, 1, 2, 3, 7, 12]), value)) + unit


def driver_row(i):
    """A design with a driver: mostly sizes a builder meets, now and then any number."""
    units = rng.choice(["metric", "imperial"])
    if rng.randrange(8) == 0:
        VB, F1, D = number(), number(), number()
    else:  # a port wide enough for a positive length: D > 4 FV^2 V1 / (C pi), a few times over
        VB, F1 = (plausible(10, 300), plausible(20, 80)) if units == "metric" else \
                 (plausible(0.3, 10), plausible(20, 80))
        C = 29290 if units == "metric" else 2628
        lowest = 4 * (float(F1) / 1.126) ** 2 * float(VB) / 1.5 / (C * math.pi)
        D = "%.3f" % (lowest * rng.uniform(1.1, 4))
    qes = rng.uniform(0.2, 1.2)
    qms = rng.uniform(1.5, 15)
    qs = ["%.*f" % (rng.choice([2, 3, 9]), qes), "%.*f" % (rng.choice([1, 2, 9]), qms), ""]  # qes, qms, qts
    if rng.randrange(3) == 0:  # Qts with one of the others
        qs[2] = "%.4f" % (1 / (1 / qes + 1 / qms))
        qs[rng.randrange(2)] = ""
    vas = rng.choice([plausible(5, 400), plausible(5, 400, "L"), plausible(0.2, 14, "ft3")])
    sd = rng.choice([plausible(30, 1200), plausible(5, 180, "in2")])
    xmax = rng.choice(["", plausible(1, 25), plausible(0.04, 1, "in")])
    le = rng.choice(["", plausible(0.05, 3), plausible(50, 3000, "uH")])
    fs = plausible(15, 90) if rng.randrange(40) else rng.choice(["0", "-30", "x", number()])
    return ",".join(["DRIVER %d" % i, units, VB, F1, D, fs] + qs +
                    [vas, plausible(2, 16), le, sd, xmax])


with tempfile.TemporaryDirectory() as work:
    designs = work + "/designs.csv"
    with open(designs, "w") as f:
        f.write("name,units,VB,F1,D\n")
        for i in range(count):
            f.write("BOX %d,%s,%s,%s,%s\n" % (i, rng.choice(["metric", "imperial"]),
                                             number(), number(), number()))
    drivers = work + "/drivers.csv"
    with open(drivers, "w") as f:
        f.write("name,units,VB,F1,D,fs,qes,qms,qts,vas,re,le,sd,xmax\n")
        for i in range(max(count // 5, 1)):
            f.write(driver_row(i) + "\n")
    failures = []
    runs = [[designs, "--format", "text"], [designs, "--format", "csv"], [designs, "--format", "json"],
            [designs, "--report", "-"],
            # the summary in every form; the response at the default grid and a finer one
            [drivers, "--format", "text"], [drivers, "--format", "csv", "--voltage", "7.75"],
            [drivers, "--format", "json", "--response"],
            [drivers, "--format", "csv", "--response", "--freq", "12.5:700", "--per-octave", "37",
             "--power", "40", "--ql", "inf", "--qp", "30"],
            # a high-pass, fill and a rated power (MAXSPL, LIMIT, VMAX_P); the free box, one K for all
            [drivers, "--format", "json", "--response", "--per-octave", "5", "--highpass", "22:3", "--qa", "4",
             "--pe", "60", "--voltage", "20"],
            [drivers, "--format", "csv", "--share", "0.8", "--tune", "35,25,60", "--end-correction", "mixed"]]
    # The search for the box that suits a driver: the design's box and the
    # free one, in every form and with its chart.
    woofer = ["--fs", "38", "--qts", "0.38", "--qes", "0.45", "--vas", "95", "--re", "5.6", "--le", "0.9",
              "--sd", "214", "--xmax", "6"]
    pro = ["--fs", "40", "--qts", "0.2", "--qes", "0.21", "--vas", "180", "--re", "5.4", "--le", "1.2",
           "--sd", "855", "--xmax", "5"]
    chart = work + "/align-%d.svg"
    searches = [woofer + ["--align", "--format", "json"], woofer + ["--align=free", "--format", "csv"],
                pro + ["--align=free", "--format", "json", "--power", "10", "--freq", "20:400"],
                woofer + ["--align=free", "--format", "text", "--highpass", "20:4", "--qa", "5"],
                pro + ["--align", "--format", "table", "--imperial", "--ripple", "2"],
                woofer + ["--align", "--vb", "5:8", "--voltage", "20"]]
    charts = []
    for n, program in enumerate((reference, other)):
        subprocess.run([program] + woofer + ["--align=free", "--plot=" + chart % n], capture_output=True, timeout=600)
        charts.append(open(chart % n, "rb").read() if os.path.exists(chart % n) else None)
    if charts[0] is None or charts[0] != charts[1]:
        failures.append("--align=free --plot: the charts differ or are missing")
    for args in [["--batch"] + r for r in runs] + searches:
        results = [subprocess.run([program] + args, capture_output=True,
                                  timeout=600) for program in (reference, other)]
        ours, theirs = results
        if (ours.returncode, ours.stdout, ours.stderr) != (theirs.returncode, theirs.stdout, theirs.stderr):
            lines = zip(ours.stdout.splitlines() + ours.stderr.splitlines(),
                        theirs.stdout.splitlines() + theirs.stderr.splitlines())
            first = next(((a, b) for a, b in lines if a != b), None)
            failures.append("%s: status %d and %d, first different line %r" %
                            (" ".join(args), ours.returncode, theirs.returncode, first))
        elif not (ours.stdout or (args is searches[-1] and ours.stderr)):  # the last search finds nothing
            failures.append("%s: no output at all" % " ".join(args))
if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("%d designs (%d with a driver) and %d searches give the same bytes from both programs in %d outputs"
      % (count, max(count // 5, 1), len(searches), len(runs) + len(searches) + 1))
