#include "chart/axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/portable_math.h"
#include "base/printed_number.h"
#include "base/text.h"

namespace dualreflex {

double niceStep(double span, int intervals) {
  const double raw = span / intervals;
  const int k = decadeOf(raw);
  const double magnitude = decimalPower(k);
  for (const double m : {1.0, 2.0, 5.0}) {
    // For a span of 14 in 6 intervals raw is 2.33, so 1 and 2 are too small and the step is 5. A
    // raw above 5 falls through to the next power of ten.
    if (m * magnitude >= raw * (1 - 1e-9)) return m * magnitude;
  }
  return decimalPower(k + 1);
}

// A step of 0.5 needs one decimal, 20 none. The slack keeps a step just under 0.1 from being
// counted in the decade below.
int decimalsFor(double step) { return std::max(0, -decadeOf(step * (1 + 1e-9))); }

LinearAxis niceAxis(double lo, double hi, int intervals) {
  // Values beyond these are off the chart: an axis out to them would
  // overflow its span and its steps.
  constexpr double kFarthest = 1e300;
  lo = std::clamp(lo, -kFarthest, kFarthest);
  hi = std::clamp(hi, -kFarthest, kFarthest);
  if (lo == hi) {
    const double room = lo == 0 ? 1 : std::fabs(lo) / 10;
    lo -= room;
    hi += room;
  }
  const double step = niceStep(hi - lo, intervals);
  const double first = std::floor(lo / step + 1e-9) * step;
  double last = std::ceil(hi / step - 1e-9) * step;
  // A span that vanished under the steps (a level so near zero that a tenth
  // of it is zero) still gets one step: an axis without one has no rows.
  if (!(last > first)) last = first + step;
  return {first, last, step, decimalsFor(step)};
}

int intervalsOf(const LinearAxis& axis) {
  return static_cast<int>(std::lround((axis.hi - axis.lo) / axis.step));
}

std::vector<double> ticksOf(double lo, double hi, double step) {
  std::vector<double> ticks;
  const double count = (hi - lo) / step;
  // Written as a negated condition so that NaN, as from a zero step, also returns no ticks. The
  // bounds keep the conversions to integers below in range.
  if (!(std::fabs(lo / step) < 1e15 && std::fabs(hi / step) < 1e15 && count < 100)) return ticks;
  const auto first = static_cast<long long>(std::ceil(lo / step - 1e-9));
  const auto last = static_cast<long long>(std::floor(hi / step + 1e-9));
  // Each tick is a whole multiple of the step, so rounding errors do not add up along the axis.
  for (auto k = first; k <= last; ++k) ticks.push_back(static_cast<double>(k) * step);
  return ticks;
}

Ticks fittingTicks(double lo, double hi, int most, FunctionRef<bool(const Ticks&)> fits) {
  Ticks ticks;
  for (int intervals = most; intervals >= 1; --intervals) {
    const double step = niceStep(hi - lo, intervals);
    ticks = {ticksOf(lo, hi, step), decimalsFor(step)};
    if (fits(ticks)) break;
  }
  return ticks;
}

std::string tickText(double value, int decimals) {
  // Without a minus sign on a number that shows as zero.
  std::string text;
  if (decimals > 6 || std::fabs(value) >= 1e7) {
    appendGeneral(text, value, 4);
  } else {
    appendFixed(text, value, decimals);
  }
  return text;
}

double placeLinear(double lo, double hi, double value, double cells) {
  // The ends may be given in reverse, which places hi's value at cell 0; they must differ.
  return (value - lo) / (hi - lo) * (cells - 1);
}

LogAxis frequencyAxis(double lo, double hi) {
  // Frequencies too near one another for their logarithms to tell apart are
  // one frequency; its decade stays within the positive finite numbers.
  if (hi <= lo * (1 + 1e-9)) {
    return {std::max(lo / std::sqrt(10.0), std::numeric_limits<double>::denorm_min()),
            std::min(hi * std::sqrt(10.0), std::numeric_limits<double>::max())};
  }
  return {lo, hi};
}

std::string frequencyText(double hertz) {
  const int k = decadeOf(hertz * (1 + 1e-9));
  const int digit = static_cast<int>(std::lround(hertz / decimalPower(k)));
  // Up to hundreds of gigahertz with a prefix, down to thousandths in
  // decimals; beyond, a power of ten.
  static constexpr const char* kPrefixes[] = {"", "k", "M", "G"};
  if (k >= 0 && k < 12) {
    return std::to_string(digit) + std::string(k % 3, '0') + kPrefixes[k / 3];
  }
  if (k < 0 && k >= -3) return filled("0.{}{}", {std::string(-k - 1, '0'), std::to_string(digit)});
  return filled("{}e{}", {std::to_string(digit), std::to_string(k)});
}

std::vector<LogTick> logTicks(const LogAxis& axis) {
  std::vector<LogTick> ticks;
  if (!(axis.lo > 0 && axis.hi > axis.lo && std::isfinite(axis.hi))) return ticks;
  // A tick on the axis's end counts, whichever way its last bit fell.
  const double lo = axis.lo * (1 - 1e-9), hi = axis.hi * (1 + 1e-9);
  const int first = decadeOf(lo), last = decadeOf(hi);
  int decades = 0;
  // Counts the powers of ten on the axis: 20 to 2000 Hz holds two, so 20, 50, 200 and 500 are
  // labelled as well; 20 to 20000 Hz holds three, and only these are.
  for (int k = first; k <= last; ++k) decades += decimalPower(k) >= lo && decimalPower(k) <= hi;
  for (int k = first; k <= last; ++k) {
    for (int m = 1; m <= 9; ++m) {
      const double value = m * decimalPower(k);
      if (value < lo || value > hi) continue;
      const bool labelled = m == 1 || (decades < 3 && (m == 2 || m == 5));
      ticks.push_back({value, m == 1, labelled ? frequencyText(value) : ""});
    }
  }
  return ticks;
}

double placeLog(const LogAxis& axis, double hertz, double cells) {
  const double lo = portableLog10(axis.lo);
  return (portableLog10(hertz) - lo) / (portableLog10(axis.hi) - lo) * (cells - 1);
}

}  // namespace dualreflex
