#!/usr/bin/env python3
"""The builder's options of the command line against the built program: end
corrections, temperatures, slots, sweeps, warnings for ports that cannot be
built, files written whole or not at all, batch files as spreadsheets write
them, and the JSON Schema of the output. Expected values come from the exact
model in x87_model.py, never from the program.
Usage: builder_test.py PROGRAM SOURCE_DIR"""
import csv
import io
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x87_model as model  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
SOURCE = sys.argv[2]
failures = []
TRY = "Try 'dualreflex --help'.\n"


def run(args, stdin=b"", env=None, cwd=None):
    result = subprocess.run([PROGRAM] + args, input=stdin, capture_output=True, timeout=60,
                            env=env, cwd=cwd)
    return result.returncode, result.stdout, result.stderr.decode()


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s %s" % (name, detail))


def stored(number):
    """A number of the output as the single it stands for."""
    return model.single(Fraction(number))


def json_lines(out):
    return [json.loads(line) for line in out.decode().splitlines()]


def csv_rows(out):
    return list(csv.DictReader(io.StringIO(out.decode())))


def same(name, got, want, keys):
    for key in keys:
        check("%s %s" % (name, key), stored(got[key]) == want[key],
              "%r, want %s" % (got[key], float(want[key])))


QUANTITIES = ["VB", "V1", "V2", "F1", "F2", "D", "A", "FV", "LVD"]
base = ["--vb", "60", "--f1", "40"]

# --- End corrections, temperatures and slots against the model -----------------
cases = [
    ("free", "metric", dict(D="5", K="0.614"), ["--d", "5", "--end-correction", "free"]),
    ("mixed", "metric", dict(D="5", K="0.732"), ["--d", "5", "--end-correction", "mixed"]),
    ("flanged", "metric", dict(D="5", K="0.850"), ["--d", "5", "--end-correction", "flanged"]),
    ("a number", "imperial", dict(D="3", K="0.7"), ["--d", "3", "--end-correction", "0.7"]),
    ("20 C", "metric", dict(D="5", T="20"), ["--d", "5", "--temperature", "20"]),
    ("35 C imperial", "imperial", dict(D="3", T="35"), ["--d", "3", "--temperature", "35"]),
    ("-10 C", "metric", dict(D="5", T="-10"), ["--d", "5", "--temperature", "-10"]),
    ("slot", "metric", dict(W="10", H="2"), ["--slot", "10x2"]),
    ("slot imperial", "imperial", dict(W="4.5", H="1.25"), ["--slot", "4.5X1.25"]),
    ("all three", "metric", dict(W="7.5", H="3.25", K="0.85", T="25"),
     ["--slot", "7.5x3.25", "--end-correction", "0.85", "--temperature", "25"]),
]
for name, units, given, args in cases:
    VB, F1 = ("60", "40") if units == "metric" else ("2", "30")
    want = model.design(units, VB, F1, **given)
    full = ["--vb", VB, "--f1", F1] + args + (["--imperial"] if units == "imperial" else [])
    status, out, err = run(full + ["--format", "json"])
    # Nothing on standard error but, for the small imperial box, that its
    # three ports' air takes more than a quarter of V2 (3 x 7.07 x 16.6 in^3).
    said = set(err.splitlines())
    port_air = {line for line in said if line.startswith("dualreflex: warning: the three ports' own air")}
    check(name + " status", status == 0 and want["LVD"] > 0 and said == port_air and
          (port_air == set() or units == "imperial"), (status, err))
    obj = json.loads(out)
    same(name, obj, want, QUANTITIES)
    keys = [k for k in ["K", "T", "c", "W", "H"] if k in obj]
    wanted_keys = (["K"] if "K" in given else []) + (["T", "c"] if "T" in given else []) + \
                  (["W", "H"] if "W" in given else [])
    check(name + " keys", keys == wanted_keys and ("DEQ" in obj) == ("W" in given), list(obj))
    for key in keys:
        check(name + " " + key, stored(obj[key]) == want[key], (obj[key], float(want[key])))
    if "W" in given:
        check(name + " DEQ", stored(obj["DEQ"]) == want["D"], obj)
    # The CSV form names the same, in columns of its own.
    status, out, _ = run(full + ["--format", "csv"])
    rows = csv_rows(out)
    columns = list(rows[0])
    check(name + " csv columns", columns[:11] == ["name", "units"] + QUANTITIES and
          columns[11:] == [k for k in ["K", "T", "c"] if k in keys] + (["W", "H", "DEQ"] if "W" in given else []),
          columns)
    same(name + " csv", rows[0], want, QUANTITIES)
    # The text form: the lines after ALL 3 PORTS, only those given.
    status, out, _ = run(full)
    tail = out.decode().split("ALL 3 PORTS\n", 1)[1]
    labels = [line.split(" = ")[0] for line in tail.splitlines()]
    want_labels = (["END CORRECTION"] if "K" in given else []) + \
                  (["TEMPERATURE", "SPEED OF SOUND"] if "T" in given else []) + \
                  (["SLOT W", "SLOT H", "DEQ"] if "W" in given else [])
    check(name + " text lines", labels == want_labels, tail)

# The worked design's lengths of the issue: 6.39 cm, 8.32 cm free, 7.14 cm flanged.
for K, length in [("1", "6.39"), ("free", "8.32"), ("flanged", "7.14")]:
    _, out, _ = run(base + ["--d", "5", "--end-correction", K, "--format", "json"])
    check("issue figure " + K, "%.2f" % json.loads(out)["LVD"] == length, out)
# 29290 and 2628 belong to about 340.05 m/s (14.62 degrees): there the
# lengths are nearly those of the dialogue's constants.
for units, args in [("metric", base + ["--d", "5"]), ("imperial", ["--vb", "2", "--f1", "30", "--d", "3", "--imperial"])]:
    _, defined, _ = run(args + ["--format", "json"])
    _, warm, _ = run(args + ["--format", "json", "--temperature", "14.62"])
    C, c = model.vent_constant(units, model.typed("14.62"))
    check("vent constant " + units, abs(json.loads(warm)["c"] - 340.05) < 0.005 and
          abs(C - (29290 if units == "metric" else 2628)) < 1 and
          abs(json.loads(warm)["LVD"] - json.loads(defined)["LVD"]) < 0.01, (warm, float(C)))

# Without the new options, or with their defaults, nothing changes.
_, plain, _ = run(base + ["--d", "5", "--format", "csv"])
_, with_one, _ = run(base + ["--d", "5", "--format", "csv", "--end-correction", "1"])
check("K = 1 is the default", plain.splitlines()[1] == with_one.splitlines()[1][:len(plain.splitlines()[1])],
      (plain, with_one))

# Usage errors of the new options: one line, the hint, status 2.
usage_errors = [
    (base + ["--d", "5", "--slot", "10x2"], "'--d' and '--slot' cannot go together"),
    (base + ["--slot", "10"], "invalid slot '10' for --slot"),
    (base + ["--slot", "x2"], "invalid slot 'x2'"),
    (base + ["--slot", "10xa"], "invalid value 'a' for --slot"),
    (base + ["--d", "5", "--end-correction", "loose"], "invalid value 'loose' for --end-correction"),
    (base + ["--d", "5", "--temperature", "warm"], "invalid value 'warm' for --temperature"),
    (base + ["--d", "5", "--temperature", "-273.15"], "absolute zero"),
    (base + ["--d", "1:2"], "invalid sweep '1:2' for --d"),
    (base + ["--d", "1:2:0"], "cannot be 0"),
    (["--vb", "1:1000:1", "--f1", "1:1001:1", "--d", "5"], "more than 1000000 designs"),
    (base + ["--d", "5", "--plot"], "'--plot' needs a sweep of one quantity"),
    (["--vb", "50:60:5", "--f1", "30:40:5", "--d", "5", "--plot"], "'--plot' needs a sweep of one"),
    (["--batch", "-", "--plot"], "'--plot' needs a sweep of one quantity, not a batch"),
    (["--f", "40"], "option '--f' is ambiguous; possibilities: '--f1' '--format'"),
    (["--p"], "option '--p' is ambiguous; possibilities: '--printer' '--paper' '--print' '--plot'"),
    (["--batch", "-", "--slot", "1x1"], "'--batch' takes the values"),
]
for args, words in usage_errors:
    status, out, err = run(args)
    check("usage " + " ".join(args), status == 2 and out == b"" and err.startswith("dualreflex: ")
          and words in err and err.endswith("\n" + TRY) and err.count("\n") == 2, (status, err))
# Blanks around a value on both sides, and option words in any case, as a
# batch field and its units take them.
_, plain_json, _ = run(base + ["--d", "5", "--format", "json", "--end-correction", "free"])
for args in ([" 60 ", "--f1", "40\t", "--d", " 5", "--format", "JSON", "--end-correction", "FREE"],
             ["60", "--f1", "40", "--d", "5 ", "--format", "Json", "--end-correction", "Free"]):
    status, out, err = run(["--vb"] + args)
    check("blanks and case %r" % args, status == 0 and out == plain_json, (status, out, err))
status, out, err = run(["--vb", "60", "--f1", "40", "--d", " 1:3:1 ", "--format", "csv"])
check("blanks around a sweep", status == 0 and len(csv_rows(out)) == 3, (status, err))
# A unique abbreviation still works.
status, out, _ = run(["--vb", "60", "--f1", "40", "--d", "5", "--end", "free", "--form", "json"])
check("abbreviations", status == 0 and b'"K":0.614' in out, out)

# --- Ports that cannot be built ---------------------------------------------
WARNING = re.compile(r"LVD = (\S+) (cm|in): the vent length is not positive, so this (port|slot) "
                     r"cannot be built; (?:ports of more than (\S+) (cm|in) in diameter|slots of more "
                     r"than (\S+) (square centimetres|square inches)) give a positive length for this "
                     r"box and tuning")
for name, units, given, args in [
        ("D = 1", "metric", dict(D="1"), ["--d", "1"]),
        ("D = 1 flanged", "metric", dict(D="1", K="0.85"), ["--d", "1", "--end-correction", "flanged"]),
        ("imperial", "imperial", dict(D="0.25"), ["--d", "0.25", "--imperial"]),
        ("slot", "metric", dict(W="1", H="1"), ["--slot", "1x1"]),
        ("D = 0", "metric", dict(D="0"), ["--d", "0"])]:
    VB, F1 = ("60", "40") if units == "metric" else ("2", "30")
    want = model.design(units, VB, F1, **given)
    status, out, err = run(["--vb", VB, "--f1", F1] + args + ["--format", "json"])
    obj = json.loads(out)
    lines = err.splitlines()
    match = WARNING.fullmatch(lines[0][len("dualreflex: warning: "):]) if len(lines) == 1 else None
    check(name + " warned", status == 0 and want["LVD"] <= 0 and match is not None and
          lines[0].startswith("dualreflex: warning: "), (status, err))
    if match:
        check(name + " warning LVD", stored(match.group(1)) == want["LVD"], match.group(1))
        limit = match.group(4) or match.group(6)
        check(name + " warning limit", stored(limit) == want["AMIN" if "W" in given else "DMIN"],
              (limit, float(want["DMIN"])))
        check(name + " units", match.group(2) == ("cm" if units == "metric" else "in"), err)
    check(name + " json warnings", lines != [] and
          obj["warnings"] == [lines[0][len("dualreflex: warning: "):]], (obj["warnings"], err))
    # At the limit and a little above, the port can be built.
    if "D" in given and given["D"] != "0":
        status, out, err = run(["--vb", VB, "--f1", F1, "--d", "%.6f" % (float(want["DMIN"]) * 1.001),
                                "--format", "json"] + args[2:])
        check(name + " above the limit", json.loads(out)["LVD"] > 0 and err == "", (out, err))
# No port at all: a negative box.
status, out, err = run(["--vb", "-60", "--f1", "40", "--d", "5", "--format", "json"])
check("no port", status == 0 and "no port gives a positive length for this box and tuning" in err and
      "dualreflex: warning: VB = -60 l is negative: a box has a positive volume\n" in err and
      len(json.loads(out)["warnings"]) == 2, err)

# --- Sweeps ----------------------------------------------------------------
status, out, err = run(base + ["--d", "0.1:0.5:0.1", "--format", "csv"])
rows = csv_rows(out)
check("sweep D rows", status == 0 and [r["D"] for r in rows] ==
      [("%.16g" % float(model.typed(t))).lstrip("0") for t in ["0.1", "0.2", "0.3", "0.4", "0.5"]] or
      [stored(r["D"]) for r in rows] == [model.typed(t) for t in ["0.1", "0.2", "0.3", "0.4", "0.5"]],
      [r["D"] for r in rows])
for row, t in zip(rows, ["0.1", "0.2", "0.3", "0.4", "0.5"]):
    same("sweep D " + t, row, model.design("metric", "60", "40", D=t), QUANTITIES)
status, out, err = run(["--vb", "50:60:5", "--f1", "30:40:10", "--d", "4:5:1", "--format", "json"])
objects = json_lines(out)
order = [(o["VB"], o["F1"], o["D"]) for o in objects]
check("sweep product order", status == 0 and order ==
      [(vb, f1, d) for vb in (50, 55, 60) for f1 in (30, 40) for d in (4, 5)], order)
status, out, err = run(base + ["--d", "1:2:0.3"])
check("sweep text, STOP not landed", status == 0 and out.decode().count("ALL 3 PORTS\n") == 4 and
      "ALL 3 PORTS\n\n               DOUBLE-CHAMBER" in out.decode(), out)
status, out, err = run(["--vb", "-30:30:30", "--f1", "40", "--d", "5", "--format", "csv"])
rows = csv_rows(out)
check("sweep with a failing design", status == 1 and [r["VB"] for r in rows] == ["-30", "30"] and
      "dualreflex: --vb 0: error 11: " in err, (out, err))
status, out, err = run(["--vb", "60", "--f1", "40", "--slot", "8:10:2x1:2:1", "--format", "json"])
objects = json_lines(out)
check("slot sweep", [(o["W"], o["H"]) for o in objects] == [(8, 1), (8, 2), (10, 1), (10, 2)], out)
for o in objects:
    same("slot sweep", o, model.design("metric", "60", "40", W=str(o["W"]), H=str(o["H"])), QUANTITIES)
status, out, err = run(["--vb", "60", "--f1", "40", "--slot", "1x1:2:1", "--format", "json"])
# A sweep says each kind of warning once, over the designs it covers, with
# the range of each number that varies; each design's JSON keeps its own.
check("slot sweep names", err == "dualreflex: --slot 1x1 to --slot 1x2 (2 designs): warning: LVD = "
      "-0.5481264591217041 to -0.435264527797699 cm: the vent length is not positive, so this slot cannot "
      "be built; slots of more than 3.781610012054443 square centimetres give a positive length for this "
      "box and tuning\n" and json_lines(out)[0]["warnings"][0].startswith("--slot 1x1: LVD = -0.548"), err)
status, out, err = run(["--vb", "50:60:10", "--f1", "40", "--slot", "1:2:1x1", "--format", "csv"])
check("slot width sweep names", status == 0 and
      err.startswith("dualreflex: --vb 50 --slot 1x1 to --vb 60 --slot 2x1 (4 designs): warning: LVD = "
                     "-0.5481264591217041 to -0.2031639516353607 cm") and err.count("\n") == 1 and
      len(csv_rows(out)) == 4, err)
# Designs between that lack the warning are counted apart; one line a kind
# however many designs (not one a design), and the JSON's own words.
status, out, err = run(["--vb", "20:60:10", "--f1", "40", "--d", "1:3:1", "--format", "json"])
check("sweep warnings with gaps", status == 0 and
      "dualreflex: --vb 30 --d 1 to --vb 60 --d 2 (5 of 11 designs): warning: LVD = " in err and
      err.count("\n") == 1, err)
status, out, err = run(["--vb", "1:100000:1", "--f1", "40", "--d", "1", "-o", "/dev/null"])
check("a long sweep's warnings", status == 0 and err ==
      "dualreflex: --vb 28 to --vb 100000 (99973 designs): warning: LVD = -0.9997265338897705 to "
      "-2.343696169555187E-002 cm: the vent length is not positive, so this port cannot be built; ports of "
      "more than 1.023999452590942 to 3657.140625 cm in diameter give a positive length for this box and "
      "tuning\n", err)

# --- The builder's table of several designs, side by side ------------------------
status, out, err = run(["--vb", "60", "--f1", "40", "--d", "3:6:1", "--format", "table"])
check("table side by side", status == 0 and out.decode() ==
      "DOUBLE-CHAMBER REFLEX DESIGNS (metric)\n"
      "          --d 3  --d 4  --d 5  --d 6\n"
      "VB (L)     60.0   60.0   60.0   60.0\n"
      "V1 (L)     40.0   40.0   40.0   40.0\n"
      "V2 (L)     20.0   20.0   20.0   20.0\n"
      "F1 (Hz)   40.00  40.00  40.00  40.00\n"
      "F2 (Hz)   77.20  77.20  77.20  77.20\n"
      "D (mm)     30.0   40.0   50.0   60.0\n"
      "LVD (mm)   11.0   32.9   63.9  104.1\n"
      "port 1: from V1 to the outside\nport 2: through the partition, from V1 to V2\n"
      "port 3: from V2 to the outside\n", out)
# Each column is the design's own table's number; blocks fit 80 columns.
status, out, err = run(["--vb", "60", "--f1", "40", "--d", "1:30:1", "--format", "table"])
blocks = out.decode().split("\n\n")
singles = [run(["--vb", "60", "--f1", "40", "--d", str(d), "--format", "table"])[1].decode() for d in (1, 17, 30)]
check("table blocks fit", status == 0 and len(blocks) > 2 and all(len(line) <= 80 for line in out.decode().splitlines()) and
      sum(b.splitlines()[1].count("--d") for b in blocks) == 30, out)
for d, single in zip((1, 17, 30), singles):
    lvd = [l.split()[1] for l in single.splitlines() if l.startswith("LVD")][0]
    block = [b for b in blocks if re.search(r"--d %d(\s|$)" % d, b.splitlines()[1])][0].splitlines()
    headings = re.findall(r"--d \d+", block[1])
    values = [l for l in block if l.startswith("LVD")][0].split()[2:]
    check("table column --d %d" % d, values[headings.index("--d %d" % d)] == lvd, (values, lvd))
# A batch's columns are headed by the names; a change of units starts a block.
status, out, err = run(["--batch", "-", "--format", "table"],
                       stdin=b"name,units,VB,F1,D\nTEST,metric,60,40,5\n,metric,50,40,5\nBOX,imperial,2,30,3\n")
text = out.decode()
check("table of a batch", status == 0 and text.count("DOUBLE-CHAMBER REFLEX DESIGNS (metric)") == 1 and
      "DOUBLE-CHAMBER REFLEX DESIGNS (imperial)" in text and re.search(r"TEST\s+standard input:3\n", text) and
      "VB (cu ft)" in text and "D (in)" in text, text)

# --- The plot, wired to the sweep --------------------------------------------
with tempfile.TemporaryDirectory() as work:
    svg = os.path.join(work, "lvd.svg")
    status, out, err = run(base + ["--d", "1:6:1", "--format", "csv", "--plot=" + svg])
    rows = csv_rows(out)
    import xml.etree.ElementTree as ET
    root = ET.parse(svg).getroot()
    ns = {"svg": "http://www.w3.org/2000/svg"}
    points = [tuple(float(v) for v in pair.split(","))
              for line in root.findall(".//svg:polyline[@class='curve']", ns)
              for pair in line.get("points").split()]
    # In pixels: each design where the straight map of D and LVD through the
    # first and the last design puts it (to the tenth of a pixel written).
    def on_line(values, pixels):
        a, b = values[0], values[-1]
        return b != a and all(
            abs(pixels[0] + (v - a) / (b - a) * (pixels[-1] - pixels[0]) - p) <= 0.15
            for v, p in zip(values, pixels))
    check("svg curve", status == 0 and len(rows) == 6 and len(points) == 6 and
          on_line([stored(r["D"]) for r in rows], [x for x, _ in points]) and
          on_line([stored(r["LVD"]) for r in rows], [y for _, y in points]) and
          points[0][1] > points[-1][1], (points, rows))
    env = dict(os.environ, LC_ALL="C")
    status, out, err = run(base + ["--d", "1:6:1", "--plot"], env=env)
    text = out.decode()
    check("text chart instead of the results", status == 0 and "ALL 3 PORTS" not in text and
          "D (cm)" in text and "LVD = 0 between D = 2 and 3 cm" in text and
          len(text.splitlines()) <= 24 and max(len(line) for line in text.splitlines()) <= 80, text)
    results = os.path.join(work, "results.csv")
    status, out, err = run(base + ["--d", "1:6:1", "--plot", "-o", results, "--format", "csv"], env=env)
    check("chart and results", status == 0 and b"D (cm)" in out and len(csv_rows(open(results, "rb").read())) == 6)

# --- Files written whole or not at all ---------------------------------------
def leftovers(folder, keep):
    return sorted(set(os.listdir(folder)) - set(keep))


with tempfile.TemporaryDirectory() as work:
    target = os.path.join(work, "results.json")
    report = os.path.join(work, "report.prn")
    for path in (target, report):
        with open(path, "w") as f:
            f.write("old\n")
    status, out, err = run(["--vb", "0", "--f1", "40", "--d", "5", "-o", target, "--report", report])
    check("failed design keeps the files", status == 1 and out == b"" and
          open(target).read() == "old\n" and open(report).read() == "old\n" and
          leftovers(work, ["results.json", "report.prn"]) == [], (status, err, os.listdir(work)))
    status, out, err = run(base + ["--d", "5", "--format", "json", "--output", target, "--report", report])
    check("-o writes the file", status == 0 and out == b"" and
          json.loads(open(target).read())["LVD"] == 6.393235683441162 and
          open(report, "rb").read().startswith(b"               DOUBLE-CHAMBER") and
          leftovers(work, ["results.json", "report.prn"]) == [], (status, err))
    status, out, err = run(base + ["--d", "5", "-o", "/dev/full"])
    check("/dev/full", status == 1 and "cannot write the results to '/dev/full': No space left on device" in err,
          (status, err))
    status, out, err = run(base + ["--d", "5", "-o", os.path.join(work, "none", "x")])
    check("-o into no folder", status == 1 and "cannot write the results to" in err and out == b"", err)
    # Two outputs to one file: one of them would be lost.
    for path in (target, report):
        with open(path, "w") as f:
            f.write("old\n")
    for args in (["-o", target, "--report", target], ["-o", target, "--d", "1:6:1", "--plot=" + target],
                 ["--report", report, "--d", "1:6:1", "--plot=" + os.path.join(work, ".", "report.prn")],
                 ["-o", os.path.join(work, "new.txt"), "--report", os.path.join(work, ".", "new.txt")],
                 ["--d", "1:6:1", "--plot=new.svg", "-o", "./new.svg"]):
        status, out, err = run(base + (["--d", "5"] if "--plot=" not in " ".join(args) else []) + args, cwd=work)
        check("same file twice %s" % " ".join(args), status == 2 and out == b"" and "name the same file" in err and
              open(target).read() == "old\n" and open(report).read() == "old\n" and
              leftovers(work, ["results.json", "report.prn"]) == [], (status, err))
    # An output that names the file the reports are appended to, or a file
    # read (the batch, the driver), would lose it: refused, every file kept.
    batch = os.path.join(work, "rows.csv")
    driver = os.path.join(work, "woofer.txt")
    kept = {target: "old\n", batch: "name,units,VB,F1,D\nA,metric,60,40,5\n",
            driver: "fs = 38\nqts = 0.38\nqes = 0.45\nvas = 95\nre = 5.6\nsd = 214\n"}
    for path, text in kept.items():
        with open(path, "w") as f:
            f.write(text)
    for args in (["--d", "5", "--print", "--paper", target, "-o", "./results.json"],
                 ["--d", "5", "--print", "--paper", target, "--report", target],
                 ["--batch", batch, "-o", "rows.csv"],
                 ["--d", "5", "--driver", driver, "--response", "-o", driver],
                 ["--d", "5", "--driver", "woofer.txt", "--build", "--drawing=" + driver],
                 ["--driver", driver, "--align", "--plot=./woofer.txt"]):
        full = args if "--batch" in args else ["--vb", "60"] + (["--f1", "40"] if "--align" not in args else []) + args
        status, out, err = run(full, cwd=work)
        check("an output on a file read or appended to %s" % " ".join(args), status == 2 and out == b"" and
              "name the same file" in err and all(open(p).read() == t for p, t in kept.items()), (status, err))
    os.remove(batch)
    os.remove(driver)
    # Standard output failing keeps a whole --report file by one rule, however
    # much was buffered when the failure showed.
    for sweep, designs in (("5:6:1", 2), ("5:40:1", 36)):
        if os.path.exists(report):
            os.remove(report)
        with open("/dev/full", "wb") as full:
            result = subprocess.run([PROGRAM] + base + ["--d", sweep, "--report", report], stdout=full,
                                    stderr=subprocess.PIPE, timeout=60)
        kept = open(report, "rb").read() if os.path.exists(report) else b""
        check("report with a full standard output %s" % sweep, result.returncode == 1 and
              kept.count(b"DOUBLE-CHAMBER REFLEX DESIGN") == designs and
              result.stderr.count(b"write error: No space left on device\n") == 1, (result.returncode, result.stderr))
    # A link to a file still to be made is that file: writing either makes it.
    os.symlink("later.txt", os.path.join(work, "dangling.txt"))
    for args in (["-o", "dangling.txt", "--report", "later.txt"],
                 ["--report", "./dangling.txt", "-o", os.path.join(work, "later.txt")]):
        status, out, err = run(base + ["--d", "5"] + args, cwd=work)
        check("dangling link %s" % " ".join(args), status == 2 and out == b"" and "name the same file" in err and
              not os.path.exists(os.path.join(work, "later.txt")), (status, err))
    os.remove(os.path.join(work, "dangling.txt"))
    # The chart's file fails before any design is computed, and its write
    # errors are said as they are.
    status, out, err = run(base + ["--d", "1:6:1", "--plot=" + os.path.join(work, "none", "x.svg")])
    check("--plot into no folder", status == 1 and out == b"" and
          err.startswith("dualreflex: cannot write the chart to"), (status, out, err))
    status, out, err = run(base + ["--d", "1:6:1", "--plot=/dev/full"])
    check("--plot to a full disk", status == 1 and
          "cannot write the chart to '/dev/full': No space left on device" in err, (status, err))
    # A signal in the middle of a long sweep: the old file stays, nothing is left.
    with open(target, "w") as f:
        f.write("old\n")
    process = subprocess.Popen([PROGRAM, "--vb", "1:1000:1", "--f1", "1:1000:1", "--d", "5",
                                "--format", "json", "-o", target], stderr=subprocess.DEVNULL)
    deadline = time.time() + 20
    while time.time() < deadline and not any(n.startswith(".dualreflex-") and
                                             os.path.getsize(os.path.join(work, n)) > 100000
                                             for n in os.listdir(work)):
        time.sleep(0.02)
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=20)
    check("signal keeps the file", process.returncode == -signal.SIGTERM and
          open(target).read() == "old\n" and leftovers(work, ["results.json", "report.prn"]) == [],
          (process.returncode, os.listdir(work)))

# A full file system (a small tmpfs of its own, in a mount namespace of its own).
if shutil.which("unshare"):
    with tempfile.TemporaryDirectory() as work:
        script = """set -e
mount -t tmpfs -o size=64k dualreflex-test "$1"
printf 'old\\n' > "$1/results.csv"
set +e
"$2" --vb 1:100:1 --f1 1:100:1 --d 5 --format csv -o "$1/results.csv" 2>"$1/all"
echo "status $?"
grep -v ': warning: ' "$1/all" > "$1/err"; rm "$1/all"
cat "$1/results.csv"; cat "$1/err"; ls -a "$1"
"""
        result = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", work,
                                 os.path.abspath(PROGRAM)], capture_output=True, timeout=60)
        text = result.stdout.decode()
        if result.returncode == 0 and "status" in text:
            check("full disk keeps the file", text == "status 1\nold\ndualreflex: cannot write the results "
                  "to '%s/results.csv': No space left on device\n.\n..\nerr\nresults.csv\n" % work, text)
        elif os.environ.get("CI") == "true":
            check("full disk test could run", False, result.stderr)

# --- Batch files as people have them ------------------------------------------
with tempfile.TemporaryDirectory() as work:
    batch = os.path.join(work, "sheet.csv")
    with open(batch, "wb") as f:
        f.write(b"\xef\xbb\xbfD , Name,Units ,Notes,vb,f1\r\n"
                b" 5 , TEST ,Metric,first,60,40\r\n"
                b"3,\" BOX \",IMPERIAL,,2, 30\r\n"
                b"5,ODD,furlongs,,1,1\r\n")
    status, out, err = run(["--batch", batch, "--format", "json"])
    objects = json_lines(out)
    check("spreadsheet batch", status == 1 and [(o["name"], o["units"]) for o in objects] ==
          [("TEST", "metric"), (" BOX ", "imperial")] and err.count("\n") == 2 and
          ":3: warning: the three ports' own air" in err and
          ":4: invalid units 'furlongs'" in err, (out, err))
    same("spreadsheet row", objects[0], model.design("metric", "60", "40", D="5"), QUANTITIES)
    # The program's own CSV read back gives the same designs, slots and all.
    for args in (["--vb", "50:60:10", "--f1", "40", "--d", "4:5:1"],
                 ["--vb", "60", "--f1", "30:40:10", "--slot", "10x2:3:1", "--imperial"]):
        status, first, _ = run(args + ["--format", "csv"])
        status2, again, err = run(["--batch", "-", "--format", "csv"], stdin=first)
        check("round trip " + " ".join(args), status == 0 and status2 == 0 and again == first,
              (first, again, err))
    # A header without a column, or with one that a design reads twice (which
    # holds is not guessed), gives no design; a column not read may repeat.
    for header, row, words in ((b"name,units,VB,F1", b"A,metric,1,1", "missing: D (or W and H)"),
                               (b"name,units,VB,VB (L),F1,D", b"A,metric,60,70,40,5",
                                ":1: the header has two VB columns, 3 and 4"),
                               (b"name,units,VB,F1,D,fs,FS", b"A,metric,60,40,5,38,40",
                                ":1: the header has two fs columns, 6 and 7"),
                               (b"Name,units,VB,F1,D,NAME", b"A,metric,60,40,5,B",
                                ":1: the header has two name columns, 1 and 6")):
        status, out, err = run(["--batch", "-"], stdin=header + b"\n" + row + b"\n")
        check("header %s" % header, status == 1 and out == b"" and words in err, err)
    # An endless input without a line end (/dev/zero) ends at a record past
    # 256 MiB, said: no run for ever.
    status, out, err = run(["--batch", "/dev/zero"])
    check("batch of /dev/zero", status == 1 and out == b"" and
          err == "dualreflex: /dev/zero:1: the header is longer than 268435456 bytes: no CSV file\n", (status, err))
    status, out, err = run(["--batch", "-", "--format", "csv"],
                           stdin=b"name,units,VB,F1,D,note,note\nA,metric,60,40,5,x,y\n")
    check("columns not read repeat", status == 0 and out.startswith(b"name,units,VB") and err == "", err)
    # A spreadsheet's semicolon-separated file, as one saves it where the
    # decimal point is a comma: a mark, CR LF, quotes, units in the header,
    # no units column, decimal commas, a driver's columns.
    sheet = ("\ufeff\"Name\";\"VB (L)\";\"F1 (Hz)\";\"D (cm)\";\"fs (Hz)\";qts;qes;\"Vas (L)\";Re;\"Sd (cm2)\";note\r\n"
             "\"Box; small\";60;40;5;38;0,38;0,45;95;5,6;214;\"a, b\"\r\n"
             "Half;30;40;2,5;;;;;;;\r\n"
             "\r\n")
    spreadsheet = os.path.join(work, "designs.csv")
    with open(spreadsheet, "w", encoding="utf-8", newline="") as f:
        f.write(sheet)
    status, out, err = run(["--batch", spreadsheet, "--format", "json"] + ["--fs", "30", "--qts", "0.4", "--qes", "0.5",
                           "--vas", "50", "--re", "6", "--sd", "100"])
    objects = json_lines(out)
    check("semicolon spreadsheet", status == 0 and [(o["name"], o["units"], o["VB"], o["D"]) for o in objects] ==
          [("Box; small", "metric", 60, 5), ("Half", "metric", 30, 2.5)] and "summary" in objects[0], (out, err))
    with_options = run(["--vb", "60", "--f1", "40", "--d", "5", "--name", "Box; small", "--fs", "38", "--qts", "0.38",
                        "--qes", "0.45", "--vas", "95L", "--re", "5.6", "--sd", "214", "--format", "json"])[1]
    check("semicolon spreadsheet's driver", objects and json_lines(with_options)[0]["summary"] == objects[0]["summary"],
          (with_options, objects[:1]))
    same("semicolon spreadsheet row", objects[1] if len(objects) > 1 else {}, model.design("metric", "30", "40", D="2.5"),
         QUANTITIES)
    # The header's units are checked against the row's; --imperial is the
    # rows' units without a units column; the program's CSV keeps commas.
    status, out, err = run(["--batch", spreadsheet, "--imperial", "--format", "csv"])
    check("header units against --imperial", status == 1 and out.count(b"\n") == 1 and out.startswith(b"name,units,") and
          ":2: the VB column is in 'L', the other system's unit: imperial units have cu ft" in err, (out, err))
    status, out, err = run(["--batch", "-", "--imperial", "--format", "csv"],
                           stdin="name;VB (cu ft);F1;D (in)\nBOX;2;30;3\nM;2;30;3 \nX;1;2;3;4\n".encode())
    rows = csv_rows(out)
    check("imperial semicolon file", status == 1 and [r["units"] for r in rows] == ["imperial", "imperial"] and
          rows[0]["LVD"] == "16.62701606750488" and ":4: expected 4 fields" in err, (out, err))
    status, out, err = run(["--batch", "-"], stdin=b"name;units;VB (m3);F1;D\nA;metric;1;40;5\n")
    check("header unit of neither system", status == 1 and
          ":2: the VB column is in 'm3', no unit of it: metric units have l" in err, err)
    status, out, err = run(["--batch", "-", "--format", "json"],
                           stdin=b"name,units,VB,F1,D\nA,metric,60,40,1\nB,metric,60,40,5\n")
    objects = json_lines(out)
    check("batch warning names its row", status == 0 and
          err.startswith("dualreflex: standard input:2: warning: LVD = ") and err.count("\n") == 1 and
          objects[0]["warnings"][0].startswith("standard input:2: LVD = ") and objects[1]["warnings"] == [],
          (out, err))
    status, out, err = run(["--batch", "-", "--format", "csv", "--temperature", "20"],
                           stdin=b"name,units,VB,F1,D\nA,metric,60,40,5\nB,imperial,2,30,3\n")
    rows = csv_rows(out)
    same("batch temperature", rows[0], model.design("metric", "60", "40", D="5", T="20"), QUANTITIES)
    same("batch temperature imperial", rows[1], model.design("imperial", "2", "30", D="3", T="20"),
         QUANTITIES)

# --- Driver designs: numbers of any size ------------------------------------
DRIVER = ["--fs", "38", "--qes", "0.4", "--qms", "4", "--vas", "95L", "--re", "6", "--le", "0.9mH",
          "--sd", "340", "--xmax", "6"]
# Far above every resonance the coil's inductance is the load: |Z| = 2 pi f Le,
# written with all its digits however large.
for f in ("1e10", "1e12"):
    status, out, err = run(base + ["--d", "5"] + DRIVER + ["--response", "--freq", f + ":" + f, "--format", "csv"])
    rows = csv_rows(out)
    check("response at %s Hz" % f, status == 0 and len(rows) == 1 and Fraction(rows[0]["F"]) == Fraction(f) and
          abs(float(rows[0]["Z"]) / (2 * 3.141592653589793 * float(f) * 0.9e-3) - 1) < 1e-6, (status, out, err))

# Parameters far out of any real range overflow the circuit: the design says
# so (status 1) instead of writing NaN as 0.00 or a summary of nothing.
for extra in (["--fs", "1e-300"], ["--fs", "1e300"], ["--sd", "1e300"], ["--sd", "1e-300"],
              ["--qes", "1e-300"], ["--le", "1e300"], ["--voltage", "1e-300"]):
    for form in ("csv", "json", "text"):
        status, out, err = run(base + ["--d", "5"] + DRIVER + extra + ["--format", form])
        check("no finite response %s %s" % (" ".join(extra), form), status == 1 and b"L0" not in out[out.find(b"\n") + 1:]
              and b"0.00" not in out and err.endswith("no simulation: the driver in this box at this drive gives numbers too "
                                                      "large to write or no numbers at all (a parameter far "
                                                      "outside any loudspeaker's)\n"), (status, out, err))

# Driver files as editors and devices give them.
with tempfile.TemporaryDirectory() as work:
    plain = run(base + ["--d", "5"] + DRIVER + ["--format", "csv"])
    names = ["fs", "qes", "qms", "vas", "re", "le", "sd", "xmax"]
    lines = ["%s = %s" % (n, DRIVER[DRIVER.index("--" + n) + 1]) for n in names]
    for label, content in [("plain", "\n".join(lines) + "\n"),
                           ("byte-order mark and CR LF", "\ufeff" + "\r\n".join(lines) + "\r\n")]:
        path = os.path.join(work, "driver.txt")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(content)
        got = run(base + ["--d", "5", "--driver", path, "--format", "csv"])
        check("driver file " + label, plain[0] == 0 and got == plain, (got, plain))
    # A file that cannot be read says why.
    for path, why in [(work, "Is a directory"), (os.path.join(work, "none.txt"), "No such file or directory")]:
        status, out, err = run(base + ["--d", "5", "--driver", path])
        check("driver file " + why, status == 2 and out == b"" and err == "dualreflex: --driver: cannot read "
              "the driver file '%s': %s\n" % (path, why) + TRY, (status, err))
    # A line without end is told as soon as it is too long, not read to its
    # end (a pipe that stays open, /dev/zero).
    fifo = os.path.join(work, "driver.fifo")
    os.mkfifo(fifo)
    process = subprocess.Popen([PROGRAM] + base + ["--d", "5", "--driver", fifo], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    with open(fifo, "wb") as writer:
        writer.write(b"fs = " + b"1" * 5000)
        writer.flush()
        try:
            out, err = process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            out, err = process.communicate()
    check("driver file without a line end", process.returncode == 2 and
          err.decode().startswith("dualreflex: --driver: %s:1: the line is longer than 4096 bytes\n" % fifo),
          (process.returncode, err))

# --- The JSON Schema, checked against real output ----------------------------
try:
    import jsonschema
except ImportError:
    jsonschema = None
    check("jsonschema installed", os.environ.get("CI") != "true", "python3-jsonschema is missing")
if jsonschema:
    schema = json.load(open(os.path.join(SOURCE, "doc", "dualreflex.schema.json")))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    runs = [base + ["--d", "5"], base + ["--d", "1"], base + ["--slot", "10x2", "--temperature", "20"],
            base + ["--d", "1:8:1", "--end-correction", "mixed"], ["--vb", "2", "--f1", "30", "--d", "3", "--imperial"],
            ["--vb", "-0.5", "--f1", "40", "--d", "5"], ["--vb", "1.5E20", "--f1", "40", "--d", "5"]]
    # With a driver: the summary, and with --response the rows; a summary with
    # nulls (no Xmax, the grid starting above F3), a sweep and a batch with driver columns.
    driver = ["--fs", "38", "--qts", "0.38", "--qes", "0.45", "--vas", "95L", "--re", "5.6", "--sd", "214"]
    runs += [base + ["--d", "5"] + driver + ["--xmax", "6"], base + ["--d", "5"] + driver + ["--response"],
             base + ["--d", "5"] + driver + ["--response", "--freq", "60:70", "--voltage", "30"],
             ["--vb", "2", "--f1", "30", "--d", "3", "--imperial", "--response", "--per-octave", "3"] + driver,
             base + ["--d", "3:6:1"] + driver + ["--power", "50", "--xmax", "0.3in"]]
    # With the box to cut, and a design whose plan cannot be made (null).
    runs += [base + ["--d", "5", "--build", "--brace", "5", "--vd", "2"],
             ["--vb", "2", "--f1", "30", "--d", "3", "--imperial", "--build"],
             base + ["--d", "5", "--build", "--inside", "8:?:8"]]
    # The box that suits the driver: the design's box and the free one.
    runs += [driver + ["--xmax", "6", "--align"], driver + ["--xmax", "0.24in", "--align=free", "--imperial"]]
    count = 0
    with tempfile.TemporaryDirectory() as folder:
        rows = os.path.join(folder, "drivers.csv")
        with open(rows, "w") as f:
            f.write("name,units,VB,F1,D,fs,qts,qes,vas,re,sd,xmax\nA,metric,60,40,5,38,0.38,0.45,95,5.6,214,6\n"
                    "B,imperial,2,30,3,,,,,,,\nC,metric,60,40,5,30,0.4,0.5,3.35ft3,8,51in2,\n")
        for args in (["--batch", rows], ["--batch", rows, "--response", "--per-octave", "2"] + driver):
            _, out, _ = run(args + ["--format", "json"])
            for obj in json_lines(out):
                errors = [e.message for e in validator.iter_errors(obj)]
                check("schema " + " ".join(args), errors == [], errors)
                count += 1
    for args in runs:
        _, out, _ = run(args + ["--format", "json"])
        for obj in json_lines(out):
            errors = [e.message for e in validator.iter_errors(obj)]
            check("schema " + " ".join(args), errors == [], errors)
            count += 1
    # The schema is no rubber stamp: objects it must refuse.
    good = json_lines(run(base + ["--d", "5", "--format", "json"])[1])[0]
    for broken in [dict(good, LVD="6.39"), {k: v for k, v in good.items() if k != "warnings"},
                   dict(good, units="furlongs"), dict(good, extra=1), dict(good, W=10),
                   dict(good, response=[])]:
        check("schema refuses", not validator.is_valid(broken), broken)
    simulated = json_lines(run(base + ["--d", "5", "--response", "--per-octave", "1"] + driver +
                               ["--format", "json"])[1])[0]
    summary, row = simulated["summary"], simulated["response"][0]
    for broken in [{k: v for k, v in simulated.items() if k != "summary"},
                   dict(simulated, summary=dict(summary, L0=None)),
                   dict(simulated, summary={k: v for k, v in summary.items() if k != "DMIN_VP"}),
                   dict(simulated, summary=dict(summary, VPPEAK_PORT=4)),
                   dict(simulated, response=[dict(row, SPL="94.4")]),
                   dict(simulated, response=[{k: v for k, v in row.items() if k != "ZPHASE"}]),
                   dict(simulated, response=[dict(row, GD2=1)]), dict(simulated, response=row)]:
        check("schema refuses a simulation", not validator.is_valid(broken), broken)
    aligned = json_lines(run(driver + ["--xmax", "6", "--align", "--format", "json"])[1])[0]
    for broken in [dict(aligned, LVD=1), {k: v for k, v in aligned.items() if k != "tradeoff"},
                   dict(aligned, best=dict(aligned["best"], MEETS="yes")),
                   dict(aligned, best={k: v for k, v in aligned["best"].items() if k != "F3"}),
                   dict(aligned, sealed=dict(aligned["sealed"], kind="closed")), dict(aligned, align="best")]:
        check("schema refuses a search", not validator.is_valid(broken), broken)
    check("schema objects", count >= 16, count)

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("all builder cases passed")
