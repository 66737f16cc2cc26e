#!/usr/bin/env python3
"""The build plan's drawing read back as XML: the front view and the side
section are the plan's box to one scale, with the partition, the ports, their
tubes and the driver where the plan puts them, and the numbers written in the
design's unit. Every coordinate is in pixels: nothing is drawn through a
transform.
Usage: drawing_test.py DRAWING_TOOL"""
import subprocess
import sys
import xml.etree.ElementTree as ET

TOOL = sys.argv[1]
NS = {"svg": "http://www.w3.org/2000/svg"}
failures = []


def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what}: {detail}")


def drawing(mode):
    run = subprocess.run([TOOL, mode], capture_output=True, check=True, timeout=30)
    plan = {}
    for line in run.stderr.decode().splitlines():
        name, *values = line.split()
        plan[name] = [float(v) for v in values] if len(values) > 1 else float(values[0])
    return ET.fromstring(run.stdout), plan


def rects(root, group):
    return [{k: float(r.get(k)) for k in ("x", "y", "width", "height")}
            for r in root.findall(f"svg:g[@class='{group}']/svg:rect", NS)]


def extent(boxes):
    return (min(b["x"] for b in boxes), min(b["y"] for b in boxes),
            max(b["x"] + b["width"] for b in boxes), max(b["y"] + b["height"] for b in boxes))


for mode, unit in (("metric", "cm"), ("imperial", "in"), ("cutout", "cm")):
    root, plan = drawing(mode)
    decimals = 1 if unit == "cm" else 2
    check(f"{mode}: size", (root.get("width"), root.get("height")) == ("960.0", "720.0"),
          (root.get("width"), root.get("height")))
    for element in root.iter():
        check(f"{mode}: no transform", element.get("transform") is None, element.tag)
    walls = rects(root, "walls")
    check(f"{mode}: ten panels drawn", len(walls) == 10, len(walls))
    front, section = extent(walls[:5]), extent(walls[5:])
    scale = (front[2] - front[0]) / plan["outer_width"]
    tolerance = 0.11 / scale  # a tenth of a pixel each way, in the design's unit

    def near(what, pixels, value):
        check(f"{mode}: {what}", abs(pixels / scale - value) <= tolerance, (pixels / scale, value))

    near("front view's height", front[3] - front[1], plan["outer_height"])
    near("section's depth", section[2] - section[0], plan["outer_depth"])
    near("section's height", section[3] - section[1], plan["outer_height"])
    T = plan["wall"]
    inner_left = front[0] + T * scale
    inner_bottom = front[3] - T * scale
    # The partition: its lower face where the plan puts it, in both views.
    dashes = [float(l.get("y1")) for l in root.findall("svg:g[@class='partition']/svg:line", NS)]
    near("partition's lower face, front", inner_bottom - max(dashes), plan["partition_bottom"])
    near("partition's thickness, front", max(dashes) - min(dashes), T)
    partition = walls[9]
    near("partition's lower face, section", inner_bottom - (partition["y"] + partition["height"]),
         plan["partition_bottom"])
    near("partition's thickness, section", partition["height"], T)
    # Ports 1 and 3 on the baffle, their tubes in the section.
    circles = root.findall("svg:g[@class='ports']/svg:circle", NS)
    tubes = rects(root, "ports")
    check(f"{mode}: two holes on the baffle, three tubes", (len(circles), len(tubes)) == (2, 3))
    for circle, name in zip(circles, ("port1", "port3")):
        x, y, inside, bend, length = plan[name]
        near(f"{name}'s radius", float(circle.get("r")), plan["D"] / 2)
        near(f"{name}'s x", float(circle.get("cx")) - inner_left, x)
        near(f"{name}'s y", inner_bottom - float(circle.get("cy")), y)
    for tube, name in zip(tubes, ("port1", "port2", "port3")):
        x, y, inside, bend, length = plan[name]
        along = tube["height"] if name == "port2" else tube["width"]
        across = tube["width"] if name == "port2" else tube["height"]
        near(f"{name}'s tube across", across, plan["D"])
        if bend:  # drawn up to half a diameter short of the wall it meets
            check(f"{mode}: {name}'s tube cut short", along / scale < T + inside, along / scale)
        else:
            near(f"{name}'s tube", along, T + inside)
        if name == "port2":
            near("port 2 behind the baffle", tube["x"] + tube["width"] / 2 - section[0], T + y)
            near("port 2 from the partition's lower face", inner_bottom - (tube["y"] + tube["height"]),
                 plan["partition_bottom"])
        else:
            near(f"{name}'s tube from the front", tube["x"] - section[0], 0)
            near(f"{name}'s tube level with its hole", inner_bottom - (tube["y"] + tube["height"] / 2), y)
    # The driver: its cutout when given, else the room for one, dashed.
    driver = root.find("svg:g[@class='driver']", NS)
    disc = driver.find("svg:circle", NS)
    diameter = plan["driver_cutout"] or plan["driver_room"]
    near("driver's radius", float(disc.get("r")), diameter / 2)
    check(f"{mode}: the driver's room dashed, a cutout not",
          (driver.get("stroke-dasharray") is None) == (plan["driver_cutout"] > 0))
    # The numbers, in the design's unit.
    texts = [t.text for t in root.iter("{http://www.w3.org/2000/svg}text")]
    for name, value in (("outer width", plan["outer_width"]), ("outer height", plan["outer_height"]),
                        ("outer depth", plan["outer_depth"]),
                        ("partition height", plan["partition_bottom"])):
        label = f"{value:.{decimals}f} {unit}"
        check(f"{mode}: {name} labelled {label}", label in texts, texts)
    for name in ("port1", "port2", "port3"):
        label = f"port {name[-1]}: {plan[name][4]:.{decimals}f} {unit}"
        check(f"{mode}: {label}", label in texts, texts)
    bends = sum(plan[name][3] for name in ("port1", "port2", "port3"))
    check(f"{mode}: a bend said for each port that needs one", texts.count("needs a bend") == bends,
          (texts.count("needs a bend"), bends))
    if mode == "imperial":
        check("imperial: its ports need bends", bends == 3, bends)

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("the drawing is the plan's box")
