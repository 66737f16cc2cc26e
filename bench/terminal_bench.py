#!/usr/bin/env python3
"""Start-up, idle CPU and terminal output of dualreflex beside a bare ncurses
program, each run in a pseudo-terminal of its own (80 x 25, UTF-8).

Run by hand: bench/terminal_bench.py PROGRAM BARE [pairs]

The byte count alone is deterministic; CTest runs it as a test against the
painter's budget, failing above LIMIT bytes sent per glyph byte shown:
    bench/terminal_bench.py --budget LIMIT PROGRAM
"""
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import termios
import time

PROMPT = b"SELECTION (1 - 2) >?"


def spawn(program):
    """Starts `program` on a new pseudo-terminal; returns (pid, master fd)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        # No sound device: the beep would otherwise wait for one.
        os.environ["ALSA_CONFIG_PATH"] = "/dev/null"
        # ncurses keeps its allocations to the end (a sanitizer build).
        os.environ["ASAN_OPTIONS"] = "detect_leaks=0"
        os.execv(program, [program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def read_until(fd, needle, seen=b"", timeout=10.0, quiet=0.0):
    """Reads until `needle` has arrived and then `quiet` seconds pass with no output."""
    deadline = time.monotonic() + timeout
    found = needle in seen
    while time.monotonic() < deadline:
        wait = quiet if found else deadline - time.monotonic()
        ready, _, _ = select.select([fd], [], [], max(wait, 0))
        if not ready:
            if found:
                return seen
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
        found = found or needle in seen
        if found and quiet == 0:
            return seen
    if not found:
        raise RuntimeError("never saw %r" % needle)
    return seen


def finish(pid, fd, keys):
    os.write(fd, keys)
    try:
        read_until(fd, b"\x00never", timeout=0.5)
    except RuntimeError:
        pass
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


def start_time(program, finish_keys):
    start = time.perf_counter()
    pid, fd = spawn(program)
    read_until(fd, PROMPT)
    took = time.perf_counter() - start
    finish(pid, fd, finish_keys)
    return took


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def idle_ticks(program, finish_keys, seconds):
    pid, fd = spawn(program)
    read_until(fd, PROMPT, quiet=0.2)
    before = cpu_ticks(pid)
    time.sleep(seconds)
    ticks = cpu_ticks(pid) - before
    finish(pid, fd, finish_keys)
    return ticks


# What the design's three screens show, line by line, and the menu's answer.
SHOWN = [
    "1",
    "DOUBLE-CHAMBER REFLEX DESIGN", "METRIC SYSTEM (Y)? Y",
    "DOUBLE-CHAMBER REFLEX", "VOLUMES IN LITERS; PORT DIA., CM",
    "VB = TOTAL VOLUME, V1 = LARGE CHAMBER, V2 = SMALL CHAMBER.",
    "ENTER SYSTEM NAME? TEST", "ENTER TOTAL VOLUME, VB? 60", "BOX TUNING FREQUENCIES",
    "F1 = LOWER F, F2 = UPPER F", "ENTER F1 IN HZ? 40", "ENTER PORT DIAMETER, D? 5",
    "DOUBLE-CHAMBER REFLEX DESIGN", "TEST", "V1 =  40", "V2 =  20", "F1 =  40  HZ",
    "F2 =  77.19999694824219  HZ", "D =  5", "LVD =  6.393235683441162 (DAMPED BOX)",
    "ALL 3 PORTS", "LINE PRINT OUTPUT (Y)?",
]


def design_bytes(program):
    """Bytes sent to the terminal from "1" at the menu to the print question,
    the answers typed one key at a time."""
    pid, fd = spawn(program)
    read_until(fd, PROMPT, quiet=0.2)
    sent = b""
    steps = [(b"1\r", b"METRIC SYSTEM (Y)?"), (b"Y\r", b"ENTER SYSTEM NAME?"),
             (b"TEST\r", b"ENTER TOTAL VOLUME, VB?"), (b"60\r", b"ENTER F1 IN HZ?"),
             (b"40\r", b"ENTER PORT DIAMETER, D?"), (b"5\r", b"LINE PRINT OUTPUT (Y)?")]
    for keys, next_prompt in steps:
        for key in keys:
            os.write(fd, bytes([key]))
            if key != 13:
                sent = read_until(fd, bytes([key]), sent, quiet=0.05)
        sent = read_until(fd, next_prompt, sent, quiet=0.1)
    finish(pid, fd, b"\r\r2\r")
    return len(sent)


def budget(limit, program):
    """The bytes of one design against the budget: status 1 above it."""
    sent = design_bytes(program)
    shown = sum(len(line.encode()) for line in SHOWN)
    ratio = sent / shown
    print("%d bytes sent for %d glyph bytes shown: %.2f per glyph byte (budget %.2f)" % (
        sent, shown, ratio, limit))
    return 0 if ratio <= limit else 1


def main():
    if sys.argv[1] == "--budget":
        return budget(float(sys.argv[2]), sys.argv[3])
    program, bare = sys.argv[1], sys.argv[2]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 11
    idle = float(os.environ.get("IDLE_SECONDS", "10"))
    ours, theirs = [], []
    for _ in range(pairs):
        ours.append(start_time(program, b"2\r"))
        theirs.append(start_time(bare, b"x"))
    ratios = [a / b for a, b in zip(ours, theirs)]
    hz = os.sysconf("SC_CLK_TCK")
    idle_ours = idle_ticks(program, b"2\r", idle)
    idle_bare = idle_ticks(bare, b"x", idle)
    sent = design_bytes(program)
    shown = sum(len(line.encode()) for line in SHOWN)

    print("%-44s %12s %12s %8s" % ("", "dualreflex", "bare curses", "ratio"))
    print("%-44s %10.1fms %10.1fms %8.2f" % (
        "start to drawn menu (median of %d pairs)" % pairs,
        statistics.median(ours) * 1000, statistics.median(theirs) * 1000,
        statistics.median(ratios)))
    print("%-44s %9d/%d %9d/%d %8s" % (
        "CPU ticks while waiting %gs at the menu" % idle, idle_ours, hz, idle_bare, hz, "-"))
    print("%-44s %12d %12d %8.2f" % (
        "bytes sent for one design / glyph bytes shown", sent, shown, sent / shown))


if __name__ == "__main__":
    sys.exit(main())
