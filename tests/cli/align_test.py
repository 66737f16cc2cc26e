#!/usr/bin/env python3
"""--align and --align=free against the built program, for four drivers (the
README's 10-inch, a 6.5-inch, a 12-inch of Qts 0.6, a 15-inch of Qts 0.2):
each gives a box that meets the constraints, in every form; the box printed
is simulated again, as printed, by a model of its own here (seven unknowns,
each port its own mass) and, for the design's box, through --response; the
chart; the usage errors and a search that finds nothing.
Usage: align_test.py PROGRAM"""
import cmath
import csv
import io
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PROGRAM = sys.argv[1]
failures = []

DRIVERS = {
    "10-inch": ["--fs", "38", "--qts", "0.38", "--qes", "0.45", "--vas", "3.35ft3", "--re", "5.6",
                "--le", "0.9mH", "--sd", "214", "--xmax", "6"],
    "6.5-inch": ["--fs", "45", "--qts", "0.36", "--qes", "0.40", "--vas", "18", "--re", "5.8",
                 "--le", "0.5", "--sd", "133", "--xmax", "5"],
    "12-inch": ["--fs", "25", "--qts", "0.6", "--qes", "0.67", "--vas", "150", "--re", "6.2",
                "--le", "1.5", "--sd", "500", "--xmax", "8"],
    "15-inch": ["--fs", "40", "--qts", "0.2", "--qes", "0.21", "--vas", "180", "--re", "5.4",
                "--le", "1.2", "--sd", "855", "--xmax", "5"],
}
# The speed of sound of the metric vent constant, which the search's air has.
C = math.sqrt(29290 * 4 * math.pi ** 2 * 1000) / 100
ENDS = (0.732, 0.85, 0.732)  # the ports' real end corrections


def run(args):
    result = subprocess.run([PROGRAM] + args, capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s %s" % (name, detail))


def si_driver(args):
    """The datasheet of the options, SI."""
    values = dict(zip(args[0::2], args[1::2]))
    vas = values["--vas"]
    vas = float(vas[:-3]) * 0.028316846592 if vas.endswith("ft3") else float(vas) * 1e-3
    le = values["--le"].replace("mH", "")
    qts, qes = float(values["--qts"]), float(values["--qes"])
    return {"fs": float(values["--fs"]), "qes": qes, "qms": 1 / (1 / qts - 1 / qes), "vas": vas,
            "re": float(values["--re"]), "le": float(le) * 1e-3, "sd": float(values["--sd"]) * 1e-4,
            "xmax": float(values["--xmax"]) * 1e-3}


def air():
    T = 273.15 * ((C / 331.3) ** 2 - 1)
    return 101325 / (287.05 * (273.15 + T))


def box_model(d, box, Fr):
    """The printed box's elements: the driver, the chambers, each port's mass
    rho (L + K D) / A with its own end, the losses referred to Fr."""
    rho = air()
    rc2 = rho * C * C
    ws = 2 * math.pi * d["fs"]
    cms = d["vas"] / (rc2 * d["sd"] ** 2)
    mms = 1 / (ws ** 2 * cms)
    VB = box["VB"] * 1e-3
    share = box.get("SHARE", 1.0)
    D = box.get("D", 0) * 1e-2
    A = math.pi * D * D / 4
    ports = {"double": 3, "vented": 1, "sealed": 0}[box["kind"]]
    M = [rho * (box["LVD%d" % (n + 1)] * 1e-2 + ENDS[n] * D) / A if n < ports else None for n in range(3)]
    wr = 2 * math.pi * Fr
    C1, C2 = share * VB / rc2, (1 - share) * VB / rc2
    return {"Re": d["re"], "Le": d["le"], "Sd": d["sd"], "Mms": mms, "Cms": cms, "Rms": ws * mms / d["qms"],
            "Bl": math.sqrt(ws * mms * d["re"] / d["qes"]), "C1": C1, "C2": C2, "G1": wr * C1 / 10,
            "G2": wr * C2 / 10, "M": M, "wr": wr, "A": A, "rho": rho, "ports": ports}


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for k in range(n):
        pivot = max(range(k, n), key=lambda r: abs(m[r][k]))
        m[k], m[pivot] = m[pivot], m[k]
        for r in range(k + 1, n):
            factor = m[r][k] / m[k][k]
            for j in range(k, n + 1):
                m[r][j] -= factor * m[k][j]
    x = [0j] * n
    for k in reversed(range(n)):
        x[k] = (m[k][n] - sum(m[k][j] * x[j] for j in range(k + 1, n))) / m[k][k]
    return x


def level_and_excursion(e, f, V):
    """SPL at 1 m (half space) and the cone's peak excursion (m)."""
    s = 2j * math.pi * f
    Ze = e["Re"] + s * e["Le"]
    Zm = e["Rms"] + s * e["Mms"] + 1 / (s * e["Cms"])
    Zp = [(e["wr"] * M / 100 + s * M) if M else None for M in e["M"]]
    Y1 = e["G1"] + s * e["C1"]
    Y2 = e["G2"] + s * e["C2"]
    Bl, Sd = e["Bl"], e["Sd"]
    big = 1e30  # a port the box has not: no air moves in it
    z = [p if p is not None else big for p in Zp]
    a = [[Ze, Bl, 0, 0, 0, 0, 0],
         [-Bl, Zm, -Sd, 0, 0, 0, 0],
         [0, Sd, Y1, 0, 1, 1, 0],
         [0, 0, 0, Y2 if e["ports"] == 3 else 1, 0, -1, 1],
         [0, 0, 1, 0, -z[0], 0, 0],
         [0, 0, 1, -1, 0, -z[1], 0],
         [0, 0, 0, 1, 0, 0, -z[2]]]
    i, u, p1, p2, U1, U2, U3 = solve([[complex(v) for v in r] for r in a], [complex(V)] + [0j] * 6)
    p = s * e["rho"] * (Sd * u + U1 + U3) / (2 * math.pi)
    return 20 * math.log10(abs(p) / 20e-6), math.sqrt(2) * abs(u / s)


def recheck(name, d, box, Fr, L0, R, up_to, V=2.83):
    """The printed box simulated again: -3 dB at its F3, within +-R of L0
    from its band's entry up to up_to, no dip under -R, the cone within Xmax."""
    e = box_model(d, box, Fr)
    F3 = box["F3"]
    at_f3, _ = level_and_excursion(e, F3, V)
    check(name + " -3 dB at the printed F3", abs(at_f3 - L0 + 3) < 0.1, (at_f3 - L0, F3))
    entered = False
    f = F3 * 1.001
    while f <= up_to:
        level = level_and_excursion(e, f, V)[0] - L0
        entered = entered or level >= -R
        check(name + " above F3 over -3 dB", level > -3.05, (f, level))
        if entered:
            check(name + " within the ripple", -R - 0.1 <= level <= R + 0.1, (f, level))
        f *= 2 ** (1 / 48)
    check(name + " reaches the band", entered)
    f, most = 10.0, 0.0
    while f <= 500:
        most = max(most, level_and_excursion(e, f, V)[1])
        f *= 2 ** (1 / 48)
    check(name + " the cone within Xmax", most <= d["xmax"] * 1.01, (most, d["xmax"]))


for driver, options in DRIVERS.items():
    d = si_driver(options)
    for mode in ("--align", "--align=free"):
        name = "%s %s" % (driver, mode)
        status, out, err = run(options + [mode, "--format", "json"])
        check(name + " status", status == 0, (status, err))
        if status != 0:
            continue
        o = json.loads(out)
        best = o["best"]
        R, up_to = o["ripple"], o["upTo"]
        check(name + " meets", best["MEETS"] is True and best["F3"] is not None, best)
        check(name + " band", best["BAND_MAX"] <= R + 0.005 and best["BAND_MIN"] >= -R - 0.005, best)
        check(name + " ports", all(best["LVD%d" % n] >= 0.995 for n in (1, 2, 3)), best)
        depth = (best["VB"] * 1e-3) ** (1 / 3) * 100
        check(name + " ports no longer than the cube", all(best["LVD%d" % n] <= depth + 0.01 for n in (1, 2, 3)),
              (best, depth))
        check(name + " figures", all(key in best for key in ("F6", "DIP", "PEAK", "RIPPLE", "XPEAK", "VMAX_X",
                                                              "VMAX_X_F", "F1_BUILT", "F2_BUILT")) and
              best["PEAK"] >= best["BAND_MAX"] - 0.005, best)
        check(name + " chambers", abs(best["V1"] + best["V2"] - best["VB"]) <= 0.011, best)
        if mode == "--align":
            check(name + " the design's box", best["SHARE"] == 0.6667 and
                  abs(best["FP2"] - best["FP1"] * math.sqrt(2)) <= 0.011, best)
        check(name + " references", o["vented"]["kind"] == "vented" and o["sealed"]["kind"] == "sealed" and
              o["vented"]["VB"] == best["VB"] == o["sealed"]["VB"], o)
        volumes = [t["VB"] for t in o["tradeoff"]]
        check(name + " trade-off", len(volumes) == 10 and volumes == sorted(volumes) and
              volumes[0] == o["VBmin"] and volumes[-1] == o["VBmax"], volumes)
        met = [t["F3"] for t in o["tradeoff"] if t["MEETS"]]
        check(name + " the best is no worse than the trade-off's", met and best["F3"] <= min(met) + 0.005,
              (best["F3"], met))
        Fr = best["F1"] if mode == "--align" else best["F1_BUILT"]
        recheck(name, d, best, Fr, o["L0"], R, up_to)
        # The box through --response: the design of the printed VB, F1 and
        # D (the free box: --share and --tune, the losses referred to
        # F1_BUILT), cut and simulated with one K (the tuning is then K's
        # alone), gives the same level and the same band.
        box = (["--f1", str(best["F1"])] if mode == "--align" else
               ["--f1", str(best["F1_BUILT"]), "--share", str(best["SHARE"]),
                "--tune", "%s,%s,%s" % (best["FP1"], best["FP2"], best["FP3"])])
        status, out, err = run(options + ["--vb", str(best["VB"]), "--d", str(best["D"]), "--end-correction",
                                          "mixed", "--response", "--per-octave", "96", "--format", "json"] + box)
        check(name + " --response", status == 0, err)
        if status == 0:
            again = json.loads(out)
            L0 = again["summary"]["L0"]
            check(name + " --response L0", L0 == o["L0"], (L0, o["L0"]))
            # its summary's F3, taken from above on the continuous model: the printed one, but
            # for the rounding of the printed box
            F3 = again["summary"].get("F3")
            check(name + " --response F3", F3 is not None and abs(F3 - best["F3"]) <= 0.2, (F3, best["F3"]))
            rows = [(r["F"], r["SPL"] - L0, r["X"]) for r in again["response"]]
            below = [r for r in rows if r[0] < best["F3"]]
            above = [r for r in rows if r[0] > best["F3"]]
            check(name + " --response -3 dB at F3",
                  below and above and below[-1][1] <= -3 + 0.05 and above[0][1] >= -3 - 0.05,
                  (below[-1:], above[:1]))
            entered = False
            for f, level, _ in above:
                if f > up_to:
                    break
                entered = entered or level >= -R
                if entered:
                    check(name + " --response within the ripple", -R - 0.05 <= level <= R + 0.05, (f, level))
            check(name + " --response the cone within Xmax",
                  max(r[2] for r in rows) <= d["xmax"] * 1000 * 1.01, max(r[2] for r in rows))

# --- Every form, and the chart ------------------------------------------------
woofer = DRIVERS["10-inch"]
with tempfile.TemporaryDirectory() as folder:
    chart = os.path.join(folder, "align.svg")
    status, text, err = run(woofer + ["--align", "--plot=" + chart, "--name", "WOOFER"])
    check("text status", status == 0 and err == "", (status, err))
    for heading in ("THE BOX FOR THE DRIVER: WOOFER", "THE VENTED BOX OF THE SAME VOLUME",
                    "THE SEALED BOX OF THE SAME VOLUME", "THE TRADE-OFF"):
        check("text " + heading, heading in text, text)
    check("text keys", all(("\n%s = " % key) in text for key in ("VB", "F1", "D", "LVD1", "LVD2", "LVD3", "F3",
                                                               "L0", "BAND_MAX", "VMAX_X")), text)
    status, table, _ = run(woofer + ["--align", "--format", "table"])
    check("table", status == 0 and "LVD2" in table and "a vented box" in table and "a sealed box" in table and
          "what a larger box buys" in table, table)
    status, out, _ = run(woofer + ["--align", "--format", "csv"])
    rows = list(csv.DictReader(io.StringIO(out)))
    check("csv rows", status == 0 and [r["BOX"] for r in rows] == ["best", "vented", "sealed"] + ["tradeoff"] * 10,
          out)
    best_json = json.loads(run(woofer + ["--align", "--format", "json"])[1])["best"]
    check("csv as json", rows and float(rows[0]["F3"]) == best_json["F3"] and float(rows[0]["VB"]) == best_json["VB"],
          (rows[:1], best_json))
    try:
        svg = ET.parse(chart).getroot()
        ns = "{http://www.w3.org/2000/svg}"
        classes = [p.get("class") for p in svg.iter(ns + "polyline")]
        check("chart curves", classes[:3] == ["best", "vented", "sealed"] and len(classes) > 3 and
              set(classes[3:]) == {"tradeoff"}, classes)
        met = sum(1 for t in json.loads(run(woofer + ["--align", "--format", "json"])[1])["tradeoff"] if t["MEETS"])
        dots = [c for c in svg.iter(ns + "circle") if c.get("class") == "volume"]
        check("chart a dot a volume that meets", len(dots) == met, (len(dots), met))
        for p in svg.iter(ns + "polyline"):
            points = len(p.get("points").split())
            check("chart points " + p.get("class"), points >= 100 if p.get("class") != "tradeoff" else points >= 2,
                  points)
    except (ET.ParseError, OSError) as e:
        check("chart", False, e)

# The chart for a terminal, in place of the results: the three boxes' curves, named.
status, out, err = run(woofer + ["--align", "--plot"])
lines = out.splitlines()
check("text chart", status == 0 and 10 <= len(lines) <= 24 and max(len(l) for l in lines) <= 80 and
      "the box found" in out and "vented, same VB" in out and "sealed, same VB" in out and "VB =" not in out,
      (status, out, err))

# A box whose level never comes within the ripple (the 15-inch's sealed box,
# -1.2 dB at its best above F3) has no band: NONE, an empty field, null in
# JSON alone, and said in words, never a null printed as a value.
for form in ("text", "table", "csv"):
    status, out, err = run(DRIVERS["15-inch"] + ["--align", "--format", form])
    check("no band %s" % form, status == 0 and "null" not in out.lower() and
          ("BAND_MIN = NONE DB" in out if form == "text" else True) and
          ("never within 1 dB of it" in out if form == "table" else True), (status, out, err))

# --- The search's options take effect ---------------------------------------------
status, out, err = run(woofer + ["--align", "--vb", "40:80", "--ripple", "2", "--up-to", "150", "--max-port", "30cm",
                                 "--format", "json"])
o = json.loads(out) if status == 0 else {}
check("options status", status == 0, err)
if o:
    check("options bounds", o["VBmin"] == 40 and o["VBmax"] == 80 and 40 <= o["best"]["VB"] <= 80, o)
    check("options ripple", o["ripple"] == 2 and o["upTo"] == 150 and o["maxPort"] == 30, o)
status, out, err = run(woofer + ["--align", "--vb", "6", "--format", "json"])  # below 0.1 Vas: 30 to 1 under it
check("--vb MAX below 0.1 Vas", status == 0 and json.loads(out)["VBmin"] == 0.2 and json.loads(out)["VBmax"] == 6,
      (status, out[:200], err))
status, out, err = run(woofer + ["--align", "--d", "8", "--format", "json"])
check("--d kept", status == 0 and json.loads(out)["best"]["D"] == 8, (status, err))

# --- Errors -----------------------------------------------------------------------
usage = [
    (["--align"], "missing '--driver'"),
    (woofer + ["--align", "--f1", "40"], "leave out '--f1'"),
    (woofer + ["--align=bogus"], "invalid value 'bogus' for '--align'"),
    (woofer + ["--align", "--slot", "10x2"], "'--slot'"),
    (woofer + ["--align", "--response"], "'--response'"),
    (woofer + ["--align", "--format", "frd"], "'--format frd' and 'zma'"),
    (woofer + ["--align=free", "--share", "0.8"], "leave out '--share' and '--tune'"),
    (woofer + ["--align", "--build"], "'--build' cuts the box"),
    (woofer + ["--align", "--wall", "18mm"], "--build"),
    (woofer + ["--align", "--vb", "10:100:10"], "no sweep"),
    (woofer + ["--align", "--vb", "100:10"], "invalid value '100:10' for --vb"),
    (woofer + ["--align", "--ripple", "3"], "for --ripple"),
    (woofer + ["--align", "--up-to", "600"], "'--up-to' 600 Hz lies outside the range"),
    (woofer + ["--align", "--max-port", "-2"], "for --max-port"),
    (woofer + ["--align", "--vb", "1e308"], "invalid value '1e308' for --vb: too large a volume"),
    (woofer + ["--align", "--max-port", "1e308"], "invalid value '1e308' for --max-port: too long"),
    (woofer + ["--align", "--d", "1e308"], "invalid value '1e308' for --d: too wide"),
    # a name as a design's: its characters with glyphs, at most 255
    (woofer + ["--align", "--name", "a\u202eb"], "the name holds '\\u202e', which has no code page 437 glyph"),
    (woofer + ["--align", "--name", "\u00e9" * 256], "the name is longer than 255 characters"),
    (woofer + ["--align", "--max-port", "0.5"], "invalid value '0.5' for --max-port: shorter than the shortest"),
    (woofer + ["--align", "--max-port", "0.39in"], "invalid value '0.39in' for --max-port: shorter than the"),
    (woofer + ["--vb", "60", "--f1", "40", "--d", "5", "--ripple", "1"], "'--ripple' goes with '--align'"),
]
for args, words in usage:
    status, out, err = run(args)
    check("usage " + " ".join(args[-3:]), status == 2 and out == "" and words in err and "Try 'dualreflex --help'" in err,
          (status, err))
# Nothing meets the constraints: status 1, and what bound it.
status, out, err = run(woofer + ["--align", "--vb", "5:8", "--voltage", "20"])
check("no box", status == 1 and out == "" and err.startswith("dualreflex: no box from 5.0 L to 8.0 L") and "Xmax" in err,
      (status, err))

# The message's numbers tell apart what they compare, and a small volume
# keeps its significant digits.
for args, words in ((["--max-port", "1.28"], "port 1 needs 1.29 cm, longer than 1.28 cm (--max-port)"),
                    (["--vb", "0.001:0.01"], "no box from 0.0010 L to 0.010 L meets"),
                    (["--vb", "1e-5"], "no box from 3.3e-07 L to 0.000010 L meets")):
    status, out, err = run(woofer + ["--align"] + args)
    check("no box: %s" % " ".join(args), status == 1 and words in err, (status, err))
# Lengths a hair apart still read apart (a port just past the shortest).
status, out, err = run(woofer + ["--align=free", "--max-port", "1"])
pairs = re.findall(r"needs ([0-9.]+) cm, longer than ([0-9.]+) cm", err)
check("no box: lengths a hair apart", status == 1 and pairs and all(a != b for a, b in pairs), (status, err))

# A driver or a volume far outside any loudspeaker's gives numbers past what
# the digits hold: status 1 and said so in every form, never a null or NONE
# in their place, found a box or not.
def swap(args, option, value):
    k = args.index(option)
    return args[:k + 1] + [value] + args[k + 2:]


unwritable = [
    ("--xmax 1e308", swap(woofer, "--xmax", "1e308")),  # a box found, its VMAX_X past the digits
    ("--fs 1e308", swap(woofer, "--fs", "1e308")),  # none found, its closest port past them
    ("--vb 1e306", woofer + ["--vb", "1e306"]),  # the trade-off's volumes past them
]
for label, args in unwritable:
    for form in ("text", "table", "csv", "json"):
        status, out, err = run(args + ["--align", "--format", form])
        check("unwritable %s %s" % (label, form),
              status == 1 and out == "" and "numbers too large to write" in err and "null" not in err.lower(),
              (status, out[:300], err))

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("all align cases passed")
