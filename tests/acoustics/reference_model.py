#!/usr/bin/env python3
"""An independent model of the double-chamber reflex box with its driver, for
checking the program: written apart from the C++ room, it writes the whole
circuit as seven nodal and branch equations in seven unknowns (coil current i,
cone velocity u, chamber pressures p1 and p2, port volume velocities U1, U2,
U3) and solves them by Gaussian elimination in Python's complex numbers.

As a module: air(), circuit(), state(), row(), grid(), response(), summary().
From the command line, SI units, the same keys as response_tool:

    reference_model.py fs=30 qes=0.4 qms=4 vas=0.06 re=6 le=0.0005 sd=0.022 \\
        xmax=0.006 v1=0.04 v2=0.02 a=0.0019635 lvd=0.0639 d=0.05 k=1 f1=40 \\
        ql=10 qp=100 c=340.047 V=2.83 low=10 high=500 n=24

prints the rows as CSV, a blank line, and the summary as NAME,VALUE lines.
Keys qts (with one of qes, qms) and T (instead of c) work as well.
"""
import cmath
import math
import sys

P_REF = 20e-6  # Pa
COLUMNS = ["F", "SPL", "PHASE", "GD", "X", "VP1", "VP2", "VP3", "Z", "ZPHASE"]
SUMMARY = ["L0", "F3", "F6", "XPEAK", "XPEAK_F", "VPPEAK", "VPPEAK_PORT", "VPPEAK_F",
           "VMAX_X", "VMAX_VP", "DMIN_VP"]


def air(T=None, c=None):
    """(c, rho): the speed of sound from T, or T from the speed of sound."""
    if c is None:
        c = 331.3 * math.sqrt(1 + T / 273.15)
    else:
        T = 273.15 * ((c / 331.3) ** 2 - 1)
    rho = 101325 / (287.05 * (273.15 + T))
    return c, rho


def circuit(p):
    """The circuit's elements from a dict of the SI inputs."""
    c, rho = air(c=p["c"]) if "c" in p else air(T=p.get("T", 20.0))
    qes, qms = p.get("qes"), p.get("qms")
    if qes is None:
        qes = 1 / (1 / p["qts"] - 1 / qms)
    if qms is None:
        qms = 1 / (1 / p["qts"] - 1 / qes)
    ws = 2 * math.pi * p["fs"]
    wr = 2 * math.pi * p["f1"]
    cms = p["vas"] / (rho * c ** 2 * p["sd"] ** 2)
    mms = 1 / (ws ** 2 * cms)
    ql, qp = p.get("ql", 10.0), p.get("qp", 100.0)
    C1 = p["v1"] / (rho * c ** 2)
    C2 = p["v2"] / (rho * c ** 2)
    M = rho * (p["lvd"] + p.get("k", 1.0) * p["d"]) / p["a"]
    return {
        "Re": p["re"], "Le": p.get("le", 0.0), "Sd": p["sd"],
        "Mms": mms, "Cms": cms, "Rms": ws * mms / qms,
        "Bl": math.sqrt(ws * mms * p["re"] / qes),
        "C1": C1, "C2": C2, "G1": wr * C1 / ql, "G2": wr * C2 / ql,
        "M": M, "Rp": wr * M / qp, "A": p["a"], "D": p["d"],
        "rho": rho, "c": c, "Xmax": p.get("xmax"),
    }


def solve_linear(a, b):
    """x with a x = b, Gaussian elimination with partial pivoting."""
    n = len(b)
    a = [row[:] + [b[k]] for k, row in enumerate(a)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(col + 1, n):
            factor = a[r][col] / a[col][col]
            for k in range(col, n + 1):
                a[r][k] -= factor * a[col][k]
    x = [0j] * n
    for r in reversed(range(n)):
        x[r] = (a[r][n] - sum(a[r][k] * x[k] for k in range(r + 1, n))) / a[r][r]
    return x


def state(e, f, V):
    """The unknowns (i, u, p1, p2, U1, U2, U3) and the pressure p at 1 m."""
    s = 2j * math.pi * f
    Ze = e["Re"] + s * e["Le"]
    Zm = e["Rms"] + s * e["Mms"] + 1 / (s * e["Cms"])
    Zp = e["Rp"] + s * e["M"]
    Y1 = e["G1"] + s * e["C1"]
    Y2 = e["G2"] + s * e["C2"]
    Bl, Sd = e["Bl"], e["Sd"]
    #        i    u    p1   p2   U1   U2   U3
    a = [[Ze,  Bl,  0,   0,   0,   0,   0],    # the coil: V = Ze i + Bl u
         [-Bl, Zm, -Sd,  0,   0,   0,   0],    # the cone: Zm u = Bl i + Sd p1
         [0,   Sd,  Y1,  0,   1,   1,   0],    # V1: -Sd u = Y1 p1 + U1 + U2
         [0,   0,   0,   Y2,  0,  -1,   1],    # V2: U2 = Y2 p2 + U3
         [0,   0,   1,   0,  -Zp,  0,   0],    # port 1: p1 = Zp U1
         [0,   0,   1,  -1,   0,  -Zp,  0],    # port 2: p1 - p2 = Zp U2
         [0,   0,   0,   1,   0,   0,  -Zp]]   # port 3: p2 = Zp U3
    x = solve_linear([[complex(v) for v in r] for r in a], [complex(V)] + [0j] * 6)
    i, u, p1, p2, U1, U2, U3 = x
    p = s * e["rho"] * (Sd * u + U1 + U3) / (2 * math.pi * 1.0)
    return {"i": i, "u": u, "p1": p1, "p2": p2, "U1": U1, "U2": U2, "U3": U3, "p": p,
            "Z": V / i}


def row(e, f, V):
    st = state(e, f, V)
    w = 2 * math.pi * f
    # The group delay from a central difference of the unwrapped phase.
    h = f * 1e-6
    turn = cmath.phase(state(e, f + h, V)["p"]) - cmath.phase(state(e, f - h, V)["p"])
    turn = (turn + math.pi) % (2 * math.pi) - math.pi
    phase = math.degrees(cmath.phase(st["p"]))
    return {
        "F": f,
        "SPL": 20 * math.log10(abs(st["p"]) / P_REF),
        "PHASE": phase if phase > -180 else phase + 360,
        "GD": -turn / (2 * math.pi * 2 * h) * 1000,
        "X": math.sqrt(2) * abs(st["u"]) / w * 1000,
        "VP1": math.sqrt(2) * abs(st["U1"]) / e["A"],
        "VP2": math.sqrt(2) * abs(st["U2"]) / e["A"],
        "VP3": math.sqrt(2) * abs(st["U3"]) / e["A"],
        "Z": abs(st["Z"]),
        "ZPHASE": math.degrees(cmath.phase(st["Z"])),
    }


def grid(low=10.0, high=500.0, n=24):
    out = []
    k = 0
    while low * 2 ** (k / n) <= high * (1 + 1e-9):
        out.append(low * 2 ** (k / n))
        k += 1
    return out


def response(e, frequencies, V):
    return [row(e, f, V) for f in frequencies]


def summary(e, rows, V):
    L0 = 20 * math.log10(e["rho"] * e["Bl"] * e["Sd"] * V / (2 * math.pi * e["Re"] * e["Mms"]) / P_REF)

    def corner(drop):
        target = L0 - drop
        for k, r in enumerate(rows):
            if r["SPL"] >= target:
                if k == 0:
                    return None
                a, b = rows[k - 1], r
                t = (target - a["SPL"]) / (b["SPL"] - a["SPL"])
                return math.exp(math.log(a["F"]) + t * (math.log(b["F"]) - math.log(a["F"])))
        return None

    xpeak = max(rows, key=lambda r: r["X"])
    speeds = [(r["VP%d" % n], -n, -k, n, r["F"]) for k, r in enumerate(rows) for n in (1, 2, 3)]
    vp, _, _, port, vp_f = max(speeds)
    limit = 0.05 * e["c"]
    return {
        "L0": L0, "F3": corner(3), "F6": corner(6),
        "XPEAK": xpeak["X"], "XPEAK_F": xpeak["F"],
        "VPPEAK": vp, "VPPEAK_PORT": port, "VPPEAK_F": vp_f,
        "VMAX_X": V * e["Xmax"] * 1000 / xpeak["X"] if e["Xmax"] is not None else None,
        "VMAX_VP": V * limit / vp,
        "DMIN_VP": e["D"] * math.sqrt(vp / limit),
    }


def main(argv):
    p = {}
    for arg in argv:
        key, _, value = arg.partition("=")
        p[key] = float(value)
    e = circuit(p)
    V = p.get("V", 2.83)
    rows = response(e, grid(p.get("low", 10.0), p.get("high", 500.0), int(p.get("n", 24))), V)
    print(",".join(COLUMNS))
    for r in rows:
        print(",".join(repr(r[c]) for c in COLUMNS))
    print()
    s = summary(e, rows, V)
    for name in SUMMARY:
        print("%s,%s" % (name, "" if s[name] is None else repr(s[name])))


if __name__ == "__main__":
    main(sys.argv[1:])
