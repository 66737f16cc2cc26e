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

prints the rows as CSV, a blank line, and the figures as NAME,VALUE lines.
Keys qts (with one of qes, qms) and T (instead of c) work as well; the box
as built: k1, k2, k3 each port's end correction in the air (default k),
lvd1, lvd2, lvd3 each port's length (default lvd), qa the chambers'
absorption, fr the losses' reference (default f1; 0: the box's own lower
tuning), hp and order a Butterworth high-pass on the drive, pe the rated
power.

The figures (figures(); summary() is the grid's summary of
acoustics/response.h) are found on the continuous model, not on the grid:
a scan of its own at 40 points an octave, each extreme refined by golden
section and each crossing by bisection (in log f).
"""
import cmath
import math
import sys

P_REF = 20e-6  # Pa
COLUMNS = ["F", "SPL", "PHASE", "GD", "X", "VP1", "VP2", "VP3", "Z", "ZPHASE"]
LIMIT_COLUMNS = ["MAXSPL", "LIMIT"]
SUMMARY = ["L0", "F3", "F6", "XPEAK", "XPEAK_F", "VPPEAK", "VPPEAK_PORT", "VPPEAK_F",
           "VMAX_X", "VMAX_VP", "DMIN_VP"]
FIGURES = ["L0", "F3", "F6", "DIP", "DIP_F", "PEAK", "PEAK_F", "RIPPLE", "XPEAK", "XPEAK_F",
           "VPPEAK", "VPPEAK_PORT", "VPPEAK_F", "VMAX_X", "VMAX_X_F", "VMAX_VP", "VMAX_P", "DMIN_VP",
           "F1_BUILT", "F2_BUILT"]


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
    cms = p["vas"] / (rho * c ** 2 * p["sd"] ** 2)
    mms = 1 / (ws ** 2 * cms)
    ql, qp, qa = p.get("ql", 10.0), p.get("qp", 100.0), p.get("qa", math.inf)
    C1 = p["v1"] / (rho * c ** 2)
    C2 = p["v2"] / (rho * c ** 2)
    k = p.get("k", 1.0)
    Ms = [rho * (p.get("lvd%d" % n, p.get("lvd")) + p.get("k%d" % n, k) * p["d"]) / p["a"] for n in (1, 2, 3)]
    built = built_tunings(C1, C2, Ms)
    fr = p.get("fr", p.get("f1"))
    wr = 2 * math.pi * (fr if fr else built[0])
    return {
        "Re": p["re"], "Le": p.get("le", 0.0), "Sd": p["sd"],
        "Mms": mms, "Cms": cms, "Rms": ws * mms / qms,
        "Bl": math.sqrt(ws * mms * p["re"] / qes),
        "C1": C1, "C2": C2, "G1": wr * C1 * (1 / ql + 1 / qa), "G2": wr * C2 * (1 / ql + 1 / qa),
        "Ms": Ms, "Rps": [wr * M / qp for M in Ms], "A": p["a"], "D": p["d"],
        "rho": rho, "c": c, "Xmax": p.get("xmax"), "built": built,
        "hp": p.get("hp"), "order": int(p.get("order", 2)), "pe": p.get("pe"),
    }


def built_tunings(C1, C2, Ms):
    """The box's own resonances, the cone held still and no losses: the
    frequencies at which the determinant of the ports' and chambers' loop
    equations vanishes, found by scanning it and bisecting each sign change."""
    M1, M2, M3 = Ms

    def det(f):  # the nodal equations' determinant at s = jw, real for w^2
        x = (2 * math.pi * f) ** 2
        # V1: p1 (1/(s M1) + 1/(s M2) + s C1) - p2/(s M2); V2: -p1/(s M2) + p2 (1/(s M2) + 1/(s M3) + s C2)
        a = 1 / M1 + 1 / M2 - x * C1
        b = 1 / M2 + 1 / M3 - x * C2
        return a * b - 1 / M2 ** 2

    roots = []
    f, step = 1.0, 2 ** (1 / 64)
    prev = det(f)
    while f < 20000 and len(roots) < 2:
        g = f * step
        cur = det(g)
        if (prev > 0) != (cur > 0):
            lo, hi = f, g
            for _ in range(80):
                mid = math.sqrt(lo * hi)
                if (det(mid) > 0) == (prev > 0):
                    lo = mid
                else:
                    hi = mid
            roots.append(math.sqrt(lo * hi))
        f, prev = g, cur
    return roots + [None] * (2 - len(roots))


def highpass(e, f):
    """The Butterworth high-pass's gain at f: 1 / prod (s/wc - pole), its
    poles on the unit circle's left half, s/wc = F / (j f) for the high-pass."""
    if not e["hp"]:
        return 1
    n = e["order"]
    z = e["hp"] / (1j * f)  # the low-pass prototype's variable
    g = 1
    for k in range(n):
        pole = cmath.exp(1j * math.pi * (2 * k + n + 1) / (2 * n))
        g *= z - pole
    return 1 / g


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
    """The unknowns (i, u, p1, p2, U1, U2, U3) and the pressure p at 1 m, for
    V volts before the high-pass."""
    s = 2j * math.pi * f
    Ze = e["Re"] + s * e["Le"]
    Zm = e["Rms"] + s * e["Mms"] + 1 / (s * e["Cms"])
    Zp1, Zp2, Zp3 = (R + s * M for R, M in zip(e["Rps"], e["Ms"]))
    V = V * highpass(e, f)
    Y1 = e["G1"] + s * e["C1"]
    Y2 = e["G2"] + s * e["C2"]
    Bl, Sd = e["Bl"], e["Sd"]
    #        i    u    p1   p2   U1   U2   U3
    a = [[Ze,  Bl,  0,   0,   0,   0,   0],    # the coil: V = Ze i + Bl u
         [-Bl, Zm, -Sd,  0,   0,   0,   0],    # the cone: Zm u = Bl i + Sd p1
         [0,   Sd,  Y1,  0,   1,   1,   0],    # V1: -Sd u = Y1 p1 + U1 + U2
         [0,   0,   0,   Y2,  0,  -1,   1],    # V2: U2 = Y2 p2 + U3
         [0,   0,   1,   0,  -Zp1, 0,   0],    # port 1: p1 = Zp1 U1
         [0,   0,   1,  -1,   0, -Zp2,  0],    # port 2: p1 - p2 = Zp2 U2
         [0,   0,   0,   1,   0,   0, -Zp3]]   # port 3: p2 = Zp3 U3
    x = solve_linear([[complex(v) for v in r] for r in a], [complex(V)] + [0j] * 6)
    i, u, p1, p2, U1, U2, U3 = x
    p = s * e["rho"] * (Sd * u + U1 + U3) / (2 * math.pi * 1.0)
    return {"i": i, "u": u, "p1": p1, "p2": p2, "U1": U1, "U2": U2, "U3": U3, "p": p,
            "Z": V / i, "heat": abs(i) ** 2 * e["Re"]}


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
        **limit(e, st, w, V),
    }


def limit(e, st, w, V):
    """MAXSPL and LIMIT: the level at the highest drive within every limit."""
    drives = []
    if e["Xmax"] is not None:
        drives.append((V * e["Xmax"] / (math.sqrt(2) * abs(st["u"]) / w), "x"))
    for n in (1, 2, 3):
        drives.append((V * 0.05 * e["c"] / (math.sqrt(2) * abs(st["U%d" % n]) / e["A"]), "port%d" % n))
    if e["pe"] is not None:
        drives.append((V * math.sqrt(e["pe"] / st["heat"]), "power"))
    most, name = min(drives, key=lambda d: d[0])
    return {"MAXSPL": 20 * math.log10(abs(st["p"]) * most / V / P_REF), "LIMIT": name}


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
    """The design's program summary of a grid's rows (acoustics/response.h)."""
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


def figures(e, low, high, V):
    """The figures over [low, high] on the continuous model."""
    L0 = 20 * math.log10(e["rho"] * e["Bl"] * e["Sd"] * V / (2 * math.pi * e["Re"] * e["Mms"]) / P_REF)
    per_octave = 40
    steps = int(math.floor(math.log2(high / low) * per_octave))
    fs = [low * 2 ** (k / per_octave) for k in range(steps + 1)]
    if fs[-1] < high * (1 - 1e-9):
        fs.append(high)

    def level(f):
        return 20 * math.log10(abs(state(e, f, V)["p"]) / P_REF) - L0

    def golden(fn, a, b):  # the largest fn on [a, b], in log f
        a, b = math.log(a), math.log(b)
        r = (math.sqrt(5) - 1) / 2
        c, d = b - r * (b - a), a + r * (b - a)
        fc, fd = fn(math.exp(c)), fn(math.exp(d))
        while b - a > 1e-9:
            if fc >= fd:
                b, d, fd = d, c, fc
                c = b - r * (b - a)
                fc = fn(math.exp(c))
            else:
                a, c, fc = c, d, fd
                d = a + r * (b - a)
                fd = fn(math.exp(d))
        return (math.exp(c), fc) if fc >= fd else (math.exp(d), fd)

    def extremes(fn, values, sign=1):  # the interior local maxima of sign fn, refined
        out = []
        for k in range(1, len(fs) - 1):
            if sign * values[k] > sign * values[k - 1] and sign * values[k] >= sign * values[k + 1]:
                f, v = golden(lambda x: sign * fn(x), fs[k - 1], fs[k + 1])
                out.append((f, sign * v))
        return out

    def cross(a, b, target):
        below = level(a) < target
        la, lb = math.log(a), math.log(b)
        while lb - la > 1e-10:
            m = (la + lb) / 2
            if (level(math.exp(m)) < target) == below:
                la = m
            else:
                lb = m
        return math.exp((la + lb) / 2)

    lv = [level(f) for f in fs]

    def corner(drop):
        k = len(fs) - 1
        while k >= 0 and lv[k] < -drop:
            k -= 1
        if k < 0:
            return None
        while k >= 0 and lv[k] >= -drop:
            k -= 1
        return None if k < 0 else cross(fs[k], fs[k + 1], -drop)

    def peak(fn, values):
        best = max([(fs[0], values[0]), (fs[-1], values[-1])] + extremes(fn, values), key=lambda p: p[1])
        return best

    F3, F6 = corner(3), corner(6)
    f6_low = next((fs[0] if k == 0 else cross(fs[k - 1], fs[k], -6) for k in range(len(fs)) if lv[k] >= -6), None)
    dips = [(f, v) for f, v in extremes(level, lv, -1) if f6_low is not None and f > f6_low and v < 0]
    dip = min(dips, key=lambda p: p[1]) if dips else (None, None)
    pk = peak(level, lv)
    ripple = None
    if any(v >= -3 for v in lv):
        start = F3 if F3 is not None else low
        ups = [v for f, v in extremes(level, lv) if f > start] + [lv[-1]]
        downs = [v for f, v in extremes(level, lv, -1) if f > start] + [lv[-1]]
        ripple = max(ups) - min(downs)

    def quantity(get):
        return lambda f: get(state(e, f, V), 2 * math.pi * f)

    x = quantity(lambda st, w: math.sqrt(2) * abs(st["u"]) / w * 1000)
    xpeak = peak(x, [x(f) for f in fs])
    vp = (0, 0, 0)
    for n in (1, 2, 3):
        speed = quantity(lambda st, w, n=n: math.sqrt(2) * abs(st["U%d" % n]) / e["A"])
        f, v = peak(speed, [speed(f) for f in fs])
        if v > vp[0]:
            vp = (v, n, f)
    heat = quantity(lambda st, w: st["heat"])
    ppeak = peak(heat, [heat(f) for f in fs])
    limit = 0.05 * e["c"]
    return {
        "L0": L0, "F3": F3, "F6": F6, "DIP": dip[1], "DIP_F": dip[0], "PEAK": pk[1], "PEAK_F": pk[0],
        "RIPPLE": ripple, "XPEAK": xpeak[1], "XPEAK_F": xpeak[0],
        "VPPEAK": vp[0], "VPPEAK_PORT": vp[1], "VPPEAK_F": vp[2],
        "VMAX_X": V * e["Xmax"] * 1000 / xpeak[1] if e["Xmax"] is not None else None,
        "VMAX_X_F": xpeak[0] if e["Xmax"] is not None else None,
        "VMAX_VP": V * limit / vp[0],
        "VMAX_P": V * math.sqrt(e["pe"] / ppeak[1]) if e["pe"] is not None else None,
        "DMIN_VP": e["D"] * math.sqrt(vp[0] / limit),
        "F1_BUILT": e["built"][0], "F2_BUILT": e["built"][1],
    }


def main(argv):
    p = {}
    for arg in argv:
        key, _, value = arg.partition("=")
        p[key] = float(value)
    e = circuit(p)
    V = p.get("V", 2.83)
    low, high = p.get("low", 10.0), p.get("high", 500.0)
    rows = response(e, grid(low, high, int(p.get("n", 24))), V)
    print(",".join(COLUMNS + LIMIT_COLUMNS))
    for r in rows:
        print(",".join(repr(r[c]) for c in COLUMNS + LIMIT_COLUMNS))
    print()
    s = figures(e, low, high, V)
    for name in FIGURES:
        print("%s,%s" % (name, "" if s[name] is None else repr(s[name])))


if __name__ == "__main__":
    main(sys.argv[1:])
