#!/usr/bin/env python3
"""The SVG chart read back as XML: its curve is the sweep's own designs, and
the curve, the designs, the ticks, the zero line and the shaded region where
no port can be built all sit where the axes put their values: the swept
quantity's span across the plot area, the LVD axis from its lowest number at
the bottom to its highest at the top. Every point is in pixels already: no
stroke is scaled by a transform.
Usage: plot_svg_test.py PLOT_TOOL"""
import math
import subprocess
import sys
import xml.etree.ElementTree as ET

TOOL = sys.argv[1]
NS = {"svg": "http://www.w3.org/2000/svg"}
failures = []


def near(a, b, tolerance=0.06):  # positions are written to a tenth of a pixel
    return abs(a - b) <= tolerance


def chart(quantity, unit, lvd_unit, points):
    stdin = "".join(f"{x} {lvd}\n" for x, lvd in points)
    out = subprocess.run([TOOL, quantity, unit, lvd_unit, "svg"], input=stdin.encode(),
                         capture_output=True, check=True, timeout=30).stdout
    return ET.fromstring(out)


def axes_of(root, points):
    """The plot area's corners and the map from (x, LVD) to pixels."""
    corners = [tuple(float(v) for v in pair.split(","))
               for pair in root.find("svg:g[@class='axes']/svg:polyline", NS).get("points").split()]
    left, top = corners[0]
    right, bottom = corners[2]
    xs = [float(x) for x, _ in points if math.isfinite(float(x))]
    lo, hi = min(xs), max(xs)
    if lo == hi:  # a single value gets a tenth of itself on both sides
        room = abs(lo) / 10 if lo else 1
        lo, hi = lo - room, hi + room
    numbers = [float(t.text) for t in root.findall("svg:g[@class='y-ticks']/svg:text", NS)]
    low, high = min(numbers), max(numbers)
    return corners, lambda x, y: (left + (x - lo) / (hi - lo) * (right - left),
                                  bottom - (y - low) / (high - low) * (bottom - top))


def strokes_unscaled(root):
    """No transform but a text's own turn, no stroke that asks not to be scaled."""
    for element in root.iter():
        transform = element.get("transform")
        if transform is not None and (element.tag != "{http://www.w3.org/2000/svg}text"
                                      or "scale" in transform or "matrix" in transform):
            return f"{element.tag} has the transform {transform!r}"
        if element.get("vector-effect") is not None:
            return f"{element.tag} has a vector-effect"
    return None


def once_a_pixel_column(run, place):
    """The designs of a run that the curve draws: of more than four in one
    pixel column (the whole pixels of x), the first, the lowest, the highest
    and the last, in their order; four or fewer whole."""
    def column(d):
        return math.floor(round(place(*d)[0] * 10) / 10)
    kept, first = [], 0
    while first < len(run):
        end = first + 1
        while end < len(run) and column(run[end]) == column(run[first]):
            end += 1
        group = list(range(first, end))
        if len(group) > 4:
            ys = [place(*run[i])[1] for i in group]
            group = sorted({first, group[ys.index(min(ys))], group[ys.index(max(ys))], end - 1})
        kept += [run[i] for i in group]
        first = end
    return kept


def check_chart(name, quantity, unit, lvd_unit, points, summary, crossings):
    def fail(what):
        failures.append(f"{name}: {what}")

    root = chart(quantity, unit, lvd_unit, points)
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        fail(f"root element {root.tag}")
        return
    if root.findtext("svg:title", namespaces=NS) != f"LVD against {quantity}":
        fail(f"title {root.findtext('svg:title', namespaces=NS)!r}")

    # The curve: the finite designs in the order of x, one polyline a run.
    ordered = sorted(points, key=lambda p: float(p[0]))
    runs, run = [], []
    for x, lvd in ordered:
        if math.isfinite(float(lvd)):
            run.append((float(x), float(lvd)))
        elif run:
            runs.append(run)
            run = []
    if run:
        runs.append(run)
    unscaled = strokes_unscaled(root)
    if unscaled:
        fail(unscaled)
    corners, place = axes_of(root, points)
    left, top = corners[0]
    right, bottom = corners[2]
    group = root.find("svg:g[@class='sweep']", NS)
    drawn = [[tuple(float(v) for v in pair.split(",")) for pair in line.get("points").split()]
             for line in group.findall("svg:polyline[@class='curve']", NS)]
    # Each pixel column once: where more than four designs fall in one, the
    # first, the lowest, the highest and the last of them, in their order.
    kept = [once_a_pixel_column(run, place) for run in runs]
    if [len(line) for line in drawn] != [len(run) for run in kept] or not all(
            near(p[0], place(*d)[0]) and near(p[1], place(*d)[1])
            for line, run in zip(drawn, kept) for p, d in zip(line, run)):
        fail(f"curve {drawn} for the designs {kept}")

    finite = [p for r in runs for p in r]
    for x, lvd in finite:
        px, py = place(x, lvd)
        if not (left - 0.01 <= px <= right + 0.01 and top - 0.01 <= py <= bottom + 0.01):
            fail(f"design ({x}, {lvd}) at ({px}, {py}), outside the plot")
    dots = [(float(c.get("cx")), float(c.get("cy")))
            for c in root.findall("svg:g[@class='designs']/svg:circle", NS)]
    if len(points) > 200:
        if dots:
            fail(f"{len(dots)} design dots for {len(points)} designs")
    elif len(dots) != len(finite) or not all(
            near(dot[0], place(*p)[0]) and near(dot[1], place(*p)[1]) for dot, p in zip(dots, finite)):
        fail(f"design dots {dots}")

    # Each tick's number at its tick mark, in the curve's scale.
    for axis, attribute in (("x-ticks", "x1"), ("y-ticks", "y1")):
        texts = root.findall(f"svg:g[@class='{axis}']/svg:text", NS)
        if len(texts) < 2:
            fail(f"{len(texts)} {axis}")
        lines = root.findall(f"svg:g[@class='{axis}']/svg:line", NS)
        for text in texts:
            value = float(text.text)
            at = place(value, 0)[0] if axis == "x-ticks" else place(0, value)[1]
            if not any(near(float(line.get(attribute)), at) for line in lines):
                fail(f"{axis} number {text.text} has no tick at {at}")

    # The zero line, and below it the shaded region to the bottom of the plot.
    zero = place(0, 0)[1]
    line = root.find("svg:line[@class='zero']", NS)
    if not (near(float(line.get("y1")), zero) and near(float(line.get("y2")), zero)):
        fail(f"zero line at {line.get('y1')}, LVD = 0 is at {zero}")
    region = root.find("svg:g[@class='unbuildable']/svg:rect", NS)
    y, height = float(region.get("y")), float(region.get("height"))
    if not (near(y, zero) and near(y + height, bottom) and height > 0
            and near(float(region.get("x")), left)
            and near(float(region.get("width")), right - left)):
        fail(f"unbuildable region {region.attrib}, LVD = 0 at {zero}, plot {corners}")
    if all(lvd <= 0 for _, lvd in finite) and finite and not near(y, top):
        fail("with no buildable design the zero line is not at the top")

    marks = root.findall("svg:g[@class='crossings']/svg:circle", NS)
    if len(marks) != len(crossings):
        fail(f"{len(marks)} crossings marked, {len(crossings)} expected")
    for mark, (low, high) in zip(marks, crossings):
        if not (near(float(mark.get("cy")), zero)
                and place(low, 0)[0] - 0.06 <= float(mark.get("cx")) <= place(high, 0)[0] + 0.06):
            fail(f"crossing mark {mark.attrib} outside {low} .. {high}")
    text = root.findtext("svg:text[@class='summary']", namespaces=NS)
    if text != summary:
        fail(f"summary {text!r}")


PORT_SWEEP = [("1", "-0.5442705750465393"), ("2", "-0.1770823895931244"),
              ("3", "1.101564884185791"), ("4", "3.291670322418213"),
              ("5", "6.393235683441162"), ("6", "10.40625953674316"),
              ("7", "15.33074188232422"), ("8", "21.16668128967285")]

check_chart("port sweep", "D", "cm", "cm", PORT_SWEEP,
            "LVD = 0 between D = 2 and 3 cm; no port can be built where LVD \u2264 0", [(2, 3)])
check_chart("port sweep, shuffled", "D", "cm", "cm", PORT_SWEEP[3:] + PORT_SWEEP[:3],
            "LVD = 0 between D = 2 and 3 cm; no port can be built where LVD \u2264 0", [(2, 3)])
check_chart("all negative", "D", "in", "in",
            [("0.5", "-2.5"), ("1", "-2.2"), ("1.5", "-1.4"), ("2", "-0.3")],
            "LVD \u2264 0 at every D: no port can be built", [])
check_chart("one design", "VB", "l", "cm", [("60", "6.393235683441162")],
            "LVD > 0 at every VB: every port can be built", [])
check_chart("all equal", "F1", "Hz", "cm", [("30", "2"), ("35", "2"), ("40", "2")],
            "LVD > 0 at every F1: every port can be built", [])
check_chart("a gap", "F1", "Hz", "cm",
            [("20", "4"), ("25", "1"), ("30", "nan"), ("35", "-1"), ("40", "-2")],
            "LVD = 0 between F1 = 25 and 35 Hz; no port can be built where LVD \u2264 0; "
            "1 design failed", [])
# Designs that failed are counted, not said to be buildable.
check_chart("gaps among buildable designs", "VB", "l", "cm",
            [("10", "nan"), ("20", "nan"), ("30", "2"), ("40", "3")],
            "LVD > 0 at every drawn VB; 2 designs failed", [])
check_chart("a gap among unbuildable designs", "VB", "l", "cm",
            [("10", "-2"), ("20", "nan"), ("30", "-1")],
            "LVD \u2264 0 at every drawn VB: no port can be built; 1 design failed", [])
check_chart("a design at zero", "VB", "ft\u00b3", "in", [("3", "1"), ("1", "-1"), ("2", "0")],
            "LVD = 0 at VB = 2 ft\u00b3; no port can be built where LVD \u2264 0", [(2, 2)])
check_chart("names to escape", 'W&H<"', "in", "in", [("1", "1"), ("2", "2")],
            'LVD > 0 at every W&H<": every port can be built', [])
# A long sweep: its curve has each pixel column once, and no dots.
LONG = [(f"{1 + i / 1000}", f"{(1 + i / 1000) ** 2 - 2}") for i in range(5001)]
check_chart("a long sweep", "D", "cm", "cm", LONG,
            "LVD = 0 between D = 1.414 and 1.415 cm; no port can be built where LVD \u2264 0",
            [(1.414, 1.415)])

for failure in failures:
    print("FAIL:", failure)
if not failures:
    print("the SVG charts read back as their sweeps")
sys.exit(1 if failures else 0)
