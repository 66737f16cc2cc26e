#!/usr/bin/env python3
"""The acoustics room (through response_tool) against the independent model
of reference_model.py, for a table of drivers and boxes: every row and the
summary within 0.01 dB, 0.1 degree and 0.1 %.

    reference_test.py RESPONSE_TOOL
"""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_model  # noqa: E402


def design(VB, F1, D, c, k=1.0, area=None):
    """The program's box in SI: V1 = VB / 1.5, V2 = VB / 3, FV = F1 / 1.126,
    LVD = A C / (FV^2 V1) - K D with the vent constant C = c^2 / (4 pi^2)."""
    A = area if area is not None else 3.1416 * D * D / 4
    V1 = VB / 1.5
    FV = F1 / 1.126
    LVD = A * c * c / (4 * math.pi ** 2 * FV ** 2 * V1) - k * D
    return {"v1": V1, "v2": VB / 3, "a": A, "lvd": LVD, "d": D, "k": k, "f1": F1, "c": c}


WOOFER = {"fs": 30, "qes": 0.4, "qms": 4, "vas": 0.06, "re": 6, "le": 0.5e-3, "sd": 0.022,
          "xmax": 0.006}
CASES = [
    ("a 60 L box at 40 Hz, metric constant", {**WOOFER, **design(0.06, 40, 0.05, 340.047)}),
    ("Qts with Qms, 25 degrees, no losses",
     {**WOOFER, "qes": None, "qts": 0.38, **design(0.0566, 30, 0.0762, 340.09),
      "c": None, "T": 25, "ql": "inf", "qp": "inf"}),
    ("a small driver at 20 V, a slot, mixed ends, 48 per octave",
     {"fs": 55, "qes": 0.55, "qms": 7, "vas": 0.012, "re": 3.4, "le": 0.2e-3, "sd": 0.0085,
      "xmax": 0.004, **design(0.015, 55, 2 * math.sqrt(0.0008 / 3.1416), 343.0, k=0.732,
                              area=0.0008),
      "ql": 5, "qp": 30, "V": 20, "low": 15, "high": 400, "n": 48}),
    ("no Xmax, no Le, power drive", {**WOOFER, "xmax": None, "le": None,
                                    **design(0.1, 28, 0.1, 340.047), "V": math.sqrt(1 * 6)}),
]

TOLERANCE = {"SPL": ("dB", 0.01), "PHASE": ("deg", 0.1), "ZPHASE": ("deg", 0.1),
             "L0": ("dB", 0.01), "VPPEAK_PORT": ("equal", 0)}


def arguments(case):
    return ["%s=%s" % (k, v) for k, v in case.items() if v is not None]


def parse(text):
    head, _, tail = text.partition("\n\n")
    lines = head.splitlines()
    names = lines[0].split(",")
    rows = [dict(zip(names, map(float, line.split(",")))) for line in lines[1:]]
    summary = {}
    for line in tail.splitlines():
        name, _, value = line.partition(",")
        summary[name] = float(value) if value else None
    return rows, summary


def differs(name, got, want):
    """A description of the difference, or None within the tolerance."""
    if got is None or want is None:
        return None if got is None and want is None else "%s: %r, expected %r" % (name, got, want)
    kind, limit = TOLERANCE.get(name, ("relative", 1e-3))
    if kind == "dB" and abs(got - want) <= limit:
        return None
    if kind == "deg" and abs((got - want + 180) % 360 - 180) <= limit:
        return None
    if kind == "equal" and got == want:
        return None
    # 0.1 %, or a thousandth of a unit for quantities that cross zero (GD)
    if kind == "relative" and abs(got - want) <= max(limit * abs(want), 1e-6):
        return None
    return "%s: %r, expected %r" % (name, got, want)


def main():
    tool = sys.argv[1]
    failures = 0
    for title, case in CASES:
        args = arguments(case)
        run = subprocess.run([tool] + args, capture_output=True, text=True)
        if run.returncode != 0:
            print("FAIL %s: response_tool status %d: %s" % (title, run.returncode, run.stderr))
            failures += 1
            continue
        rows, summary = parse(run.stdout)
        p = {k: float(v) for k, v in (a.split("=") for a in args)}
        e = reference_model.circuit(p)
        V = p.get("V", 2.83)
        frequencies = reference_model.grid(p.get("low", 10.0), p.get("high", 500.0), int(p.get("n", 24)))
        want_rows = reference_model.response(e, frequencies, V)
        want_summary = reference_model.summary(e, want_rows, V)
        problems = []
        if len(rows) != len(want_rows):
            problems.append("%d rows, expected %d" % (len(rows), len(want_rows)))
        for got, want in zip(rows, want_rows):
            for name in reference_model.COLUMNS:
                d = differs(name, got[name], want[name])
                if d:
                    problems.append("at %.4f Hz %s" % (want["F"], d))
        for name in reference_model.SUMMARY:
            d = differs(name, summary.get(name), want_summary[name])
            if d:
                problems.append("summary " + d)
        if problems:
            failures += 1
            print("FAIL %s:\n  %s" % (title, "\n  ".join(problems[:20])))
        else:
            print("ok   %s (%d rows)" % (title, len(rows)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
