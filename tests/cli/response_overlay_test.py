#!/usr/bin/env python3
"""--response with --plot for a sweep or a batch: the designs overlaid on one
chart, each design's SPL curve the one its own chart draws (read back through
each chart's axis), the legend naming the swept values or the rows' names, and
more designs than one chart tells apart a usage error.
Usage: response_overlay_test.py PROGRAM"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PROGRAM = sys.argv[1]
NS = {"svg": "http://www.w3.org/2000/svg"}
DRIVER = ["--fs", "30", "--qes", "0.4", "--qms", "3", "--vas", "50", "--re", "6", "--sd", "0.022"]
BOX = ["--vb", "60", "--f1", "40"]
failures = []


def run(args, stdin=b""):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    result = subprocess.run([PROGRAM] + args, input=stdin, capture_output=True, timeout=60,
                            env=env)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def svg_of(args, stdin=b""):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "chart.svg")
        status, _, err = run(args + ["--response", f"--plot={path}", "-o", os.devnull], stdin)
        if status != 0 or not os.path.exists(path):
            failures.append(f"{args}: status {status}, {err}")
            return None
        with open(path, "rb") as f:
            return ET.fromstring(f.read())


def spl_curves(root):
    """The SPL panel's curves by design number (0 for one design's), each as
    (F pixel, dB) through the panel's own axis: its ticks' lines and numbers."""
    panel = root.find("svg:g[@id='spl']", NS)
    ticks = panel.find("svg:g[@class='y-ticks']", NS)
    ys = [float(line.get("y1")) for line in ticks.findall("svg:line", NS)]
    numbers = [float(text.text) for text in ticks.findall("svg:text", NS)]
    (y0, v0), (y1, v1) = (ys[0], numbers[0]), (ys[-1], numbers[-1])
    curves = {}
    for line in panel.findall("svg:polyline[@class='spl']", NS):
        points = [tuple(float(v) for v in pair.split(",")) for pair in line.get("points").split()]
        curves[int(line.get("data-design", "0"))] = [
            (x, v0 + (y - y0) * (v1 - v0) / (y1 - y0)) for x, y in points]
    return curves


def same_curve(overlaid, own):
    """The same frequencies, and levels alike to what a tenth of a pixel
    holds on either axis."""
    return (len(overlaid) == len(own)
            and all(xa == xb and abs(la - lb) <= 0.1 for (xa, la), (xb, lb) in zip(overlaid, own)))


def legend(root):
    group = root.find(".//svg:g[@class='overlay-legend']", NS)
    if group is None:
        return None, []
    title = group.find("svg:text[@class='legend-title']", NS)
    labels = [entry.find("svg:text", NS).text for entry in group.findall("svg:g[@class='entry']", NS)]
    return (title.text if title is not None else None), labels


# A sweep of four port diameters: four curves, each its own design's.
root = svg_of(BOX + ["--d", "4:7:1"] + DRIVER)
if root is not None:
    curves = spl_curves(root)
    if sorted(curves) != [1, 2, 3, 4]:
        failures.append(f"sweep: SPL curves of designs {sorted(curves)}, not 1 to 4")
    for number, d in enumerate(["4", "5", "6", "7"], start=1):
        own = svg_of(BOX + ["--d", d] + DRIVER)
        if own is None or number not in curves:
            continue
        if not same_curve(curves[number], spl_curves(own)[0]):
            failures.append(f"sweep: design {number}'s curve is not that of --d {d} alone")
    title, labels = legend(root)
    if (title, labels) != ("D (cm)", ["4", "5", "6", "7"]):
        failures.append(f"sweep: the legend is {title!r} {labels}")

# A sweep of another quantity names it with its unit; imperial too.
root = svg_of(["--vb", "1:2:0.5", "--f1", "30", "--d", "3", "--imperial"] + DRIVER)
if root is not None and legend(root) != ("VB (cu ft)", ["1", "1.5", "2"]):
    failures.append(f"imperial sweep: the legend is {legend(root)}")

# A batch of named rows with drivers: the names; a row without a name, its place.
HEADER = "name,units,vb,f1,d,fs,qes,qms,vas,re,sd\n"
ROW = ",metric,60,40,{d},30,0.4,3,50,6,0.022\n"
batch = HEADER + "small" + ROW.format(d=4) + "mid" + ROW.format(d=5) + "large" + ROW.format(d=6)
root = svg_of(["--batch", "-"], batch.encode())
if root is not None:
    if legend(root) != (None, ["small", "mid", "large"]):
        failures.append(f"batch: the legend is {legend(root)}")
    if sorted(spl_curves(root)) != [1, 2, 3]:
        failures.append(f"batch: SPL curves of designs {sorted(spl_curves(root))}")
root = svg_of(["--batch", "-"], (HEADER + "a" + ROW.format(d=4) + ROW.format(d=5)).encode())
if root is not None and legend(root) != (None, ["a", "standard input:3"]):
    failures.append(f"batch without a name: the legend is {legend(root)}")

# No row with a driver: said, no chart, and the chart's file as it was.
EMPTY_ROW = ",metric,60,40,{d},,,,,,\n"
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "chart.svg")
    with open(path, "w") as f:
        f.write("old")
    status, out, err = run(["--batch", "-", "--response", f"--plot={path}", "-o", os.devnull],
                           (HEADER + "a" + EMPTY_ROW.format(d=4) + "b" + EMPTY_ROW.format(d=5))
                           .encode())
    with open(path) as f:
        kept = f.read()
    if status != 1 or "no design with a response to chart" not in err or kept != "old":
        failures.append(f"no driver in any row: status {status}, {err!r}, the file {kept!r}")

# The text chart for a terminal: a letter a design, the legend under it.
status, out, err = run(BOX + ["--d", "4:6:1", "--response", "--plot"] + DRIVER)
if status != 0 or not out.endswith("D (cm):  A 4  B 5  C 6\n") or len(out.splitlines()) > 24:
    failures.append(f"text overlay: status {status}, ends {out[-60:]!r}, {err}")

# More than twelve designs: a usage error, and no chart.
TOO_MANY = [
    (BOX + ["--d", "4:16:1"] + DRIVER, b"",
     "dualreflex: '--plot' with '--response' overlays at most 12 designs; the sweep has 13\n"),
    (["--batch", "-"] + DRIVER, (HEADER + "".join(f"r{k}" + ROW.format(d=4 + k / 10)
                                                   for k in range(13))).encode(),
     "dualreflex: '--plot' with '--response' overlays at most 12 designs; "
     "standard input:14 is the 13th row with a driver\n"),
]
for args, stdin, message in TOO_MANY:
    for plot in ["--plot", "--plot=chart.svg"]:
        with tempfile.TemporaryDirectory() as folder:
            status, out, err = run(args + ["--response", plot.replace("chart.svg",
                                   os.path.join(folder, "chart.svg"))], stdin)
            if status != 2 or message not in err or os.listdir(folder):
                failures.append(f"{args} {plot}: status {status}, {err!r}, {os.listdir(folder)}")
# Twelve are drawn.
root = svg_of(BOX + ["--d", "4:15:1"] + DRIVER)
if root is not None and len(legend(root)[1]) != 12:
    failures.append(f"twelve designs: the legend has {legend(root)[1]}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
