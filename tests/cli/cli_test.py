#!/usr/bin/env python3
"""The command line of the built program, run with no terminal: arguments in,
standard output, standard error and exit status out."""
import csv
import io
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

PROGRAM = sys.argv[1]
failures = []

WORKED_METRIC = """\
               DOUBLE-CHAMBER REFLEX DESIGN



TEST

V1 =  40
V2 =  20
F1 =  40  HZ
F2 =  77.19999694824219  HZ
D =  5
LVD =  6.393235683441162 (DAMPED BOX)

ALL 3 PORTS
"""
WORKED_IMPERIAL = """\
               DOUBLE-CHAMBER REFLEX DESIGN



BOX

V1 =  1.333333373069763
V2 =  .6666666865348816
F1 =  30  HZ
F2 =  57.90000152587891  HZ
D =  3
LVD =  16.62701606750488 (DAMPED BOX)

ALL 3 PORTS
"""
METRIC_VALUES = {"VB": "60", "V1": "40", "V2": "20", "F1": "40", "F2": "77.19999694824219",
                 "D": "5", "LVD": "6.393235683441162"}
REPORT = ("               DOUBLE-CHAMBER REFLEX DESIGN\r\n\r\n\r\n"
          "V1 =  40 \r\nV2 =  20 \r\nF1 =  40  HZ\r\nF2 =  77.19999694824219  HZ\r\n"
          "D  =  5 \r\nLVD =  6.393235683441162 (DAMPED BOX)\r\n").encode()
TRY = "Try 'dualreflex --help'.\n"


def run(args, stdin=b"", env=None, program=None):
    result = subprocess.run(([PROGRAM] if program is None else program) + args, input=stdin,
                            capture_output=True, timeout=30, env=env)
    return result.returncode, result.stdout, result.stderr.decode(errors="replace")


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s %s" % (name, detail))


def expect(name, args, status, stdout=None, stderr=None, stdin=b"", program=None):
    got_status, got_out, got_err = run(args, stdin, program=program)
    check(name, got_status == status, "status %d, want %d (stderr %r)" % (got_status, status, got_err))
    if stdout is not None:
        want = stdout.encode() if isinstance(stdout, str) else stdout
        check(name, got_out == want, "stdout %r, want %r" % (got_out, want))
    if stderr is not None:
        check(name, stderr(got_err) if callable(stderr) else got_err == stderr,
              "stderr %r" % got_err)
    return got_out, got_err


design = ["--vb", "60", "--f1", "40", "--d", "5", "--name", "TEST"]
imperial = ["--vb", "2", "--f1", "30", "--d", "3", "--imperial", "--name", "BOX"]
# The small imperial box's three ports hold 3 x 7.0686 x 16.627 cubic inches
# of air, more than a quarter of V2: a builder is told.
PORT_AIR = ("warning: the three ports' own air (3 x A x LVD = 0.20 cu ft) takes more than a quarter "
            "of V2 (0.6666666865348816 cu ft): the chambers are smaller than the design assumes")

# Help and version, as GNU tools have them.
out, _ = expect("help", ["--help"], 0, stderr="")
check("help text", out.startswith(b"Usage: dualreflex") and b"--batch" in out)
expect("-h", ["-h"], 0, stdout=out)
version = (b"dualreflex 1.0.0\n"
           b"Copyright (C) 2026 The dualreflex developers\n"
           b"License MIT: <https://opensource.org/licenses/MIT>.\n"
           b"This is free software: you are free to change and redistribute it.\n"
           b"There is NO WARRANTY, to the extent permitted by law.\n")
expect("version", ["--version"], 0, stdout=version, stderr="")
expect("-V", ["-V"], 0, stdout=version)
# Help and version that cannot be written fail, and say why.
for args in [["--help"], ["-h"], ["--version"], ["-V"]]:
    with open("/dev/full", "wb") as full:
        result = subprocess.run([PROGRAM] + args, stdout=full, stderr=subprocess.PIPE, timeout=30)
    check("%s into /dev/full" % args[0], result.returncode == 1 and
          result.stderr == b"dualreflex: write error: No space left on device\n",
          "status %d, stderr %r" % (result.returncode, result.stderr))
    result = subprocess.run([PROGRAM] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            timeout=30, preexec_fn=lambda: os.close(1))
    check("%s with standard output closed" % args[0], result.returncode == 1 and
          result.stderr.startswith(b"dualreflex: write error: "),
          "status %d, stderr %r" % (result.returncode, result.stderr))

# Usage errors: one line naming what was wrong, then the hint; status 2.
usage_errors = [
    (["--bogus"], "unrecognized option '--bogus'"),
    (["--imperial=yes"], "option '--imperial' doesn't allow an argument"),
    (["--help=x"], "option '--help' doesn't allow an argument"),
    (["--vb", "x" * 1000, "--f1", "40", "--d", "5"], "invalid value '%s...' for --vb" % ("x" * 80)),
    (["-x"], "unrecognized option '-x'"),
    # A letter that is no ASCII is named whole, not as the argument before it.
    (["-\u00e9"], "unrecognized option '-\u00e9'"),
    (["--imperial", "-\u00e9"], "unrecognized option '-\u00e9'"),
    (["--name", "-\u00fc", "-\u00e9x"], "unrecognized option '-\u00e9'"),
    (["-\udcc3"], "unrecognized option '-\\xc3'"),
    (["--vb"], "option '--vb' requires an argument"),
    (["-P"], "option '-P' requires an argument"),
    (["--vb", "--f1", "40", "--d", "5"], "option '--vb' requires an argument; '--f1' is an option"),
    (["stray"], "extra operand 'stray'"),
    (["--vb", "60", "--f1", "40"], "missing '--d'"),
    (["--name", "X"], "missing '--vb'"),
    (design + ["--format", "xml"], "invalid format 'xml'"),
    (["--vb", "abc", "--f1", "40", "--d", "5"], "invalid value 'abc' for --vb"),
    (["--vb", "60", "--f1", "12x", "--d", "5"], "invalid value '12x' for --f1"),
    (["--vb", "60", "--f1", "40", "--d", "1,5"], "invalid value '1,5' for --d"),
    (["--vb", "", "--f1", "40", "--d", "5"], "invalid value '' for --vb"),
    (["--batch", "x.csv", "--vb", "1"], "'--batch' takes the values"),
    # Options that would do nothing are said, not dropped.
    (design + ["--paper", "reports.prn"], "'--paper' says where printed reports go: it needs '--print'"),
    (design + ["-P", "office"], "'--printer' says where printed reports go: it needs '--print'"),
    (design + ["--voltage", "10", "--ql", "3"], "'--voltage' is for a driver's simulation: give the driver"),
    (design + ["--qp", "3"], "'--qp' is for a driver's simulation"),
    (design + ["--freq", "10:20"], "'--freq' is for a driver's simulation"),
    (design[:6] + ["--name", "\u20ac"], "no code page 437 glyph"),
]
for args, words in usage_errors:
    expect("usage " + " ".join(args), args, 2, stdout="",
           stderr=lambda e, w=words: e.startswith("dualreflex: ") and w in e and
           e.endswith("\n" + TRY) and e.count("\n") == 2)
# "--" ends the options: what follows is an operand.
expect("-- ends options", ["--", "--help"], 2, stdout="",
       stderr=lambda e: "extra operand '--help'" in e)

# A text from outside (an argument, a file's name, a batch field) is echoed
# with its controls and stray bytes as visible escapes: a message never
# retitles or clears the terminal that shows it.
HOSTILE = "6\x1b]0;PWNED\x07\x1b[2J"
SHOWN = "6\\e]0;PWNED\\x07\\e[2J"
C1 = "A\u009b2J\u0085"
C1_SHOWN = "A\\x9b2J\\x85"
MISSING = "/nonexistent-folder/"


def no_control(err):
    """Whether standard error's bytes hold no control character but LF."""
    try:
        text = err.decode()
    except UnicodeDecodeError:
        return False
    return not any((ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) <= 0x9F for c in text)


hostile_texts = [
    (["--vb", HOSTILE, "--f1", "40", "--d", "5"], 2, "invalid value '%s' for --vb" % SHOWN),
    (["--vb", "60", "--f1", "40", "--d", C1], 2, "invalid value '%s' for --d" % C1_SHOWN),
    (["--vb", b"\x9b" b"2J", "--f1", "40", "--d", "5"], 2, "invalid value '\\x9b2J' for --vb"),
    (design[:6] + ["--end-correction", HOSTILE], 2, "invalid value '%s' for --end-correction" % SHOWN),
    (design[:6] + ["--temperature", C1], 2, "invalid value '%s' for --temperature" % C1_SHOWN),
    (design[:4] + ["--slot", HOSTILE], 2, "invalid slot '%s' for --slot" % SHOWN),
    (["--vb", "1:%s:1" % HOSTILE, "--f1", "40", "--d", "5"], 2, "STOP '%s'" % SHOWN),
    (design + ["--format", HOSTILE], 2, "invalid format '%s'" % SHOWN),
    (design + ["--" + HOSTILE], 2, "unrecognized option '--%s'" % SHOWN),
    (design + [HOSTILE], 2, "extra operand '%s'" % SHOWN),
    (design[:6] + ["--name", C1], 2, "control character U+009B at character 2"),
    (["--batch", MISSING + HOSTILE], 1, "cannot read '%s%s': " % (MISSING, SHOWN)),
    (["--batch", MISSING.encode() + b"\x9b\xff"], 1, "cannot read '%s\\x9b\\xff': " % MISSING),
    (design + ["-o", MISSING + HOSTILE], 1, "cannot write the results to '%s%s': " % (MISSING, SHOWN)),
    (design + ["--report", MISSING + C1], 1, "cannot write the report to '%s%s': " % (MISSING, C1_SHOWN)),
    (["--vb", "1:2:1", "--f1", "40", "--d", "5", "--plot=" + MISSING + HOSTILE], 1,
     "cannot write the chart to '%s%s': " % (MISSING, SHOWN)),
]
for args, status, words in hostile_texts:
    result = subprocess.run([PROGRAM] + args, capture_output=True, timeout=30)
    name = "hostile %r" % args
    check(name, result.returncode == status, "status %d (stderr %r)" % (result.returncode, result.stderr))
    check(name + " shown", words.encode() in result.stderr, result.stderr)
    check(name + " no control", no_control(result.stderr), result.stderr)
# Characters that reorder or hide the text around them are escaped too.
for text, shown in [("6\u202e0", "6\\u202e0"), ("\u2066x\u2069", "\\u2066x\\u2069"),
                    ("6\u200b0\ufeff", "6\\u200b0\\ufeff"), ("1\u061c\u2028\u2029", "1\\u061c\\u2028\\u2029")]:
    result = subprocess.run([PROGRAM, "--vb", text, "--f1", "40", "--d", "5"], capture_output=True, timeout=30)
    err = result.stderr.decode()
    check("invisible %r" % text, result.returncode == 2 and ("invalid value '%s' for --vb" % shown) in err and
          not any(c in err for c in text if ord(c) > 0x7F), err)
hostile_rows = [
    ("A,metric,%s,40,5" % HOSTILE, "invalid value '%s' for VB" % SHOWN),
    ("A,%s,60,40,5" % C1, "invalid units '%s'" % C1_SHOWN),
    ("\"%s\",metric,60,40,5" % C1, "the name holds the control character U+009B at character 2"),
    ("A,metric,\"6\r\n0\",40,5", "invalid value '6\\r\\n0' for VB"),
]
for row, words in hostile_rows:
    result = subprocess.run([PROGRAM, "--batch", "-", "--format", "csv"], capture_output=True,
                            timeout=30, input=("name,units,VB,F1,D\n%s\nB,metric,60,40,5\n" % row).encode())
    name = "hostile row %r" % row
    check(name, result.returncode == 1 and b"\nB,metric,60,40," in result.stdout,
          "status %d (stdout %r)" % (result.returncode, result.stdout))
    check(name + " shown", ("dualreflex: standard input:2: " + words).encode() in result.stderr,
          result.stderr)
    check(name + " no control", no_control(result.stderr), result.stderr)

# Outside a UTF-8 locale the terminal's bytes 0x80 to 0x9F are C1 controls
# (0x9b is CSI on the Linux console and xterm in 8 bits): a character with
# such a byte in its UTF-8 is shown as the escapes of its bytes ("\u00db2J",
# C3 9B 2J, would clear the screen there); one without passes as before. In a
# UTF-8 locale every one passes.
eight_bit = [
    ("C", ["--vb", "\u00db2J", "--f1", "40", "--d", "5"], 2, "invalid value '\\xc3\\x9b2J' for --vb"),
    ("C", design[:6] + ["--d", "\u2500"], 2, "invalid value '\\xe2\\x94\\x80' for --d"),
    ("C", design + ["--\u00dc"], 2, "unrecognized option '--\\xc3\\x9c'"),
    ("C", design + ["-o", MISSING + "\u00c9"], 1, "cannot write the results to '%s\\xc3\\x89': " % MISSING),
    ("C", design + ["--vb", "\u00e9"], 2, "invalid value '\u00e9' for --vb"),
    ("POSIX", design + ["--vb", "6\u00dc"], 2, "invalid value '6\\xc3\\x9c' for --vb"),
    ("C.UTF-8", ["--vb", "\u00db2J", "--f1", "40", "--d", "5"], 2, "invalid value '\u00db2J' for --vb"),
    ("C.UTF-8", design + ["-o", MISSING + "\u00c9"], 1, "cannot write the results to '%s\u00c9': " % MISSING),
]
for locale, args, status, words in eight_bit:
    result = subprocess.run([PROGRAM] + args, capture_output=True, timeout=30,
                            env=dict(os.environ, LC_ALL=locale))
    name = "%s locale %r" % (locale, args[-1])
    check(name, result.returncode == status and words.encode() in result.stderr, result.stderr)
    if locale != "C.UTF-8":
        check(name + " no C1 byte", not any(0x80 <= b <= 0x9F for b in result.stderr), result.stderr)

# The worked designs in all three formats, with the digits of the results screen.
expect("metric text", design, 0, stdout=WORKED_METRIC, stderr="")
expect("imperial text", imperial, 0, stdout=WORKED_IMPERIAL, stderr="dualreflex: " + PORT_AIR + "\n")
out, _ = expect("metric json", design + ["--format", "json"], 0, stderr="")
obj = json.loads(out)
check("json keys", list(obj) == ["name", "units", "VB", "V1", "V2", "F1", "F2", "D", "A", "FV", "LVD", "warnings"] and obj["warnings"] == [])
check("json name/units", obj["name"] == "TEST" and obj["units"] == "metric")
for key, text in METRIC_VALUES.items():
    check("json digits " + key, ('"%s":%s,' % (key, text)).encode() in out or
          ('"%s":%s}' % (key, text)).encode() in out, out)
out, _ = expect("imperial json", imperial + ["--format", "json"], 0)
obj = json.loads(out)
check("json leading zero", b'"V2":0.6666666865348816' in out and obj["units"] == "imperial", out)
out, _ = expect("metric csv", design + ["--format", "csv"], 0, stderr="")
rows = list(csv.reader(io.StringIO(out.decode())))
check("csv header", rows[0] == ["name", "units", "VB", "V1", "V2", "F1", "F2", "D", "A", "FV", "LVD"])
check("csv row", rows[1][:8] == ["TEST", "metric", "60", "40", "20", "40", "77.19999694824219", "5"], rows)
out, _ = expect("csv quoting", design[:6] + ["--name", 'A, "B"', "--format", "csv"], 0)
check("csv quoted name", out.splitlines()[1].startswith(b'"A, ""B""",metric,'), out)
check("csv name round trip", list(csv.reader(io.StringIO(out.decode())))[1][0] == 'A, "B"')
out, _ = expect("json name escapes", design[:6] + ["--name", 'Q"\\\u263a\u00e9', "--format", "json"], 0)
check("json name", out.startswith('{"name":"Q\\"\\\\\u263a\u00e9",'.encode()) and
      json.loads(out)["name"] == 'Q"\\\u263a\u00e9', out)

# A glyph that the screen draws for a code below 32 comes out as that glyph in
# every format: the results screen's line, the CSV field and the JSON string.
for glyphs in ["A\u263a", "\u2665\u25ac\u2302\u00a0"]:
    named = design[:6] + ["--name", glyphs]
    out, _ = expect("glyph name text " + glyphs, named, 0, stderr="")
    check("glyph name text line " + glyphs, out.decode().split("\n")[4] == glyphs, out)
    out, _ = expect("glyph name json " + glyphs, named + ["--format", "json"], 0)
    check("glyph name json string " + glyphs, ('{"name":"%s",' % glyphs).encode() in out, out)
    out, _ = expect("glyph name csv " + glyphs, named + ["--format", "csv"], 0)
    check("glyph name csv field " + glyphs, out.decode().splitlines()[1].startswith(glyphs + ","), out)

# Names the dialogue could not hold are usage errors that name the character
# and where it stands; text that is not strict UTF-8 names the byte.
name_errors = [
    ("A\u266aB", "'\u266a' at character 2, whose code (13) is the Enter key's"),
    ("\u25d8", "'\u25d8' at character 1, whose code (8) is the Backspace key's"),
    ("AB\u2190", "'\u2190' at character 3, whose code (27) is the Escape key's"),
    ("A\tB", "control character U+0009 at character 2"),
    ("two\nlines", "control character U+000A at character 4"),
    ("\u00e9\x7f", "control character U+007F at character 2"),
    ("\x1b[2J", "control character U+001B at character 1"),
    ("A\u009b2J", "control character U+009B at character 2"),
    ("AB\u0085", "control character U+0085 at character 3"),
    (b"\xe0\x80\xb1", "not valid UTF-8 at byte 1"),      # overlong "1"
    (b"A\xc1\xb1", "not valid UTF-8 at byte 2"),         # overlong "q"
    (b"AB\xed\xa0\x80", "not valid UTF-8 at byte 3"),   # a surrogate
    (b"\xf4\x90\x80\x80", "not valid UTF-8 at byte 1"),  # past U+10FFFF
    (b"A\xe2\x98", "not valid UTF-8 at byte 2"),         # cut short
    (b"\x80", "not valid UTF-8 at byte 1"),
]
for name, words in name_errors:
    expect("name error %r" % name, design[:6] + ["--name", name], 2, stdout="",
           stderr=lambda e, w=words: e.startswith("dualreflex: the name ") and w in e and
           e.endswith("\n" + TRY) and e.count("\n") == 2)
out, _ = expect("negative and tiny", ["--vb", "-0.5", "--f1", "40", "--d", "5", "--format", "json"], 0)
check("json -0.5", b'"VB":-0.5,' in out, out)
out, _ = expect("exponent", ["--vb", "1.5E20", "--f1", "40", "--d", "5", "--format", "json"], 0)
check("json exponent", b'"VB":1.500000030061316E+020,' in out and
      abs(json.loads(out)["VB"] - 1.5e20) < 1e13, out)

# A value in each number form of the dialogue.
for text in ["60", "+60", "60.0", "6E1", "6e1", "6D1", "600E-1", ".6E2", "&H3C", "&h3c", "&O74",
             "&Q74", "&74", "&B111100", "  60"]:
    out, _ = expect("number form " + text, ["--vb", text, "--f1", "40", "--d", "5",
                                             "--format", "json"], 0)
    check("number form value " + text, b'"VB":60,' in out, out)

# A value past the reader's limits is 0, as the dialogue reads it, and said.
for text in ["0000000000000000060", "60.000000000000000000"]:
    out, _ = expect("beyond limits " + text, ["--vb", "60", "--f1", "40", "--d", text,
                                               "--format", "json"], 0,
                    stderr=lambda e, t=text: e.startswith(
                        "dualreflex: warning: the value '%s' for --d passes the number reader's "
                        "limits (18 digits, 10^306, &HFFFF): read as 0, as the dialogue reads it\n"
                        % t))
    check("beyond limits value " + text, b'"D":0,' in out, out)

# Designs that stop: the error number and what happened in words, status 1,
# nothing on standard output.
expect("error 11", ["--vb", "0", "--f1", "40", "--d", "5"], 1, stdout="",
       stderr="dualreflex: error 11: division by zero in the vent length: VB or F1 is zero\n")
expect("error 11 from F1", ["--vb", "60", "--f1", "0", "--d", "5", "--format", "csv"], 1, stdout="")
expect("error 6 computed", ["--vb", "60", "--f1", "1.764E38", "--d", "5"], 1, stdout="",
       stderr="dualreflex: error 6: a number is beyond the single-precision range\n")
expect("error 6 typed", ["--vb", "1E39", "--f1", "40", "--d", "5"], 1, stdout="",
       stderr=lambda e: e.startswith("dualreflex: error 6: "))

with tempfile.TemporaryDirectory() as work:
    # A batch with bad rows between good ones: every good row, in order.
    batch = os.path.join(work, "designs.csv")
    with open(batch, "w") as f:
        f.write('name,units,VB,F1,D\nTEST,metric,60,40,5\nBAD,metric,abc,40,5\n'
                'ZERO,metric,0,40,5\n"BOX",imperial,2,30,3\nODD,furlongs,1,1,1\nSHORT,metric\n')
    out, err = expect("batch text", ["--batch", batch], 1,
                      stdout=WORKED_METRIC + "\n" + WORKED_IMPERIAL)
    lines = err.splitlines()
    check("batch errors", len(lines) == 5 and lines[0].startswith("dualreflex: %s:3: " % batch)
          and "'abc'" in lines[0] and ":4: error 11" in lines[1] and ":5: " + PORT_AIR in lines[2]
          and ":6: " in lines[3] and ":7: " in lines[4], err)
    out, _ = expect("batch json lines", ["--batch", batch, "--format", "json"], 1)
    objects = [json.loads(line) for line in out.splitlines()]
    check("batch json", [o["name"] for o in objects] == ["TEST", "BOX"], out)
    out, _ = expect("batch csv from standard input", ["--batch", "-", "--format", "csv"], 1,
                    stdin=open(batch, "rb").read())
    rows = list(csv.reader(io.StringIO(out.decode())))
    check("batch csv", len(rows) == 3 and rows[0][0] == "name" and rows[2][0] == "BOX", rows)
    # A batch row whose name or field the dialogue could not hold is that
    # row's fault; the others are still written.
    names = os.path.join(work, "names.csv")
    with open(names, "wb") as f:
        f.write(b'name,units,VB,F1,D\n"A\nB",metric,60,40,5\nA\xe2\x99\xaaB,metric,60,40,5\n'
                b'\xe2\x98\xba,metric,60,40,5\nTEST,metric\xff,60,40,5\n\xc0\xae,metric,1,1,1\n')
    out, err = expect("batch names", ["--batch", names, "--format", "json"], 1)
    check("batch names written", [json.loads(line)["name"] for line in out.splitlines()] == ["\u263a"], out)
    lines = err.splitlines()
    check("batch names errors", len(lines) == 4 and ":2: the name holds the control character U+000A at "
          "character 2" in lines[0] and ":4: the name holds '\u266a' at character 2" in lines[1] and
          ":6: the units field is not valid UTF-8 at byte 7" in lines[2] and
          ":7: the name field is not valid UTF-8 at byte 1" in lines[3], err)
    good = os.path.join(work, "good.csv")
    with open(good, "w") as f:
        f.write("name,units,VB,F1,D\r\nTEST,metric,60,40,5\r\n\r\nBOX,imperial,2,30,3\r\n")
    expect("batch all good", ["--batch", good], 0, stdout=WORKED_METRIC + "\n" + WORKED_IMPERIAL,
           stderr="dualreflex: %s:4: %s\n" % (good, PORT_AIR))
    expect("batch without header", ["--batch", "-"], 1, stdin=b"TEST,metric,60,40,5\n",
           stdout="", stderr=lambda e: "header" in e)
    expect("batch file missing", ["--batch", os.path.join(work, "none.csv")], 1, stdout="")
    # A folder opens but cannot be read: said in the read's own words, before
    # the outputs are opened or the columns asked for a driver.
    for outputs in [[], ["-o", os.path.join(work, "new.csv")], ["--response"]]:
        expect("batch a folder %r" % outputs, ["--batch", work] + outputs, 1, stdout="",
               stderr="dualreflex: cannot read '%s': Is a directory\n" % work)
        check("batch a folder %r makes no file" % outputs, not os.path.exists(os.path.join(work, "new.csv")))

    # The report, byte for byte as the printer gets it.
    report = os.path.join(work, "report.prn")
    expect("report to a file", design + ["--report", report], 0, stdout=WORKED_METRIC)
    check("report bytes", open(report, "rb").read() == REPORT)
    expect("report to standard output", design + ["--report", "-"], 0, stdout=REPORT)
    expect("report file cannot be written", design + ["--report", work + "/no/such/dir"], 1,
           stdout="")

    # A closed standard descriptor still fails as closed: no file opened later
    # takes its place (the report file as standard output, say).
    # The report file is written whole or not at all: a run that stopped
    # leaves none where there was none (None below).
    closed = [
        (">&-", design + ["--report", report], "dualreflex: write error: ", REPORT),
        ("2>&-", ["--vb", "0", "--f1", "40", "--d", "5", "--report", report], "", None),
        ("<&-", ["--batch", "-", "--report", report], "dualreflex: cannot read '-': ", None),
    ]
    for redirection, args, message, written in closed:
        if os.path.exists(report):
            os.remove(report)
        result = subprocess.run(["bash", "-c", '"$@" %s' % redirection, "bash", PROGRAM] + args,
                                capture_output=True, timeout=30)
        err = result.stderr.decode()
        got = open(report, "rb").read() if os.path.exists(report) else None
        check("closed " + redirection, result.returncode == 1 and err.startswith(message) and
              got == written and [n for n in os.listdir(work) if n.startswith(".")] == [],
              (result.returncode, err, got))

    # Any name that the folder takes will do, however long: the temporary
    # file beside it has a short name of its own.
    for length in [250, os.pathconf(work, "PC_NAME_MAX")]:
        longest = os.path.join(work, "r" * (length - 4) + ".csv")
        expect("-o a name of %d bytes" % length, design + ["--format", "csv", "-o", longest], 0,
               stdout="", stderr="")
        check("-o a name of %d bytes written" % length, os.path.exists(longest) and
              open(longest, "rb").read().startswith(b"name,units,") and
              [n for n in os.listdir(work) if n.startswith(".")] == [], os.listdir(work))
        expect("--report a name of %d bytes" % length, design + ["--report", longest], 0,
               stdout=WORKED_METRIC, stderr="")
        check("--report a name of %d bytes written" % length,
              os.path.exists(longest) and open(longest, "rb").read() == REPORT)
        if os.path.exists(longest):
            os.remove(longest)

    # A signal whose default ends the program removes the temporary files
    # first, then ends it as it would have; the old files stay as they were.
    results, printed = os.path.join(work, "results.csv"), os.path.join(work, "printed.prn")
    for signal_number in [signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGUSR2,
                          signal.SIGALRM, signal.SIGXFSZ, signal.SIGVTALRM]:
        for path in (results, printed):
            with open(path, "w") as f:
                f.write("old\n")
        program = subprocess.Popen([PROGRAM, "--batch", "-", "-o", results, "--report", printed],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        program.stdin.write(b"name,units,VB,F1,D\nA,metric,60,40,5\n")
        program.stdin.flush()
        for _ in range(200):  # until both temporary files are there
            if len([n for n in os.listdir(work) if n.startswith(".dualreflex-")]) == 2:
                break
            time.sleep(0.05)
        program.send_signal(signal_number)
        status = program.wait(30)
        program.stdin.close()
        left = [n for n in os.listdir(work) if n.startswith(".")]
        check("signal %s" % signal_number.name, status == -signal_number and left == [] and
              open(results).read() == "old\n" and open(printed).read() == "old\n",
              (status, left, program.stderr.read()))
    for path in (results, printed):
        os.remove(path)

    # A batch streams: each row comes out as soon as it is read, before the
    # input ends, and memory stays flat however many rows there are (the
    # whole batch read first would need some 330 MB here). Sanitizer builds,
    # and a program run by an emulator (DUALREFLEX_EMULATED, set by the test
    # of a cross build), reserve far more address space than any limit: fewer
    # rows, no limit.
    sanitized = (b"libasan" in subprocess.run(["ldd", PROGRAM], capture_output=True).stdout
                 or bool(os.environ.get("DUALREFLEX_EMULATED")))
    rows = 1000 if sanitized else 1000000
    limit = [] if sanitized else ["prlimit", "--as=200000000"]
    program = subprocess.Popen(limit + [PROGRAM, "--batch", "-", "--format", "csv"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    program.stdin.write(b"name,units,VB,F1,D\nA,metric,60,40,5\n")
    program.stdin.flush()
    first = []
    reader = threading.Thread(target=lambda: first.extend(program.stdout.readline() for _ in range(2)))
    reader.start()
    reader.join(20)
    check("batch streams", not reader.is_alive() and first[1].startswith(b"A,metric,60,40,20,"),
          first)
    if reader.is_alive():
        program.kill()
    else:
        feeder = threading.Thread(target=lambda: (program.stdin.write(b"B,metric,60,40,5\n" * rows),
                                                  program.stdin.close()))
        feeder.start()
        lines = sum(1 for _ in program.stdout)
        feeder.join()
        err = program.stderr.read().decode()
        check("batch in flat memory", program.wait() == 0 and lines == rows and err == "",
              (program.returncode, lines, err[:300]))

    # A dead reader ends the batch at the first failed write: one message,
    # status 1, and no row after it (each second row's error would be said).
    many = os.path.join(work, "many.csv")
    with open(many, "w") as f:
        f.write("name,units,VB,F1,D\n" + "A,metric,60,40,5\nZ,metric,0,40,5\n" * 100000)
    program = subprocess.Popen([PROGRAM, "--batch", many, "--format", "csv"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    program.stdout.readline()
    program.stdout.close()  # as `| head -1` does
    err = program.stderr.read().decode().splitlines()
    status = program.wait(30)
    check("dead reader", status == 1 and err[-1] == "dualreflex: write error: Broken pipe" and
          err.count(err[-1]) == 1 and len(err) < 5000, (status, err[:3], err[-3:], len(err)))

    # One field is bounded: a 100 MB one is its row's fault, said briefly.
    huge = os.path.join(work, "huge.csv")
    with open(huge, "w") as f:
        f.write("name,units,VB,F1,D\nA,metric,60,40,5\nH,metric,")
        f.write("9" * 100000000)
        f.write(",40,5\nB,metric,60,40,5\n")
    out, err = expect("huge field", limit + [PROGRAM, "--batch", huge, "--format", "csv"], 1,
                      program=[])
    check("huge field message", err == "dualreflex: %s:3: a field is longer than 4096 bytes\n" % huge
          and out.count(b"\n") == 3, (err[:300], out))
    os.remove(huge)

    # A printing library that cannot be loaded is no spooler, said in words.
    fake = os.path.join(work, "lib")
    os.mkdir(fake)
    subprocess.run(["cc", "-shared", "-fPIC", "-x", "c", "-", "-o", fake + "/libcups.so.2"],
                   input=b"int dualreflex_nothing;\n", check=True)
    env = dict(os.environ, LD_LIBRARY_PATH=fake)
    # The design is still written: only its paper is missing.
    status, out, err = run(design + ["--print"], env=env)
    check("no printing library", status == 1 and out == run(design)[1] and
          err == "dualreflex: error 24: no spooler: the printing library libcups.so.2 "
                 "cannot be loaded\n", (status, out, err))

# Every example of the README's Scripting section and of the manual page runs
# as printed.
if len(sys.argv) > 2:
    source = sys.argv[2]
    readme = open(os.path.join(source, "README.md")).read()
    section = readme.split("## Scripting", 1)[1].split("\n## ", 1)[0]
    readme_block = "\n".join(line[4:] for line in section.splitlines() if line.startswith("    "))
    manual = open(os.path.join(source, "doc", "dualreflex.1")).read()
    examples = manual.split(".SH EXAMPLES", 1)[1].split(".SH ", 1)[0]
    manual_blocks = [block.split(".EE", 1)[0].replace("\\-", "-").strip()
                     for block in examples.split(".EX\n")[1:]]
    env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(PROGRAM)) + ":" + os.environ["PATH"])
    for name, block in [("README", readme_block)] + [("manual %d" % i, b) for i, b in enumerate(manual_blocks)]:
        with tempfile.TemporaryDirectory() as work:
            result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block], cwd=work, env=env,
                                    capture_output=True, timeout=60)
            made = os.listdir(work)
            check("example " + name, result.returncode == 0 and (result.stdout or made),
                  "%r: status %d, %r" % (block, result.returncode, result.stderr))
    # --version names the holder and the licence of LICENSE.
    licence = open(os.path.join(source, "LICENSE")).read().splitlines()
    check("licence in --version", licence[0] == "MIT License" and
          version.decode().splitlines()[1] == licence[2].replace("(c)", "(C)"), licence[:3])
    check("examples found", len(readme_block.splitlines()) >= 4 and len(manual_blocks) == 5)

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("all command-line cases passed")
