#pragma once
#include <string>
#include <vector>

#include "base/function_ref.h"

// The axes of every chart, text or SVG: where the ticks go and what they say.
//
// Every number here whose digits reach a chart comes of +, -, *, / and sqrt
// alone (and of floor, ceil and rounding, which are exact), never of the C
// library's log10 or pow: those differ in their last bits from one library to
// the next (glibc, the arm64 build, Emscripten's), these do not, so a chart is
// the same bytes on every machine. Built with -ffp-contract=off so that no
// compiler fuses a multiply and an add.

namespace dualreflex {

/// 10^k, exact for |k| <= 22 and the same on every machine beyond.
double decimalPower(int k);

/// The largest k with 10^k <= x (x > 0 and finite).
int decadeOf(double x);

/// The base-10 logarithm of x > 0, from + - * / and sqrt: exact at the powers
/// of ten, within a few units in the last place elsewhere.
double log10Of(double x);

/// The smallest of 1, 2 and 5 times a power of ten that divides `span` into at
/// most `intervals` steps.
double niceStep(double span, int intervals);

/// Decimals enough to tell apart the ticks a `step` apart.
int decimalsFor(double step);

/// A linear axis: its ends, the step between its ticks (0 when it has none of
/// its own) and the decimals of their numbers.
struct LinearAxis {
  double lo, hi, step;
  int decimals;
};

/// The axis from lo to hi widened to whole steps, in at most `intervals` of
/// them; lo == hi is widened first, by a tenth of its size (by 1 at 0). The
/// axis has one step at least and stays within +-1e300 (and a step).
LinearAxis niceAxis(double lo, double hi, int intervals);

/// The axis's number of steps.
int intervalsOf(const LinearAxis& axis);

/// The multiples of `step` from lo to hi (none where there would be 100 or
/// more, which only a broken axis has).
std::vector<double> ticksOf(double lo, double hi, double step);

/// The ticks of an axis and the decimals of their numbers.
struct Ticks {
  std::vector<double> values;
  int decimals = 0;
};

/// The nice ticks from lo to hi in at most `most` steps, then fewer, until
/// `fits` takes them (one step at the least, taken whether it fits or not).
Ticks fittingTicks(double lo, double hi, int most, FunctionRef<bool(const Ticks&)> fits);

/// A tick's number with the axis's decimals; far from 1, in exponent form.
std::string tickText(double value, int decimals);

/// A value from lo to hi onto 0 .. cells - 1 (a chart's dots, columns or pixels).
double placeLinear(double lo, double hi, double value, double cells);

/// A logarithmic frequency axis from lo to hi Hz (0 < lo < hi).
struct LogAxis {
  double lo, hi;
};

/// The data's span, or a decade around a single frequency (or frequencies
/// within a billionth of one another), kept within the positive finite numbers.
LogAxis frequencyAxis(double lo, double hi);

/// A tick of a frequency axis: 1 to 9 times a power of ten; a decade (1 times)
/// is a major tick. Labelled: every decade, and 2 and 5 times one where the
/// axis holds fewer than three decades.
struct LogTick {
  double value;
  bool major;
  std::string label;  // empty: a minor tick without a number
};

/// Every tick from axis.lo to axis.hi, in ascending order.
std::vector<LogTick> logTicks(const LogAxis& axis);

/// A frequency as a tick says it: 10, 200, 1k, 20k, 5M, 100G, 0.5, 0.002;
/// beyond, as a power of ten: 1e12, 2e-5.
std::string frequencyText(double hertz);

/// A frequency onto 0 .. cells - 1, in proportion to its logarithm.
double placeLog(const LogAxis& axis, double hertz, double cells);

}  // namespace dualreflex
