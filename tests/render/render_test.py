#!/usr/bin/env python3
"""The real program's bytes, replayed into a terminal emulator that is not
tmux (pyte), for several terminal types, compared cell by cell (glyph and
inversion) with the program's own screen model at each checkpoint of a
session: typing, a resize to a window narrower than the screen while typing,
typing across that window's last column, growing back, a result screen.

    render_test.py PROGRAM SCREEN_MODEL

Exits 77 (skipped) where pyte is missing, except in CI.
"""
import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

try:
    import pyte
except ImportError:
    if os.environ.get("CI") == "true":
        raise
    print("pyte is not installed: skipped")
    sys.exit(77)

TERMS = ["xterm-256color", "vt100", "linux", "xterm-mono"]
NAME = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij"  # crosses column 60


def session():
    """The steps: ("keys", [chunks]), ("resize", lines, columns), ("check", what)."""
    steps = [("keys", ["1", "\r", "Y", "\r", "B", "O", "X"]), ("check", "typed")]
    steps += [("resize", 20, 60), ("check", "narrow window")]
    steps += [("keys", list(NAME[:38])), ("check", "at the window's edge")]
    steps += [("keys", list(NAME[38:])), ("check", "across the window's edge")]
    steps += [("keys", ["\x7f", "\x7f", "\x1b[D", "Z"]), ("check", "erased back")]
    steps += [("resize", 25, 80), ("check", "grown back")]
    steps += [("keys", ["\r", "6", "0", "\r", "4", "0", "\r", "5", "\r"]),
              ("check", "results")]
    return steps


def set_size(fd, lines, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))


def drain(fd, quiet):
    """Every byte until `quiet` seconds pass without one."""
    out = b""
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return out
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return out
        if not chunk:
            return out
        out += chunk


def model(tool, chunks):
    text = subprocess.run([tool] + chunks, check=True, capture_output=True).stdout.decode()
    lines = text.split("\n")
    inverted = set()
    for item in lines[25].split():
        line, column = item.split(":")
        inverted.add((int(line) - 1, int(column) - 1))
    return lines[:25], inverted


def differences(screen, lines, columns, grid, inverted):
    wrong = []
    for line in range(lines):
        for column in range(columns):
            cell = screen.buffer[line][column]
            want = grid[line][column]
            want_inverted = (line, column) in inverted
            if cell.data != want or cell.reverse != want_inverted:
                wrong.append("%d:%d want %r%s got %r%s" % (
                    line + 1, column + 1, want, " inverted" if want_inverted else "",
                    cell.data, " inverted" if cell.reverse else ""))
    return wrong


def run(program, tool, term, asound):
    pid, fd = pty.fork()
    if pid == 0:
        set_size(0, 25, 80)
        os.environ.update(TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                          ALSA_CONFIG_PATH=asound)
        os.execv(program, [program])
    lines, columns = 25, 80
    screen = pyte.Screen(columns, lines)
    stream = pyte.ByteStream(screen)
    typed = []
    failures = []
    try:
        stream.feed(drain(fd, 0.5))
        for step in session():
            if step[0] == "keys":
                for chunk in step[1]:
                    os.write(fd, chunk.encode())
                    typed.append(chunk)
                    stream.feed(drain(fd, 0.02))
            elif step[0] == "resize":
                stream.feed(drain(fd, 0.2))
                lines, columns = step[1], step[2]
                screen.resize(lines, columns)
                set_size(fd, lines, columns)
            else:
                stream.feed(drain(fd, 0.2))
                grid, inverted = model(tool, typed)
                wrong = differences(screen, min(lines, 25), columns, grid, inverted)
                if wrong:
                    failures.append("%s, %s (%d wrong cells): %s" % (
                        term, step[1], len(wrong), "; ".join(wrong[:6])))
    finally:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        os.close(fd)
    return failures


def main():
    program, tool = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        # No sound device: the speaker falls back to the bell.
        asound = os.path.join(work, "asound.conf")
        with open(asound, "w") as f:
            f.write("pcm.!default { type hw card 99 }\n")
        for term in TERMS:
            failures += run(program, tool, term, asound)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("every checkpoint matches the screen model in", ", ".join(TERMS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
