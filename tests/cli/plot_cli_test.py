#!/usr/bin/env python3
"""--plot on the built program: the chart of a sweep's own designs, on
standard output in the locale's glyphs or as an SVG file, and the usage
errors without a sweep of one quantity.
Usage: plot_cli_test.py PROGRAM PLOT_TOOL"""
import csv
import io
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PROGRAM, TOOL = sys.argv[1], sys.argv[2]
NS = {"svg": "http://www.w3.org/2000/svg"}
failures = []


def run(args, locale="C.UTF-8"):
    env = dict(os.environ, LC_ALL=locale)
    result = subprocess.run([PROGRAM] + args, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=60, env=env)
    return result.returncode, result.stdout, result.stderr.decode()


def only_warnings(err):
    """Unbuildable designs are named on standard error, and nothing else is said."""
    return all(": warning: " in line for line in err.splitlines())


def designs(args):
    status, out, err = run(args + ["--format", "csv"])
    if status != 0:
        failures.append(f"{args}: status {status}, {err}")
    return list(csv.DictReader(io.StringIO(out.decode())))


def chart_of(quantity, unit, lvd_unit, points, mode):
    stdin = "".join(f"{x} {lvd}\n" for x, lvd in points)
    return subprocess.run([TOOL, quantity, unit, lvd_unit, mode], input=stdin.encode(),
                          capture_output=True, check=True, timeout=30).stdout


# The text chart: the module's chart of the very designs the sweep gives.
SWEEPS = [
    (["--vb", "60", "--f1", "40", "--d", "1:8:1"], "D", "cm", "cm"),
    (["--vb", "1:3:0.25", "--f1", "30", "--d", "3", "--imperial"], "VB", "cu ft", "in"),
    (["--vb", "60", "--f1", "20:80:5", "--d", "5"], "F1", "Hz", "cm"),
]
for args, quantity, unit, lvd_unit in SWEEPS:
    rows = designs(args)
    points = [(row[quantity], row["LVD"]) for row in rows]
    if len(points) < 5:
        failures.append(f"{args}: {len(points)} designs")
    for locale, mode in (("C.UTF-8", "utf8"), ("C", "ascii")):
        status, out, err = run(args + ["--plot"], locale)
        expected = chart_of(quantity, unit, lvd_unit, points, mode)
        if (status, out) != (0, expected) or not only_warnings(err):
            failures.append(f"{args} --plot in {locale}: status {status}, {err!r}\n"
                            f"{out.decode(errors='replace')}\nexpected\n{expected.decode()}")

# The chart stands in for the results on standard output in every format:
# no CSV header above it.
for extra in (["--format", "csv"], ["--format", "csv", "-o", "-"]):
    if run(SWEEPS[0][0] + ["--plot"] + extra)[:2] != run(SWEEPS[0][0] + ["--plot"])[:2]:
        failures.append(f"--plot {extra}: not the chart alone")

rows = designs(SWEEPS[0][0])
if [row["LVD"] for row in rows][:3] != ["-0.5442705750465393", "-0.1770823895931244",
                                        "1.101564884185791"]:
    failures.append(f"the D sweep's designs: {rows}")

# The SVG: the chart of the sweep's own designs.
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "chart.svg")
    status, out, err = run(SWEEPS[0][0] + ["--format", "csv", f"--plot={path}"])
    written = list(csv.DictReader(io.StringIO(out.decode())))
    if status != 0 or not only_warnings(err) or written != rows:
        failures.append(f"--plot=FILE: status {status}, {err!r}, results {written}")
    try:
        root = ET.parse(path).getroot()
        # The chart of the very designs the CSV gives (16 digits of each
        # single-precision quantity, which read back to it).
        expected = chart_of("D", "cm", "cm", [(row["D"], row["LVD"]) for row in rows], "svg")
        with open(path, "rb") as svg:
            if svg.read() != expected:
                failures.append("the SVG file is not the chart of the sweep's designs")
        summary = root.findtext("svg:text[@class='summary']", namespaces=NS)
        if summary != "LVD = 0 between D = 2 and 3 cm; no port can be built where LVD \u2264 0":
            failures.append(f"the SVG summary {summary!r}")
    except (OSError, ET.ParseError) as e:
        failures.append(f"the SVG file: {e}")
    if sorted(os.listdir(folder)) != ["chart.svg"]:
        failures.append(f"left in the folder: {os.listdir(folder)}")

    # A folder cannot be replaced by the chart: said, status 1, the folder kept.
    inside = os.path.join(folder, "taken.svg")
    os.mkdir(inside)
    status, out, err = run(SWEEPS[0][0] + [f"--plot={inside}"])
    if status != 1 or "taken.svg" not in err or not os.path.isdir(inside):
        failures.append(f"--plot=FOLDER: status {status}, {err!r}")
    if sorted(os.listdir(folder)) != ["chart.svg", "taken.svg"]:
        failures.append(f"left in the folder after a failed chart: {os.listdir(folder)}")

# Without a sweep of exactly one quantity, --plot is a usage error.
for args in (["--vb", "60", "--f1", "40", "--d", "5", "--plot"],
             ["--vb", "50:60:10", "--f1", "40", "--d", "4:5:1", "--plot"],
             ["--batch", "-", "--plot"]):
    status, out, err = run(args)
    if status != 2 or out or "--plot" not in err:
        failures.append(f"{args}: status {status}, out {out!r}, err {err!r}")

# With a driver, a design whose ports cannot be built has no simulation: it
# fails, and the caption counts it rather than call every port buildable.
DRIVER = ["--fs", "38", "--qts", "0.38", "--qes", "0.45", "--vas", "95", "--re", "5.6", "--sd", "214"]
status, out, err = run(["--vb", "20:60:10", "--f1", "40", "--d", "2"] + DRIVER + ["--plot"])
caption = out.decode().splitlines()[-1] if out else ""
if status != 1 or "every port can be built" in out.decode() or not caption.endswith(" failed"):
    failures.append(f"driver sweep caption: status {status}, {caption!r}, {err!r}")

for failure in failures:
    print("FAIL:", failure)
if not failures:
    print("--plot charts the sweep's own designs")
sys.exit(1 if failures else 0)
