#!/usr/bin/env python3
"""Two builds of the program (one with the x87 hardware type, one with the
software type, on another machine under an emulator) give byte for byte the
same results, messages and exit status for a batch of random designs in every
output format. Usage: same_output_test.py REFERENCE OTHER [designs]"""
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


with tempfile.TemporaryDirectory() as work:
    designs = work + "/designs.csv"
    with open(designs, "w") as f:
        f.write("name,units,VB,F1,D\n")
        for i in range(count):
            f.write("BOX %d,%s,%s,%s,%s\n" % (i, rng.choice(["metric", "imperial"]),
                                             number(), number(), number()))
    failures = []
    for args in (["--format", "text"], ["--format", "csv"], ["--format", "json"], ["--report", "-"]):
        results = [subprocess.run([program, "--batch", designs] + args, capture_output=True,
                                  timeout=600) for program in (reference, other)]
        ours, theirs = results
        if (ours.returncode, ours.stdout, ours.stderr) != (theirs.returncode, theirs.stdout, theirs.stderr):
            lines = zip(ours.stdout.splitlines() + ours.stderr.splitlines(),
                        theirs.stdout.splitlines() + theirs.stderr.splitlines())
            first = next(((a, b) for a, b in lines if a != b), None)
            failures.append("%s: status %d and %d, first different line %r" %
                            (" ".join(args), ours.returncode, theirs.returncode, first))
        elif not ours.stdout:
            failures.append("%s: no output at all" % " ".join(args))
if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("%d designs give the same bytes from both programs in 4 outputs" % count)
