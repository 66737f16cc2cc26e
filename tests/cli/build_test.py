#!/usr/bin/env python3
"""The box to cut (--build) and the response files (--format frd, zma)
against the built program: the README's design's chambers rebuilt from the
printed plan, the plan in every form, the options' errors, and FRD and ZMA
read back into the numbers of the same run's CSV.
Usage: build_test.py PROGRAM"""
import csv
import io
import json
import math
import os
import subprocess
import sys
import tempfile

PROGRAM = os.path.abspath(sys.argv[1])
failures = []
README = ["--vb", "60", "--f1", "40", "--d", "5"]
DRIVER = ["--fs", "38", "--qts", "0.38", "--qes", "0.45", "--vas", "95L", "--re", "5.6", "--sd", "214"]


def run(args):
    result = subprocess.run([PROGRAM] + args, capture_output=True, timeout=60)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s %s" % (name, detail))


def numbers(line):
    return [float(w) for w in line.replace(",", " ").split() if w.replace(".", "", 1).isdigit()]


def rebuilt(text, D, LVD, wall, brace, vd):
    """V1 and V2 from the text's inside size and partition, less the ports'
    air (each tube's length beyond the wall or the partition it passes), the
    driver and the bracing; the design's VB, V1 and V2 give the bracing's
    share, as the plan says it is taken."""
    lines = text.splitlines()
    inside = next(l for l in lines if l.startswith("inside:"))
    W, H, Dp = numbers(inside)[:3]
    partition = numbers(next(l for l in lines if l.startswith("partition:")))[0]
    tube = math.pi * (D / 2) ** 2 * (LVD - wall) / 1000
    gross2 = W * Dp * partition / 1000
    gross1 = W * Dp * (H - partition - wall) / 1000
    return gross1, gross2, tube


# The README's design, plain and with bracing and a driver's own volume: the
# chambers from the printed numbers are V1 and V2 to 0.5 %.
for extra, brace, vd in (([], 0, 0), (["--brace", "5", "--vd", "2"], 5, 2),
                         (["--wall", "25mm", "--shape", "1:1:1"], 0, 0),
                         (["--inside", "35:?:30"], 0, 0), (["--outside", "?:70:30"], 0, 0)):
    status, out, err = run(README + ["--build"] + extra)
    check("README plan status " + " ".join(extra), status == 0 and err == "", err)
    LVD = float(next(l for l in out.splitlines() if l.startswith("LVD =")).split()[2])
    wall = 2.5 if "--wall" in extra else 1.8
    gross1, gross2, tube = rebuilt(out, 5, LVD, wall, brace, vd)
    V1 = gross1 - 2 * tube - vd - 40 * brace / 100
    V2 = gross2 - tube - 20 * brace / 100
    check("README V1 " + " ".join(extra), abs(V1 / 40 - 1) < 0.005, V1)
    check("README V2 " + " ".join(extra), abs(V2 / 20 - 1) < 0.005, V2)
    inside = numbers(next(l for l in out.splitlines() if l.startswith("inside:")))
    outside = numbers(next(l for l in out.splitlines() if l.startswith("outside:")))
    for a, b in zip(inside, outside):
        check("outside is inside and two walls " + " ".join(extra), abs(b - a - 2 * wall) < 0.011, (a, b))
    if "--inside" in extra:
        check("inside kept", inside[0] == 35 and inside[2] == 30, inside)
    if "--outside" in extra:
        check("outside kept", outside[1] == 70 and outside[2] == 30, outside)

# The free box is the box cut: V1 its share of VB, each port cut to its own
# length (the summary's LVD1..3), the chambers' nets from them.
status, out, err = run(["--vb", "66", "--f1", "40", "--d", "5"] + DRIVER +
                       ["--share", "0.7", "--tune", "40,40,60", "--build", "--format", "json"])
check("free box plan status", status == 0, err)
if status == 0:
    design = json.loads(out)
    plan = design["build"]
    check("free box V1 net", abs(plan["V1"]["gross"] - plan["V1"]["ports"] - plan["V1"]["driver"] -
                                 plan["V1"]["bracing"] - 0.7 * 66) < 1e-6, plan["V1"])
    check("free box V2 net", abs(plan["V2"]["gross"] - plan["V2"]["ports"] - plan["V2"]["driver"] -
                                 plan["V2"]["bracing"] - 0.3 * 66) < 1e-6, plan["V2"])
    summary = design["summary"]
    inside = [port["inside"] for port in plan["ports"]]
    check("free box ports cut to LVD1..3", len(set(summary[k] for k in ("LVD1", "LVD2", "LVD3"))) == 3 and
          len(set(inside)) == 3, (summary, inside))

# Every form: the table in mm, CSV's cut list a panel a row, JSON's chambers.
_, table, _ = run(README + ["--build", "--format", "table"])
check("table in mm", "box to cut (W x H x D; walls 18.0 mm)" in table, table)
status, out, _ = run(README + ["--build", "--format", "csv"])
rows = list(csv.DictReader(io.StringIO(out)))
check("csv cut list", status == 0 and [r["panel"] for r in rows] ==
      ["top", "bottom", "side", "front baffle", "back", "partition"], out)
check("csv sides two", rows and rows[2]["count"] == "2" and rows[0]["unit"] == "cm", rows)
status, out, _ = run(README + ["--build", "--format", "json", "--brace", "5"])
plan = json.loads(out)["build"]
check("json joints, one value", plan["joints"] == "top and bottom over the sides; the sides between them; front baffle, "
      "back and partition between the sides", plan["joints"])
inner = plan["inside"]
for chamber, height, net in (("V1", inner["height"] - plan["partitionTop"], 40),
                             ("V2", plan["partitionBottom"], 20)):
    c = plan[chamber]
    gross = inner["width"] * inner["depth"] * height / 1000
    check("json gross " + chamber, abs(gross - c["gross"]) < 1e-6, (gross, c))
    check("json net " + chamber, abs(c["gross"] - c["ports"] - c["driver"] - c["bracing"] - net) < 1e-6, c)
# Each design of a sweep gets its plan; its rows carry its number.
_, out, _ = run(["--vb", "60", "--f1", "40", "--d", "4:6:1", "--build", "--format", "csv"])
check("sweep csv", [r["DESIGN"] for r in csv.DictReader(io.StringIO(out))] ==
      [str(n) for n in (1,) * 6 + (2,) * 6 + (3,) * 6], out)
_, out, _ = run(["--vb", "60", "--f1", "40", "--d", "4:6:1", "--build"])
check("sweep text blocks", out.count("BUILD PLAN") == 3, out)
# A batch: each row its plan, in its own units; a slot's row has none and fails.
with tempfile.TemporaryDirectory() as folder:
    rows_file = os.path.join(folder, "rows.csv")
    with open(rows_file, "w") as f:
        f.write("name,units,VB,F1,D,W,H\nA,metric,60,40,5,,\nB,imperial,2,30,3,,\nS,metric,60,40,,5,3\n")
    status, out, err = run(["--batch", rows_file, "--build", "--format", "csv"])
    got = [(r["DESIGN"], r["name"], r["unit"]) for r in csv.DictReader(io.StringIO(out))]
    check("batch csv", status == 1 and got == [("1", "A", "cm")] * 6 + [("2", "B", "in")] * 6 and
          "rows.csv:4: no build plan" in err, (status, got, err))
    status, out, err = run(["--batch", rows_file, "--build", "--format", "json"])
    plans = [json.loads(line)["build"] for line in out.splitlines()]
    check("batch json", status == 1 and len(plans) == 3 and plans[2] is None and
          plans[1]["lengthUnit"] == "in", (status, plans))

# A port longer than its chamber is deep: a warning on standard error, in
# the plan and in JSON's warnings.
status, out, err = run(["--vb", "2", "--f1", "30", "--d", "3", "--imperial", "--build", "--format", "json"])
obj = json.loads(out)
check("bend", status == 0 and "needs a bend" in err and any("needs a bend" in w for w in obj["warnings"])
      and obj["build"]["lengthUnit"] == "in", (err, obj["warnings"]))
# A driver file's vd is the driver's own volume; --vd over it.
with tempfile.TemporaryDirectory() as folder:
    driver = os.path.join(folder, "woofer.txt")
    with open(driver, "w") as f:
        f.write("fs = 38\nqts = 0.38\nqes = 0.45\nvas = 95L\nre = 5.6\nsd = 214\nvd = 1.5\n")
    for args, volume in ((["--driver", driver], 1.5), (["--driver", driver, "--vd", "0.1ft3"], 2.8317)):
        _, out, err = run(README + ["--build", "--format", "json"] + args)
        got = json.loads(out)["build"]["V1"]["driver"] if out else None
        check("vd " + " ".join(args), got is not None and abs(got - volume) < 1e-3, (got, err))
    # The drawing: one design's SVG in its file.
    drawing = os.path.join(folder, "box.svg")
    status, _, err = run(README + ["--build", "--drawing=" + drawing])
    check("drawing", status == 0 and open(drawing).read().startswith("<?xml"), err)
    # No plan, no drawing: the old file stays, the results are still written.
    with open(drawing, "w") as f:
        f.write("old")
    status, out, err = run(README + ["--build", "--inside", "8:?:8", "--drawing=" + drawing])
    check("no drawing", status == 1 and open(drawing).read() == "old" and "LVD =" in out, err)

# Errors: the request's are usage errors (2); a design whose box cannot be
# planned is a failed design (1), its results still written.
for args, status, words in (
        (["--build", "--wall", "18"], 2, "needs its unit"),
        (["--build", "--wall", "-1mm"], 2, "positive thickness"),
        (["--wall", "18mm"], 2, "'--wall' goes with '--build'"),
        (["--build", "--shape", "1:0:1"], 2, "three positive numbers"),
        (["--build", "--inside", "30:?:?"], 2, "one side '?'"),
        (["--build", "--shape", "1:1:1", "--inside", "30:?:30"], 2, "give one"),
        (["--build", "--brace", "100"], 2, "below 100"),
        (["--build", "--vd", "-1"], 2, "--vd"),
        (["--build", "--format", "csv", "--response"] + DRIVER, 2, "one at a time"),
        (["--build", "--format", "frd", "--response"] + DRIVER, 2, "FRD or ZMA"),
        (["--build", "--inside", "8:?:8"], 1, "ports do not fit"),
        (["--build", "--outside", "3:?:30"], 1, "two walls"),
):
    got, out, err = run(README + args)
    check("error " + " ".join(args), got == status and words in err, (got, err))
    if status == 1:
        check("results kept " + " ".join(args), "LVD =" in out, out)
got, _, err = run(["--vb", "60", "--f1", "40", "--slot", "5x3", "--build"])
check("slot", got == 2 and "round ports" in err, err)
got, _, err = run(["--vb", "60", "--f1", "40", "--d", "4:5:1", "--build", "--drawing=x.svg"])
check("drawing of a sweep", got == 2 and "one design" in err, err)

# FRD and ZMA: the same numbers as the CSV of the same run.
def table_of(text):
    return [tuple(float(x) for x in line.split()) for line in text.splitlines() if not line.startswith("*")]


def words_of(text):
    return [tuple(line.split()) for line in text.splitlines() if not line.startswith("*")]


base = README + DRIVER + ["--response", "--per-octave", "6"]
# The CSV's digits, the frequency's too: below 0.1 Hz two significant digits,
# so that no two lines of a file say the same frequency.
for grid in ([], ["--freq", "0.001:0.2"]):
    _, out, _ = run(base + grid + ["--format", "csv"])
    rows = list(csv.DictReader(io.StringIO(out)))
    status, frd, err = run(base + grid + ["--format", "frd"])
    check("frd status %s" % grid, status == 0, err)
    check("frd header %s" % grid, frd.startswith("* dualreflex: design 1: VB 60 L") and "2.83 V RMS" in frd and
          "1 m" in frd, frd[:200])
    check("frd numbers %s" % grid, words_of(frd) == [(r["F"], r["SPL"], r["PHASE"]) for r in rows], frd[:300])
    _, zma, _ = run(base + grid + ["--format", "zma"])
    check("zma numbers %s" % grid, words_of(zma) == [(r["F"], r["Z"], r["ZPHASE"]) for r in rows], zma[:300])
    check("frd rows %s" % grid, len(rows) > 10 and len(set(r["F"] for r in rows)) == len(rows))
for args, words in ((README + ["--format", "frd"], "--response"),
                    (["--vb", "60", "--f1", "40", "--d", "4:5:1", "--format", "zma", "--response"] + DRIVER, "-o DIR/")):
    got, _, err = run(args)
    check("frd error " + " ".join(args), got == 2 and words in err, err)
with tempfile.TemporaryDirectory() as folder:
    sweep = ["--vb", "60", "--f1", "40", "--d", "4:5:1", "--name", "my box/1", "--response",
             "--per-octave", "6"] + DRIVER
    status, out, err = run(sweep + ["--format", "frd", "-o", folder + "/"])
    check("frd folder", status == 0 and out == "" and sorted(os.listdir(folder)) ==
          ["my_box_1-1.frd", "my_box_1-2.frd"], (status, err, os.listdir(folder)))
    _, out, _ = run(sweep + ["--format", "csv"])
    rows = list(csv.DictReader(io.StringIO(out)))
    for n in (1, 2):
        text = open(os.path.join(folder, "my_box_1-%d.frd" % n)).read()
        check("frd of design %d" % n, table_of(text) ==
              [(float(r["F"]), float(r["SPL"]), float(r["PHASE"])) for r in rows if r["DESIGN"] == str(n)])
        check("frd names design %d" % n, "my box/1 (design %d)" % n in text.splitlines()[0])
    # A batch: a file a row that has a driver, none for a row without one.
    rows_file = os.path.join(folder, "rows.csv")
    with open(rows_file, "w") as f:
        f.write("name,units,VB,F1,D,fs,qts,qes,vas,re,sd\nA,metric,60,40,5,38,0.38,0.45,95,5.6,214\n"
                "B,metric,60,40,6,,,,,,\n")
    out_dir = os.path.join(folder, "rows") + "/"
    os.mkdir(out_dir)
    run(["--batch", rows_file, "--response", "--format", "zma", "-o", out_dir])
    check("zma batch files", os.listdir(out_dir) == ["A-1.zma"], os.listdir(out_dir))
    got, _, err = run(sweep + ["--format", "zma", "-o", os.path.join(folder, "none") + "/"])
    check("frd missing folder", got == 1 and "cannot write" in err, err)

for failure in failures:
    print("FAIL:", failure)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
