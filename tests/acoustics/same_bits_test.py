#!/usr/bin/env python3
"""The response of a few hundred seeded designs, every number in hexadecimal,
from this build's response_tool and from the x86-64 hardware build's: they
must be the same bytes (no libm, no fused multiply-add, no other rounding).
So must the figures of a few hundred seeded free, vented and sealed boxes
and the search's boxes.

    same_bits_test.py REFERENCE_TOOL THIS_TOOL [DESIGNS]
"""
import subprocess
import sys


def main():
    reference, tool = sys.argv[1], sys.argv[2]
    count = sys.argv[3] if len(sys.argv) > 3 else "300"
    failures = 0
    for flag in ("--random", "--random-boxes"):
        want = subprocess.run([reference, flag, count], capture_output=True, check=True).stdout
        got = subprocess.run([tool, flag, count], capture_output=True, check=True).stdout
        failures += compare(flag, got, want)
    return 1 if failures else 0


def compare(flag, got, want):
    if got == want:
        print("%s: same bits: %d lines" % (flag, want.count(b"\n")))
        return 0
    print(flag + ":")
    for n, (a, b) in enumerate(zip(got.splitlines(), want.splitlines())):
        if a != b:
            print("line %d differs:\n  this build: %s\n  reference:  %s" % (n + 1, a.decode(), b.decode()))
            break
    else:
        print("lengths differ: %d and %d bytes" % (len(got), len(want)))
    return 1


if __name__ == "__main__":
    sys.exit(main())
