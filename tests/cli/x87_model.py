"""An independent model of the program's numbers in exact rational arithmetic:
every operation rounded to a 64-bit significand (the x87 extended format),
every stored quantity rounded to single precision, both to nearest with ties
to even. The design's steps are written here from their formulas, so that
the tests compare the program with something that is not the program."""
from fractions import Fraction
from math import isqrt

FLT_MAX = Fraction((1 << 24) - 1) * 2 ** 104


def _exponent(q):
    """floor(log2 |q|) for q other than zero."""
    q = abs(q)
    e = q.numerator.bit_length() - q.denominator.bit_length()
    while Fraction(2) ** e > q:
        e -= 1
    while Fraction(2) ** (e + 1) <= q:
        e += 1
    return e


def _round_half_even(q):
    whole = q.numerator // q.denominator
    rest = q - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2):
        whole += 1
    return whole


def _round(q, lowest_exponent, bits):
    if q == 0:
        return Fraction(0)
    unit = Fraction(2) ** (max(_exponent(q), lowest_exponent) - bits + 1)
    rounded = _round_half_even(abs(q) / unit) * unit
    return rounded if q > 0 else -rounded


def ext(q):
    """q rounded to the extended format (its range is never reached here)."""
    return _round(Fraction(q), -16382, 64)


def single(q):
    """q stored in single precision; None beyond the single range."""
    s = _round(Fraction(q), -126, 24)
    return None if abs(s) > FLT_MAX else s


def double(text):
    """The nearest double to a decimal constant, exactly."""
    return Fraction(float(text))


def typed(text):
    """A plain decimal as the number reader takes it: its digits divided by
    (or times) an exact power of ten, rounded once, then stored."""
    return single(ext(Fraction(text)))


def sqrt_single(q):
    """The square root of q rounded once to single precision."""
    q = Fraction(q)
    if q == 0:
        return Fraction(0)
    k = 100 - _exponent(q) // 2
    scaled = q * Fraction(2) ** (2 * k)
    y = scaled.numerator // scaled.denominator
    r = isqrt(y)
    exact = r * r == y and y == scaled
    e = max(r.bit_length() - 1 - k, -126)
    shift = e - 23 + k
    units, rest = r >> shift, r & ((1 << shift) - 1)
    half = 1 << (shift - 1)
    if rest > half or (rest == half and (not exact or units % 2)):
        units += 1
    return single(Fraction(units) * Fraction(2) ** (e - 23))


PI_DESIGN = double("3.1416")
PI = double("3.141592653589793")


def vent_constant(units, T=None):
    """The vent constant, and the speed of sound when T is given."""
    if T is None:
        return (Fraction(29290) if units == "metric" else Fraction(2628)), None
    r = ext(1 + ext(T / double("273.15")))
    c = sqrt_single(ext(ext(double("331.3") ** 2) * r))
    if units == "metric":
        w, volume = ext(100 * c), 1000
    else:
        w, volume = ext(c / double("0.0254")), 1728
    divisor = ext(ext(4 * ext(PI * PI)) * volume)
    return single(ext(ext(w * w) / divisor)), c


def design(units, VB, F1, D=None, K="1", T=None, W=None, H=None):
    """The stored quantities of a design from the texts as typed."""
    q = {"VB": typed(VB)}
    q["V1"] = single(ext(q["VB"] / double("1.5")))
    q["V2"] = single(ext(q["VB"] / 3))
    q["F1"] = typed(F1)
    q["F2"] = single(ext(q["F1"] * double("1.93")))
    if W is not None:
        q["W"], q["H"] = typed(W), typed(H)
        q["A"] = single(ext(q["W"] * q["H"]))
        q["D"] = sqrt_single(4 * ext(abs(q["A"]) / PI_DESIGN))
    else:
        q["D"] = typed(D)
        q["A"] = single(ext(PI_DESIGN * ext((q["D"] / 2) ** 2)))
    q["FV"] = single(ext(q["F1"] / double("1.126")))
    q["K"] = typed(K)
    q["T"] = None if T is None else typed(T)
    C, c = vent_constant(units, q["T"])
    q["C"], q["c"] = C, c
    d = ext(ext(q["FV"] * q["FV"]) * q["V1"])
    n = ext(q["A"] * C)
    q["LVD"] = single(ext(ext(n / d) - ext(q["K"] * q["D"])))
    limit = single(ext(ext(ext(4 * q["K"]) * d) / ext(PI_DESIGN * C)))
    q["DMIN"] = limit
    q["AMIN"] = single(ext(PI_DESIGN * ext((limit / 2) ** 2))) if limit is not None else None
    return q
