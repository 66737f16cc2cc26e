#!/usr/bin/env python3
"""The driver's side of the command line against the built program: worked
designs with a driver against the independent circuit model of
tests/acoustics/reference_model.py (fed with the design's stored V1, V2, A,
LVD and D as the program's own JSON prints them), every output form, the
summary's values checked by what they promise (re-run at VMAX_X, VMAX_VP and
DMIN_VP), the warnings, the usage errors, the driver file, batch columns,
values with units and the charts of --plot.
Usage: response_test.py PROGRAM SOURCE_DIR"""
import csv
import io
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "tests", "acoustics"))
import reference_model as ref  # noqa: E402

PROGRAM = sys.argv[1]
failures = []

# A 10-inch woofer as its datasheet gives it.
DRIVER = ["--fs", "38", "--qts", "0.38", "--qes", "0.45", "--vas", "95L", "--re", "5.6",
          "--sd", "214", "--xmax", "6", "--le", "0.9mH"]
DESIGN = ["--vb", "60", "--f1", "40", "--d", "5"]
DECIMALS = {"F": 2, "SPL": 2, "PHASE": 1, "GD": 2, "X": 3, "VP1": 2, "VP2": 2, "VP3": 2,
            "Z": 3, "ZPHASE": 1}
# The rows' columns after those: the highest level within the limits, and which limit.
LIMIT_KEYS = ["MAXSPL", "LIMIT"]
ROW_KEYS = list(DECIMALS) + LIMIT_KEYS
SUMMARY_DECIMALS = {"L0": 2, "F3": 2, "F6": 2, "DIP": 2, "DIP_F": 2, "PEAK": 2, "PEAK_F": 2, "RIPPLE": 2,
                    "XPEAK": 3, "XPEAK_F": 2, "VPPEAK": 2, "VPPEAK_PORT": 0, "VPPEAK_F": 2, "VMAX_X": 2,
                    "VMAX_X_F": 2, "VMAX_VP": 2, "VMAX_P": 2, "DMIN_VP": 2, "F1_BUILT": 2, "F2_BUILT": 2}
SUMMARY_UNITS = ["DB", "HZ", "HZ", "DB", "HZ", "DB", "HZ", "DB", "MM", "HZ", "M/S", "2", "HZ", "V", "HZ", "V",
                 "V", "CM", "HZ", "HZ"]
COMPARED = ["SPL", "PHASE", "X", "VP1", "VP2", "VP3", "Z", "ZPHASE"]
UNITS = {"F": "Hz", "SPL": "dB", "PHASE": "deg", "GD": "ms", "X": "mm", "VP1": "m/s",
         "VP2": "m/s", "VP3": "m/s", "Z": "ohm", "ZPHASE": "deg", "MAXSPL": "dB"}


def run(args, stdin=b""):
    result = subprocess.run([PROGRAM] + args, input=stdin, capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def quiet(err):
    """Whether standard error says nothing but that the box as built (the
    ports' real ends, cut for K = 1) tunes off F1 and F2."""
    return all(" warning: as built, the ports' real ends " in line for line in err.splitlines())


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s %s" % (name, detail))


def within_last_digit(got, want, decimals, wrap=False):
    """Whether the printed number is the value rounded, give or take one in its last digit."""
    difference = float(got) - want
    if wrap:
        difference = (difference + 180) % 360 - 180
    return abs(difference) <= 1.0001 * 10.0 ** -decimals


def json_of(args):
    status, out, err = run(args + ["--format", "json"])
    check("json status " + " ".join(args), status == 0, "%d %s" % (status, err))
    return json.loads(out) if status == 0 else None


# --- Worked designs against the independent model ---------------------------------
VENT_SPEED = {  # the speed of sound that each unit system's vent constant stands for
    "metric": math.sqrt(29290 * 4 * math.pi ** 2 * 1000) / 100,
    "imperial": math.sqrt(2628 * 4 * math.pi ** 2 * 1728) * 0.0254,
}
SI = {  # the design's volume, area and length units in SI
    "metric": (1e-3, 1e-4, 1e-2),
    "imperial": (0.028316846592, 0.0254 ** 2, 0.0254),
}


def reference_of(design, datasheet, extra):
    """The reference model's inputs for a design as the program stored it."""
    volume, area, length = SI[design["units"]]
    p = dict(datasheet)
    p.update(v1=design["V1"] * volume, v2=design["V2"] * volume, a=design["A"] * area,
             lvd=design["LVD"] * length, d=design["D"] * length, f1=design["F1"],
             k=design.get("K", 1.0))
    if "K" not in design:  # as built: cut for K = 1, the air moving with the ports' real ends
        p.update(k1=0.732, k2=0.85, k3=0.732)
    if "T" in design:
        p["T"] = design["T"]
    else:
        p["c"] = VENT_SPEED[design["units"]]
    tune = extra.pop("tune", None) if isinstance(extra, dict) else None
    p.update(extra)
    if tune:  # the free box: V1 = S VB, each port cut to its own tuning with its chamber (K = 1)
        share, fps = tune
        c = p["c"]
        vb = p["v1"] + p["v2"]
        p.update(v1=share * vb, v2=vb - share * vb, fr=0)
        for n, (fp, v) in enumerate(zip(fps, (p["v1"], p["v2"], p["v2"])), 1):
            p["lvd%d" % n] = p["a"] * c ** 2 / ((2 * math.pi * fp) ** 2 * v) - p["k"] * p["d"]
    return p


# Each case: name, the program's arguments, the datasheet in SI, the model's other inputs.
SHEET = dict(fs=38, qts=0.38, qes=0.45, vas=0.095, re=5.6, sd=0.0214, xmax=0.006, le=0.0009)
worked = [
    ("metric", DESIGN + DRIVER, SHEET, {}),
    ("imperial", ["--vb", "2", "--f1", "30", "--d", "3", "--imperial"] + DRIVER, SHEET, {}),
    ("warm, flanged, 10 V", DESIGN + DRIVER + ["--temperature", "30", "--end-correction", "flanged",
                                               "--voltage", "10"], SHEET, dict(V=10.0)),
    ("slot, 20 W, lossless", ["--vb", "90", "--f1", "32", "--slot", "12x3"] + DRIVER +
     ["--power", "20", "--ql", "inf", "--qp", "inf"], SHEET,
     dict(V=math.sqrt(20 * 5.6), ql=math.inf, qp=math.inf)),
    ("Qms, leaky, fine grid", ["--vb", "40", "--f1", "45", "--d", "6", "--fs", "45", "--qes", "0.5",
                               "--qms", "4", "--vas", "40", "--re", "3.2", "--sd", "132",
                               "--ql", "5", "--qp", "30", "--freq", "20:200", "--per-octave", "48"],
     dict(fs=45, qes=0.5, qms=4, vas=0.040, re=3.2, sd=0.0132), dict(ql=5.0, qp=30.0, low=20.0,
                                                                      high=200.0, n=48)),
]
FREE = ["--vb", "66", "--f1", "40", "--d", "4"]
worked += [
    # a high-pass on the drive, the rated power among the limits, fibre fill
    ("high-pass, pe, fill", DESIGN + DRIVER + ["--highpass", "25:4", "--pe", "100", "--qa", "5", "--voltage", "20"],
     dict(SHEET, pe=100.0), dict(hp=25.0, order=4, qa=5.0, V=20.0)),
    ("first-order high-pass", DESIGN + DRIVER + ["--highpass", "18:1", "--freq", "15:300"], SHEET,
     dict(hp=18.0, order=1, low=15.0, high=300.0)),
    # the free box: its share and the ports' own tunings
    ("free box", FREE + DRIVER + ["--share", "0.85", "--tune", "39.9,30,68.4"], SHEET,
     dict(tune=(0.85, (39.9, 30.0, 68.4)))),
]
for name, args, sheet, extra in worked:
    extra = dict(extra)
    got = json_of(args + ["--response"])
    if got is None:
        continue
    p = reference_of(got, sheet, extra)
    e = ref.circuit(p)
    V = p.get("V", 2.83)
    frequencies = ref.grid(p.get("low", 10.0), p.get("high", 500.0), int(p.get("n", 24)))
    rows = ref.response(e, frequencies, V)
    check(name + " grid", len(got["response"]) == len(rows), "%d rows, want %d" % (len(got["response"]), len(rows)))
    bad = []
    for mine, theirs in zip(got["response"], rows):
        if not within_last_digit(mine["F"], theirs["F"], 2):
            bad.append(("F", mine["F"], theirs["F"]))
        for key in COMPARED:
            if not within_last_digit(mine[key], theirs[key], DECIMALS[key], wrap=key.endswith("PHASE")):
                bad.append((mine["F"], key, mine[key], round(theirs[key], DECIMALS[key] + 2)))
        if not within_last_digit(mine["MAXSPL"], theirs["MAXSPL"], 2) or mine["LIMIT"] != theirs["LIMIT"]:
            bad.append((mine["F"], mine["MAXSPL"], mine["LIMIT"], theirs["MAXSPL"], theirs["LIMIT"]))
    check(name + " response", not bad, bad[:6])
    want = ref.figures(e, p.get("low", 10.0), p.get("high", 500.0), V)
    for key, decimals in SUMMARY_DECIMALS.items():
        value = got["summary"][key]
        if key == "DMIN_VP":  # in the design's length unit
            value = value * SI[got["units"]][2] if value is not None else None
            decimals_si = 10.0 ** -decimals * SI[got["units"]][2]
            check(name + " DMIN_VP", abs(value - want[key]) <= 1.0001 * decimals_si, (value, want[key]))
            continue
        if key == "DIP" and value is not None and want[key] is not None and value < -60 and want[key] < -60:
            continue  # a lossless box's null: its depth past 60 dB is the refinement's, not the box's
        if want[key] is None or value is None:
            check(name + " summary " + key, want[key] is None and value is None, (value, want[key]))
        else:
            check(name + " summary " + key, within_last_digit(value, want[key], decimals), (value, want[key]))
    # L0 by its formula, rho Bl Sd V / (2 pi Re Mms) re 20 uPa, from the datasheet alone.
    c, rho = ref.air(T=p["T"]) if "T" in p else ref.air(c=p["c"])
    qes = sheet.get("qes") or 1 / (1 / sheet["qts"] - 1 / sheet["qms"])
    ws = 2 * math.pi * sheet["fs"]
    Mms = sheet["sd"] ** 2 * rho * c ** 2 / (ws ** 2 * sheet["vas"])
    Bl = math.sqrt(ws * Mms * sheet["re"] / qes)
    L0 = 20 * math.log10(rho * Bl * sheet["sd"] * V / (2 * math.pi * sheet["re"] * Mms) / 20e-6)
    check(name + " L0 formula", within_last_digit(got["summary"]["L0"], L0, 2), (got["summary"]["L0"], L0))
    # The summary is the design's, not the grid's: the coarsest and the finest grid give it alike.
    coarse = json_of(args + ["--per-octave", "1"])
    fine = json_of(args + ["--per-octave", "1000"])
    check(name + " summary whatever the grid", coarse and fine and coarse["summary"] == fine["summary"] ==
          got["summary"], (coarse and coarse["summary"], fine and fine["summary"]))

# The free box's ports as cut: LVD1..3 after the summary, each by the vent formula.
free = json_of(FREE + DRIVER + ["--share", "0.85", "--tune", "39.9,30,68.4"])
pf = reference_of(free, SHEET, dict(tune=(0.85, (39.9, 30.0, 68.4))))
check("free box lengths", all(within_last_digit(free["summary"]["LVD%d" % n], pf["lvd%d" % n] * 100, 2)
                              for n in (1, 2, 3)), free["summary"])
check("no lengths without the free box", "LVD1" not in json_of(DESIGN + DRIVER)["summary"])
status, out, err = run(["--vb", "66", "--f1", "40", "--d", "10"] + DRIVER + ["--share", "0.5", "--tune", "39.9,12,40"])
check("free box port too long", status == 1 and "no simulation: port 2's air takes more than a quarter" in err,
      (status, err))
# A Qts off its Qes and Qms: by 1 to 5 % a warning naming theirs, which is used; past 5 % an error.
LENIENT = ["--fs", "38", "--qts", "0.38", "--qes", "0.42", "--qms", "4.5", "--vas", "95L", "--re", "5.6",
           "--sd", "214", "--end-correction", "1"]
status, out, err = run(DESIGN + LENIENT + ["--format", "json"])
check("Qts off 1 to 5 %", status == 0 and "they give 0.3841, which is used" in err and
      json.loads(out)["summary"] == json_of(DESIGN + [a for a in LENIENT if a not in ("--qts", "0.38")])["summary"],
      (status, err))
status, out, err = run(DESIGN + [a if a != "0.38" else "0.36" for a in LENIENT])
check("Qts off past 5 %", status == 2 and "more than 5 %" in err, (status, err))
for args in (["--highpass", "0"], ["--highpass", "25:9"], ["--highpass", "25:1.5"], ["--qa", "-1"],
             ["--share", "1"], ["--share", "0"], ["--tune", "40,50"], ["--tune", "40,50,0"], ["--pe", "-5"]):
    status, out, err = run(DESIGN + DRIVER + args)
    check("usage error %s" % args, status in (1, 2) and out == "" and args[0] in err, (status, err))

# The box's options say how a driver is simulated: without one they are a usage error.
for args in (["--highpass", "25"], ["--qa", "5"], ["--share", "0.5"], ["--tune", "40,50,60"]):
    status, out, err = run(DESIGN + args)
    check("no driver %s" % args, status == 2 and out == "" and "'%s' is for a driver's simulation" % args[0] in err, (status, err))
# A batch row's rated power as a column, bad alone.
status, out, err = run(["--batch", "-", "--format", "csv"] + DRIVER,
                       b"name,units,VB,F1,D,pe\nA,metric,60,40,5,-3\nB,metric,60,40,5,100\n")
check("batch pe column", status == 1 and "standard input:2: the driver's Pe (the pe column) must be positive" in err
      and len(out.splitlines()) == 2, (status, out, err))

# --- What the summary promises -----------------------------------------------------
base = json_of(DESIGN + DRIVER)
s = base["summary"]
c = VENT_SPEED["metric"]
# At VMAX_X the cone reaches Xmax, at VMAX_VP a port 5 % of c (the response is linear in the drive).
at_x = json_of(DESIGN + DRIVER + ["--voltage", "%.2f" % s["VMAX_X"]])["summary"]
check("VMAX_X reaches Xmax", abs(at_x["XPEAK"] - 6) <= 6 * 0.005 / s["VMAX_X"] + 0.001, at_x["XPEAK"])
at_vp = json_of(DESIGN + DRIVER + ["--voltage", "%.2f" % s["VMAX_VP"]])["summary"]
check("VMAX_VP reaches 5 % of c", abs(at_vp["VPPEAK"] - 0.05 * c) <= 0.05 * c * 0.005 / s["VMAX_VP"] + 0.01,
      at_vp["VPPEAK"])
# DMIN_VP: the ports of that diameter (the same tuning) carry their air at
# 5 % of c; exactly so when the ports are cut with the ends they are
# simulated with (one K for both).
same_k = json_of(DESIGN + DRIVER + ["--end-correction", "0.8"])["summary"]
at_d = json_of(["--vb", "60", "--f1", "40", "--d", "%.2f" % same_k["DMIN_VP"], "--end-correction", "0.8"] +
               DRIVER)["summary"]
check("DMIN_VP gives 5 % of c", abs(at_d["VPPEAK"] - 0.05 * c) <= 0.05 * c * 2 * 0.005 / same_k["DMIN_VP"] + 0.01,
      (at_d["VPPEAK"], 0.05 * c))
check("a smaller D is louder", s["DMIN_VP"] < 5 and s["VPPEAK"] < 0.05 * c, s)

# --- Every form ------------------------------------------------------------------
status, text, err = run(DESIGN + DRIVER + ["--response"])
check("text status", status == 0 and quiet(err), (status, err))
lines = text.splitlines()
after = lines[lines.index("ALL 3 PORTS") + 1:] if "ALL 3 PORTS" in lines else []
summary_lines = after[:len(SUMMARY_DECIMALS)]
for line, key in zip(summary_lines, SUMMARY_DECIMALS):
    value = base["summary"][key]
    m = re.fullmatch(r"(\w+) = (\S+)( [A-Z/]+)?", line)
    check("text summary " + key, m and m.group(1) == key and
          (float(m.group(2)) == value if value is not None else m.group(2) == "NONE"), line)
check("text summary units", [l.split()[-1] for l in summary_lines] == SUMMARY_UNITS, summary_lines)
table = after[len(SUMMARY_DECIMALS):]
check("text table blank line first", table[:1] == [""], table[:2])
check("text table header", table[1:3] == ["".join("%9s" % k for k in ROW_KEYS),
                                          "".join("%9s" % UNITS.get(k, "") for k in ROW_KEYS)], table[1:3])
full = json_of(DESIGN + DRIVER + ["--response"])
text_rows = [dict(zip(ROW_KEYS, l.split())) for l in table[3:]]


def typed(row):
    """A row's cells as JSON gives them: numbers, and the limit's name."""
    return {k: (v if k == "LIMIT" else float(v)) for k, v in row.items()}


check("text table rows", [typed(r) for r in text_rows] == full["response"], text_rows[:1])
check("every row has its limit", all(r["LIMIT"] in ("x", "port1", "port2", "port3") for r in full["response"]),
      full["response"][:1])
check("text table digits", all(len(r[k].rpartition(".")[2]) == d for r in text_rows for k, d in DECIMALS.items()),
      text_rows[:1])

status, out, err = run(DESIGN + DRIVER + ["--response", "--format", "csv"])
rows = list(csv.reader(io.StringIO(out)))
check("csv response header", rows[0] == ["DESIGN"] + ROW_KEYS, rows[0])
check("csv response rows", [typed(dict(zip(ROW_KEYS, r[1:]))) for r in rows[1:]] == full["response"]
      and all(r[0] == "1" for r in rows[1:]), rows[1:2])
status, out, err = run(DESIGN + DRIVER + ["--format", "csv"])
rows = list(csv.DictReader(io.StringIO(out)))
check("csv summary columns", list(rows[0])[-len(SUMMARY_DECIMALS):] == list(SUMMARY_DECIMALS), list(rows[0]))
check("csv summary values", all((float(rows[0][k]) if rows[0][k] else None) == base["summary"][k]
                                for k in SUMMARY_DECIMALS), rows[0])
check("json summary keys", list(base["summary"]) == list(SUMMARY_DECIMALS), list(base["summary"]))
check("json no response without --response", "response" not in base, list(base))
check("json response keys", all(list(r) == ROW_KEYS for r in full["response"]), full["response"][:1])

status, out, err = run(DESIGN + DRIVER + ["--format", "table"])
check("table status", status == 0 and quiet(err), (status, err))
want_lines = [
    "with the driver, at 2.83 V:",
    "  level %.1f dB at 1 m (mass-controlled, half space)" % s["L0"],
    "  -3 dB at %.1f Hz, -6 dB at %.1f Hz" % (s["F3"], s["F6"]),
]
check("table summary", all(l in out.splitlines() for l in want_lines), out)
check("table port", "  port %d: %.1f m/s at " % (s["VPPEAK_PORT"], s["VPPEAK"]) in out, out)
check("table notch", "  a notch of %.1f dB at %.1f Hz, under F3" % (s["DIP"], s["DIP_F"]) in out, out)
check("table cone", re.search(r"^  cone: .*, Xmax reached at \d\.\d V, at 10\.0 Hz, the range's lowest: "
                              r"a high-pass raises it$", out, re.M), out)
# A corner outside the range: the table says on which side.
for freq, want in (("10:30", "  -3 dB above the range (over 30.0 Hz), -6 dB above the range (over 30.0 Hz)"),
                   ("100:500", "  -3 dB below the range (under 100.0 Hz), -6 dB below the range (under 100.0 Hz)")):
    status, out, err = run(DESIGN + DRIVER + ["--format", "table", "--freq", freq])
    check("table corners outside " + freq, status == 0 and want in out.splitlines(), out)
check("table rounded for the saw", re.search(r"^D +50\.0 mm", out, re.M) and re.search(r"^LVD +\d+\.\d mm", out, re.M),
      out)

# With --response the builder's table ends with the text's response table.
_, text_out, _ = run(DESIGN + DRIVER + ["--response", "--freq", "20:80", "--per-octave", "3"])
status, table_out, err = run(DESIGN + DRIVER + ["--response", "--freq", "20:80", "--per-octave", "3",
                                                "--format", "table"])
response_part = text_out[text_out.index("\n\n", text_out.index("DMIN_VP")):]
check("table with the response", status == 0 and quiet(err) and table_out.endswith(response_part) and
      len([line for line in response_part.splitlines() if line]) == 2 + 7, (status, table_out, err))

# The table's digits are rounded as every output's fixed digits are: to the
# nearest, a tie to the even digit (40.125 Hz, 51.25 mm).
status, out, err = run(["--vb", "60", "--f1", "40.125", "--d", "5.125", "--format", "table"])
check("table ties to even", re.search(r"^F1 +40\.12 Hz", out, re.M) and re.search(r"^D +51\.2 mm", out, re.M), out)

# A driver far outside any loudspeaker's takes the circuit beyond double's
# range (Fs 1e160: ws^2 past 1e308): no simulation, status 1, never digits
# that are not the model's.
NO_NUMBERS = re.compile(r"\b(1000000000\.00|nan|inf)\b", re.I)
for args in (["--fs", "1e300"], ["--fs", "1e160"], ["--fs", "1e-160"], ["--sd", "1e300"], ["--sd", "1e-300"],
             ["--re", "1e-300"], ["--le", "1e300"], ["--voltage", "1e300"], ["--voltage", "1e-300"]):
    for form in ("text", "json", "csv", "table"):
        status, out, err = run(DESIGN + DRIVER + args + ["--response", "--format", form])
        check("out of range %s %s" % (args, form), status == 1 and "no simulation" in err and "null" not in out
              and not NO_NUMBERS.search(out + err), (status, out[-300:], err))
# The same through a driver file.
with tempfile.TemporaryDirectory() as folder:
    driver_file = os.path.join(folder, "far.txt")
    with open(driver_file, "w") as f:
        f.write("fs = 1e160\nqts = 0.38\nqes = 0.45\nvas = 95\nre = 5.6\nsd = 214\n")
    status, out, err = run(DESIGN + ["--driver", driver_file, "--response", "--format", "csv"])
    check("out of range driver file", status == 1 and err.startswith("dualreflex: no simulation: ") and
          not NO_NUMBERS.search(out + err), (status, out[-300:], err))
# Where a parameter is extreme but the circuit's numbers stay inside double's
# range, quotients and magnitudes scaled into the middle of the range (an
# impedance of 1e300 ohm, pressures of 1e-150 Pa) give the model's response:
# every digit of a small number, and all but the last few of a huge one.
def agrees(got, want, decimals, wrap=False):
    return within_last_digit(got, want, decimals, wrap) or abs(float(got) - want) <= 1e-12 * abs(want)


for args, sheet in ((["--vas", "1e-300"], dict(vas=1e-303)), (["--vas", "1e-200"], dict(vas=1e-203)),
                    (["--fs", "1e-100"], dict(fs=1e-100)), (["--sd", "1e150"], dict(sd=1e146)),
                    (["--re", "1e300"], dict(re=1e300))):
    name = "extreme %s" % " ".join(args)
    for form in ("text", "csv", "table"):
        status, out, err = run(DESIGN + DRIVER + args + ["--response", "--format", form])
        check(name + " " + form, status == 0 and not NO_NUMBERS.search(out + err), (status, out[-300:], err))
    got = json_of(DESIGN + DRIVER + args + ["--response"])
    if got is None:
        continue
    p = reference_of(got, dict(SHEET, **sheet), {})
    rows = ref.response(ref.circuit(p), ref.grid(), 2.83)
    bad = [(mine["F"], key, mine[key], theirs[key]) for mine, theirs in zip(got["response"], rows)
           for key in COMPARED if not agrees(mine[key], theirs[key], DECIMALS[key], key.endswith("PHASE"))]
    check(name + " response", len(got["response"]) == len(rows) and not bad, bad[:6])
# A drive or an Xmax far beyond any real one is the same linear circuit: its
# numbers, however large, are written with every digit, never clamped (the
# plain drive's digits, rounded to 0.001 mm and 0.01 V, bound the ratios).
plain = json_of(DESIGN + DRIVER + ["--xmax", "6", "--response"])
for args, scale in ((["--voltage", "1e20"], 1e20 / 2.83), (["--power", "1e30"], math.sqrt(1e30 * 5.6) / 2.83)):
    big = json_of(DESIGN + DRIVER + ["--xmax", "6", "--response"] + args)
    check("large drive %s" % args, all(abs(b["X"] / (p["X"] * scale) - 1) < 1e-3 and b["SPL"] > 200
                                       for b, p in zip(big["response"], plain["response"]) if p["X"] > 1), big["summary"])
# Past 2^64 units of their last decimal (X, VP1 to VP3 here) the digits come
# of the exact expansion, the rest of the row of the integer path: the CSV's
# rows, made a row at a time, hold the same digits as the text's.
_, csv_out, _ = run(DESIGN + DRIVER + ["--xmax", "6", "--response", "--voltage", "1e20", "--format", "csv"])
_, text_out, _ = run(DESIGN + DRIVER + ["--xmax", "6", "--response", "--voltage", "1e20", "--format", "text"])
csv_rows = [line.split(",")[1:] for line in csv_out.splitlines()[1:] if line and line[0].isdigit()]
text_rows = [line.split() for line in text_out.splitlines() if re.match(r"^ +[0-9]", line)]
text_rows = [row for row in text_rows if len(row) == len(ROW_KEYS)][-len(csv_rows):] if csv_rows else []
check("csv rows past 2^64 units", csv_rows and csv_rows == text_rows
      and any(len(field.split(".")[0]) > 20 for row in csv_rows for field in row), (csv_rows[:1], text_rows[:1]))
big = json_of(DESIGN + DRIVER + ["--xmax", "1e20"])
check("large xmax", abs(big["summary"]["VMAX_X"] / (plain["summary"]["VMAX_X"] * 1e20 / 6) - 1) < 2e-3, big["summary"])
status, out, err = run(DESIGN + DRIVER + ["--voltage", "1e9", "--format", "json"])
check("a large drive as it is", status == 0 and "at 1000000000.00 V" in err, err)
# Rounded once from the value read: 1965.215 is 1965.21499999... as a double,
# and 0.125 an exact half, to even.
for volts, shown in (("1965.215", "1965.21"), ("0.125", "0.12"), ("0.375", "0.38")):
    status, out, err = run(DESIGN + DRIVER + ["--voltage", volts, "--format", "table"])
    check("drive %s shown as %s" % (volts, shown), status == 0 and "at %s V:" % shown in out, out)

# --- Warnings ---------------------------------------------------------------------
status, out, err = run(DESIGN + DRIVER)
check("no warning at 2.83 V", status == 0 and quiet(err), err)
for args, words in ((["--voltage", "3.5"], ["passes Xmax (6.000 mm)", "at most %.2f V" % s["VMAX_X"]]),
                    (["--voltage", "20"], ["passes Xmax", "5 % of the speed of sound", "port 2",
                                           "at most %.2f V" % s["VMAX_VP"]]),
                    (["--power", "20", "--xmax", "30"], ["5 % of the speed of sound"])):
    status, out, err = run(DESIGN + DRIVER + args)
    warned = [l for l in err.splitlines() if l.startswith("dualreflex: warning: ")]
    check("warnings %s" % args, status == 0 and all(any(w in l for l in warned) for w in words), err)
    if "--xmax" in args:
        check("no Xmax warning " + " ".join(args), "Xmax" not in err, err)
    got = json_of(DESIGN + DRIVER + args)
    check("json warnings %s" % args, ["dualreflex: warning: " + w for w in got["warnings"]] == warned,
          (got["warnings"], warned))

# --- Usage errors: status 2, naming the parameter ----------------------------------
no_fs = ["--qts", "0.38", "--qes", "0.45", "--vas", "95", "--re", "5.6", "--sd", "214"]
usage = [
    ("missing Fs", DESIGN + no_fs, "--fs"),
    ("zero Re", DESIGN + DRIVER + ["--re", "0"], "--re"),
    ("negative Sd", DESIGN + DRIVER + ["--sd", "-214"], "--sd"),
    ("Q disagree", DESIGN + DRIVER + ["--qms", "5"], "Qts"),
    ("bad unit", DESIGN + DRIVER + ["--vas", "95X"], "--vas"),
    ("unit of another", DESIGN + DRIVER + ["--vas", "95mm"], "--vas"),
    ("response without driver", DESIGN + ["--response"], "--response"),
    ("voltage and power", DESIGN + DRIVER + ["--voltage", "3", "--power", "1"], "--power"),
    ("bad voltage", DESIGN + DRIVER + ["--voltage", "-3"], "--voltage"),
    ("freq backwards", DESIGN + DRIVER + ["--freq", "500:10"], "--freq"),
    ("freq no colon", DESIGN + DRIVER + ["--freq", "500"], "--freq"),
    ("freq word", DESIGN + DRIVER + ["--freq", "a:b"], "--freq"),
    ("per-octave fraction", DESIGN + DRIVER + ["--per-octave", "2.5"], "--per-octave"),
    ("per-octave zero", DESIGN + DRIVER + ["--per-octave", "0"], "--per-octave"),
    ("ql negative", DESIGN + DRIVER + ["--ql", "-1"], "--ql"),
    ("qp word", DESIGN + DRIVER + ["--qp", "lots"], "--qp"),
]
for name, args, named in usage:
    status, out, err = run(args)
    check("usage " + name, status == 2 and out == "" and named in err.splitlines()[0] if err else False,
          "%d %r" % (status, err))
# A value past double's range is too large, not "not positive".
for args in (["--fs", "1e400"], ["--vas", "1E999L"]):
    status, out, err = run(DESIGN + DRIVER + args)
    check("too large %s" % args, status == 2 and "too large" in err and "positive" not in err, (status, err))
for args in (["--ql", "inf"], ["--qp", "INF"], ["--ql", "Inf", "--qp", "inf"]):
    status, out, err = run(DESIGN + DRIVER + args)
    check("inf accepted %s" % args, status == 0 and quiet(err), (status, err))
check("inf means lossless", json_of(DESIGN + DRIVER + ["--ql", "inf", "--qp", "inf"])["summary"] !=
      base["summary"])

# --- Values with units equal the same in datasheet units ---------------------------
for with_unit, bare in ((["--vas", "95L"], ["--vas", "95"]),
                        (["--vas", "3.35ft3"], ["--vas", repr(3.35 * 28.316846592)]),
                        (["--sd", "51in2"], ["--sd", repr(51 * 6.4516)]),
                        (["--xmax", "0.3in"], ["--xmax", "7.62"]),
                        (["--le", "0.9mH"], ["--le", "0.9"]),
                        (["--le", "900uH"], ["--le", "0.9"]),
                        (["--fs", "38Hz"], ["--fs", "38"]),
                        (["--re", "5.6 ohm"], ["--re", "5.6"])):
    one = run(DESIGN + DRIVER + with_unit + ["--response", "--format", "json"])
    other = run(DESIGN + DRIVER + bare + ["--response", "--format", "json"])
    check("unit %s" % with_unit, one == other and one[0] == 0, (one[0], one[2], other[2]))

# A frequency below 0.1 Hz keeps two significant digits, in every form.
status, out, err = run(DESIGN + DRIVER + ["--response", "--freq", "0.0001:0.2", "--per-octave", "1",
                                          "--format", "csv"])
frequencies = [row["F"] for row in csv.DictReader(io.StringIO(out))]
check("low frequencies", status == 0 and frequencies[0] == "0.00010" and "0.0032" in frequencies and
      frequencies[-1] == "0.10" and all(float(f) > 0 for f in frequencies), (status, frequencies))
status, out, err = run(DESIGN + DRIVER + ["--response", "--freq", "0.001:0.001", "--format", "json"])
check("low frequency json", status == 0 and '"F":0.0010,' in out, out[-200:])
# and so do the summary's frequencies and the warnings' ("at 0.00 Hz" would say nothing).
status, out, err = run(DESIGN + DRIVER + ["--response", "--freq", "1e-5:0.05", "--voltage", "100"])
summary = dict(line.split(" = ", 1) for line in out.splitlines() if " = " in line)
check("low frequencies in the summary and the warnings", status == 0 and " 0.00 H" not in out + err and
      "at 0.00 Hz" not in err and float(summary.get("XPEAK_F", "0 HZ").split()[0]) > 0 and
      re.search(r"mm at 0\.0+[1-9][0-9] Hz", err) is not None, (status, summary, err[-400:]))

# A sweep's builder's table puts the designs side by side, the summary too,
# each number as the design's own table rounds it.
status, out, err = run(["--vb", "60", "--f1", "40", "--d", "4:7:1", "--format", "table"] + DRIVER)
rows = {line.split("  ")[0].strip(): line.split()[-4:] for line in out.splitlines()[2:] if "(" in line[:16]}
for i, d in enumerate(("4", "5", "6", "7")):
    single = run(["--vb", "60", "--f1", "40", "--d", d, "--format", "table"] + DRIVER)[1]
    speed = re.search(r"  port \d: ([0-9.]+) m/s", single).group(1)
    level = re.search(r"  level ([0-9.]+) dB", single).group(1)
    check("side by side with a driver --d %s" % d, status == 0 and rows.get("VPPEAK (m/s)", [None] * 4)[i] == speed
          and rows.get("L0 (dB)", [None] * 4)[i] == level and rows.get("drive (V)", [None] * 4)[i] == "2.83",
          (rows, speed, level))

# --- The driver file -------------------------------------------------------------
work = tempfile.mkdtemp()
driver_file = os.path.join(work, "woofer.txt")
with open(driver_file, "w") as f:
    f.write("# a 10-inch woofer\n\nFs = 38   # Hz\nqts=0.38\n  qes = 0.45\nvas = 3.35ft3\n"
            "re = 5.6\nsd = 51in2\n\nxmax = 0.3in\nle = 0.9mH\n")
from_file = run(DESIGN + ["--driver", driver_file, "--response", "--format", "json"])
from_options = run(DESIGN + ["--fs", "38", "--qts", "0.38", "--qes", "0.45", "--vas", "3.35ft3", "--re", "5.6",
                             "--sd", "51in2", "--xmax", "0.3in", "--le", "0.9mH", "--response", "--format", "json"])
check("driver file", from_file == from_options and from_file[0] == 0, from_file[2])
over = run(DESIGN + ["--driver", driver_file, "--re", "8", "--format", "json"])
check("options over the driver file", over[0] == 0 and json.loads(over[1])["summary"] !=
      json.loads(from_file[1])["summary"], over)
with open(driver_file, "a") as f:
    f.write("bl = 9.5\n")
status, out, err = run(DESIGN + ["--driver", driver_file])
check("driver file unknown name", status == 2 and driver_file + ":12" in err and "bl" in err, (status, err))
with open(driver_file, "w") as f:
    f.write("fs 38\n")
status, out, err = run(DESIGN + ["--driver", driver_file])
check("driver file no pair", status == 2 and driver_file + ":1" in err, (status, err))
# A driver file that names no parameter is a driver with every one missing,
# never a run without a driver.
with open(driver_file, "w") as f:
    f.write("# nothing yet\n\n")
for args in ([], ["--response", "--format", "csv"]):
    status, out, err = run(DESIGN + ["--driver", driver_file] + args)
    check("driver file empty %s" % args, status == 2 and out == "" and "--fs" in err, (status, out, err))
status, out, err = run(DESIGN + ["--driver", os.path.join(work, "none.txt")])
check("driver file missing", status == 2 and "none.txt" in err, (status, err))
# A bad value of the file is named by the file's line, not by an option it
# was not given as; one over it from the options by the option.
WOOFER = "fs = 38\nqts = 0.38\nqes = 0.45\nvas = 95L\nre = 5.6\nsd = 214\n"
for text, option, words in [
        ("qts = 0.38\nfs = 38x\n", [], "invalid value '38x' for fs at %s:2: " % driver_file),
        ("fs = 0\nqts = 0.38\nqes = 0.45\nvas = 95L\nre = 5.6\nsd = 214\n", [],
         "the driver's Fs (fs at %s:1) must be positive" % driver_file),
        ("fs = 38x\n", ["--fs", "39x"], "invalid value '39x' for --fs: "),
        ("vas = 1e-400\n", [], "invalid value '1e-400' for vas at %s:1: too small a number" % driver_file),
        # a key given twice: which value holds is not guessed
        (WOOFER + "FS = 40\n", [], "%s:7: 'FS' given twice (first at line 1)" % driver_file),
        (WOOFER + "vd = 1\nvd = 2\n", [], "%s:8: 'vd' given twice (first at line 7)" % driver_file),
        # the driver's own volume, named by its line too
        (WOOFER + "vd = -5\n", [], "invalid value '-5' for vd at %s:7: the driver's own volume" % driver_file),
        (WOOFER + "vd = 5x\n", [], "invalid value '5x' for vd at %s:7: a number" % driver_file)]:
    with open(driver_file, "w") as f:
        f.write(text)
    status, out, err = run(DESIGN + ["--driver", driver_file] + option)
    check("driver file value %r" % text, status == 2 and out == "" and words in err, (status, err))
# A number too small for a double is said to be so, not "not positive".
for args, words in [(["--fs", "1e-400"], "invalid value '1e-400' for --fs: too small a number"),
                    (["--voltage", "1E-400"], "invalid value '1E-400' for --voltage: too small a number"),
                    (["--ql", "-1e-999"], "for --ql: too small a number"),
                    (["--fs", "0"], "the driver's Fs (--fs) must be positive")]:
    status, out, err = run(DESIGN + DRIVER + args)
    check("too small %s" % args, status == 2 and words in err, (status, err))
# --driver - reads standard input, as --batch - does; a FIFO is read as its
# writer writes it, and one that nothing comes from fails after a while.
with_file = run(DESIGN + DRIVER[:12] + ["--format", "json"])
status, out, err = run(DESIGN + ["--driver", "-", "--format", "json"], WOOFER.encode())
check("driver from standard input", (status, out) == with_file[:2] and status == 0, (status, err))
status, out, err = run(["--batch", "-", "--driver", "-"], b"name,units,VB,F1,D\n")
check("batch and driver both from standard input", status == 2 and "standard input" in err, (status, err))
fifo = os.path.join(work, "driver.fifo")
os.mkfifo(fifo)
status, out, err = run(DESIGN + ["--driver", fifo])
check("driver FIFO without a writer", status == 2 and out == "" and err.startswith(
    "dualreflex: --driver: cannot read the driver file '%s': no writer sent anything within 10 seconds\n" % fifo),
    (status, err))
writer = os.open(fifo, os.O_RDWR)  # a writer there before the program opens it
reader = subprocess.Popen([PROGRAM] + DESIGN + ["--driver", fifo, "--format", "json"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
os.write(writer, WOOFER.encode())


def holds_fifo(pid):
    try:
        return any(os.readlink("/proc/%d/fd/%s" % (pid, fd)) == fifo for fd in os.listdir("/proc/%d/fd" % pid))
    except OSError:
        return False


deadline = time.time() + 30
while reader.poll() is None and not holds_fifo(reader.pid) and time.time() < deadline:
    time.sleep(0.01)
os.close(writer)  # the program has it open: its reads end with the bytes
out, err = reader.communicate(timeout=60)
check("driver FIFO with a writer", (reader.returncode, out.decode()) == with_file[:2], err)

# --- Batch columns ------------------------------------------------------------------
# A row without a driver, where the response is asked for, is told by its row.
status, out, err = run(["--batch", "-", "--response", "--format", "csv"],
                       b"name,units,VB,F1,D,fs,qts,qes,vas,re,sd\n"
                       b"A,metric,60,40,5,38,0.38,0.45,95L,5.6,214\nB,metric,60,40,5,,,,,,\n")
check("batch row without a driver", status == 1 and "dualreflex: standard input:3: no driver; no response\n" in err
      and out.startswith("DESIGN,F,") and "\n2," not in out and "\n1," in out, (status, err))
status, out, err = run(["--batch", "-", "--voltage", "10"], b"name,units,VB,F1,D\nA,metric,60,40,5\n")
check("batch drive without a driver", status == 2 and out == "" and "'--voltage' is for a driver's simulation" in err,
      (status, err))
batch = os.path.join(work, "designs.csv")
with open(batch, "w") as f:
    f.write("name,units,vb,f1,d,fs,qts,qes,vas,re,sd,xmax\n"
            "own,metric,60,40,5,38,0.38,0.45,95L,5.6,214,6\n"
            "run's,metric,60,40,5,,,,,,,\n"
            "re 8,metric,60,40,5,,,,,8,,\n"
            "bad,metric,60,40,5,,,,95X,,,\n"
            "huge,metric,60,40,5,1e300,,,,,,\n"
            "after,metric,60,40,5,38,0.38,0.45,95,5.6,214,6\n")
status, out, err = run(["--batch", batch, "--format", "json"] + DRIVER + ["--vas", "50"])
got = {d["name"]: d for d in map(json.loads, out.splitlines())}
check("batch status", status == 1, status)
check("batch rows go on", list(got) == ["own", "run's", "re 8", "after"], list(got))
check("batch out of range", re.search(re.escape(batch) + r":6: no simulation", err), err)
check("batch own driver", got.get("own", {}).get("summary") == json_of(DESIGN + DRIVER)["summary"],
      got.get("own"))
check("batch the run's driver", got.get("run's", {}).get("summary") ==
      json_of(DESIGN + DRIVER + ["--vas", "50"])["summary"], got.get("run's"))
check("batch one parameter over", got.get("re 8", {}).get("summary") ==
      json_of(DESIGN + DRIVER + ["--vas", "50", "--re", "8"])["summary"], got.get("re 8"))
check("batch bad parameter", re.search(re.escape(batch) + r":5: .*'95X'.*vas", err), err)
# The run's own values are read whole before the rows complete them: one
# that cannot be is a usage error, never a failure of every row.
for args in (["--le", "abc"], ["--xmax", "-1"], ["--re", "1e400"]):
    status, out, err = run(["--batch", batch, "--format", "csv"] + args)
    check("batch run's bad value %s" % args, status == 2 and out == "" and args[0] in err
          and "column" not in err, (status, err))
status, out, err = run(["--batch", batch, "--format", "csv", "--response"] + DRIVER)
designs = [r[0] for r in csv.reader(io.StringIO(out))][1:]
check("batch csv response numbers the designs", sorted(set(designs)) == ["1", "2", "3", "6"], sorted(set(designs)))

# A row or a sweep's value that fails before its design is computed (bad
# units, too few fields, a design that stops) keeps its place in the numbers.
with open(batch, "w") as f:
    f.write("name,units,vb,f1,d\na,metric,60,40,5\nb,furlongs,60,40,5\nc,metric,60,40\n"
            "z,metric,0,40,5\ne,metric,60,40,5\n")
for args, want in ((["--batch", batch], ["1", "5"]), (["--vb", "0:120:60", "--f1", "40", "--d", "5"], ["2", "3"])):
    status, out, err = run(args + DRIVER + ["--response", "--format", "csv", "--freq", "40:40"])
    numbers = [r[0] for r in csv.reader(io.StringIO(out))][1:]
    check("design numbers keep their places %s" % args[:2], status == 1 and numbers == want, (numbers, err))

# A design whose ports have no length has nothing to simulate; the others go on.
with open(batch, "w") as f:
    f.write("name,units,vb,f1,d\nnone,metric,1000,200,10\nfine,metric,60,40,5\n")
status, out, err = run(["--batch", batch, "--format", "json"] + DRIVER)
check("LVD not positive", status == 1 and re.search(re.escape(batch) + r":2: no simulation: LVD is not positive", err)
      and [d["name"] for d in map(json.loads, out.splitlines())] == ["fine"], (status, out, err))
status, out, err = run(["--vb", "1000", "--f1", "200", "--d", "10"] + DRIVER)
check("LVD not positive alone", status == 1 and "LVD is not positive" in err, (status, err))

# --- Charts ----------------------------------------------------------------------
status, out, err = run(DESIGN + DRIVER + ["--response", "--plot"])
chart = out.splitlines()
check("text chart", status == 0 and 5 < len(chart) <= 24 and all(len(l) <= 80 for l in chart)
      and "SPL (dB)" in out and "F1 = 40 Hz" in out, out)
check("text chart alone in csv", run(DESIGN + DRIVER + ["--response", "--plot", "--format", "csv"])[:2] == (status, out))
svg = os.path.join(work, "response.svg")
status, out, err = run(DESIGN + DRIVER + ["--response", "--plot=" + svg])
check("svg status", status == 0, (status, err))
try:
    root = ET.parse(svg).getroot()
    ns = "{http://www.w3.org/2000/svg}"
    classes = {}
    for element in root.iter():
        for name in element.get("class", "").split():
            classes.setdefault(name, []).append(element)
    for name in ("spl", "maxspl", "excursion", "vp1", "vp2", "vp3", "impedance", "limit", "marker"):
        check("svg " + name, name in classes, sorted(classes))
    for name in ("spl", "maxspl", "excursion", "vp1", "vp2", "vp3", "impedance"):
        lines_ = [e for e in classes.get(name, []) if e.tag == ns + "polyline"]
        points = lines_[0].get("points", "").split() if lines_ else []
        check("svg polyline " + name, len(points) == len(full["response"]), len(points))
    check("svg two limit lines", len(classes.get("limit", [])) == 2, len(classes.get("limit", [])))
except ET.ParseError as error:
    check("svg parses", False, error)
if shutil.which("rsvg-convert"):
    png = os.path.join(work, "response.png")
    rendered = subprocess.run(["rsvg-convert", "-o", png, svg], capture_output=True, timeout=60)
    check("svg renders", rendered.returncode == 0 and os.path.getsize(png) > 1000, rendered.stderr)
else:
    check("rsvg-convert installed", os.environ.get("CI") != "true", "rsvg-convert is missing")
shutil.rmtree(work)

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("driver designs agree with the reference model in every form")
