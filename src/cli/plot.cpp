#include "cli/plot.h"

#include "base/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace dualreflex {

namespace {

constexpr int kColumns = 80;
constexpr int kLines = 24;
// Title, x axis, its numbers, its name and the closing line around the rows.
constexpr int kMaxRows = kLines - 5;

// A linear axis: its ends, which are whole steps, and the step between ticks.
struct Axis {
  double lo, hi, step;
  int decimals;  // enough to tell the ticks apart
};

// The smallest of 1, 2 and 5 times a power of ten that divides `span` into
// at most `intervals` steps.
double niceStep(double span, int intervals) {
  const double raw = span / intervals;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * magnitude >= raw * (1 - 1e-9)) return m * magnitude;
  }
  return 10 * magnitude;
}

int decimalsFor(double step) {
  return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

// The LVD axis: always from or through zero, its ends on whole steps.
Axis valueAxis(double lo, double hi, int intervals) {
  lo = std::min(lo, 0.0);
  hi = std::max(hi, 0.0);
  if (lo == hi) {
    lo = -1;
    hi = 1;
  }
  const double step = niceStep(hi - lo, intervals);
  return {std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step, step,
          decimalsFor(step)};
}

// The swept quantity's axis spans the designs exactly; a single value gets
// room on both sides.
Axis sweepAxis(double lo, double hi) {
  if (lo == hi) {
    const double room = lo == 0 ? 1 : std::fabs(lo) / 10;
    lo -= room;
    hi += room;
  }
  return {lo, hi, 0, 0};
}

int intervalsOf(const Axis& axis) {
  return static_cast<int>(std::lround((axis.hi - axis.lo) / axis.step));
}

// The multiples of `step` inside the axis.
std::vector<double> ticksOf(const Axis& axis, double step) {
  std::vector<double> ticks;
  const double count = (axis.hi - axis.lo) / step;
  // Far more ticks than a chart has room for only come of a broken axis.
  if (!(std::fabs(axis.lo / step) < 1e15 && std::fabs(axis.hi / step) < 1e15 && count < 100)) {
    return ticks;
  }
  const auto first = static_cast<long long>(std::ceil(axis.lo / step - 1e-9));
  const auto last = static_cast<long long>(std::floor(axis.hi / step + 1e-9));
  for (auto k = first; k <= last; ++k) ticks.push_back(static_cast<double>(k) * step);
  return ticks;
}

std::string printed(const char* format, double value, int decimals = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, decimals, value);
  std::string s = text;
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// A tick's number with the axis's decimals; far from 1, in exponent form.
std::string tickText(double value, int decimals) {
  if (decimals > 6 || std::fabs(value) >= 1e7) return printed("%.*g", value, 4);
  return printed("%.*f", value, decimals);
}

// A design's value as a reader wants it: up to six digits.
std::string valueText(double value) { return printed("%.*g", value, 6); }

// Exactly the double, in as few digits as read back to it.
std::string exactText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Where the designs change from buildable (LVD > 0) to not or back: the two
// neighbouring designs' values, equal when a design has LVD = 0 itself, and
// where the straight line between them meets zero, if the curve is drawn there.
struct Crossing {
  double from, to, at;
  bool drawn;
};

// The points sorted by x, and what the chart needs to know of them.
struct Designs {
  std::vector<PlotPoint> points;
  Axis x{0, 1, 0, 0};
  double loLVD = 0, hiLVD = 0;
  bool any = false;  // a finite LVD
  bool anyBuildable = false, anyUnbuildable = false;
  std::vector<Crossing> crossings;
};

bool finite(const PlotPoint& p) { return std::isfinite(p.x) && std::isfinite(p.LVD); }

Designs designsOf(const PlotSweep& sweep) {
  Designs d;
  for (const auto& p : sweep.points) {
    if (std::isfinite(p.x)) d.points.push_back(p);
  }
  std::stable_sort(d.points.begin(), d.points.end(),
                   [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
  if (!d.points.empty()) d.x = sweepAxis(d.points.front().x, d.points.back().x);
  for (const auto& p : d.points) {
    if (!finite(p)) continue;
    d.loLVD = d.any ? std::min(d.loLVD, p.LVD) : p.LVD;
    d.hiLVD = d.any ? std::max(d.hiLVD, p.LVD) : p.LVD;
    d.any = true;
    (p.LVD > 0 ? d.anyBuildable : d.anyUnbuildable) = true;
  }
  // Between neighbouring finite designs, even across a gap in the curve.
  const PlotPoint* before = nullptr;
  bool joined = false;
  for (const auto& b : d.points) {
    if (!finite(b)) {
      joined = false;
      continue;
    }
    if (before && (before->LVD > 0) != (b.LVD > 0)) {
      const PlotPoint& a = *before;
      const Crossing c =
          a.LVD == 0   ? Crossing{a.x, a.x, a.x, true}
          : b.LVD == 0 ? Crossing{b.x, b.x, b.x, true}
                       : Crossing{a.x, b.x, a.x - a.LVD * (b.x - a.x) / (b.LVD - a.LVD), joined};
      if (d.crossings.empty() || d.crossings.back().from != c.from) d.crossings.push_back(c);
    }
    before = &b;
    joined = true;
  }
  return d;
}

std::string crossingText(const std::string& quantity, const Crossing& c) {
  return c.from == c.to
             ? "at " + quantity + " = " + valueText(c.from)
             : "between " + quantity + " = " + valueText(c.from) + " and " + valueText(c.to);
}

// One line in words: where LVD crosses zero, or that it never does.
std::string summary(const PlotSweep& sweep, const Designs& d, std::size_t width,
                    const std::string& atMost) {
  const std::string unit = sweep.unit.empty() ? "" : " " + sweep.unit;
  if (!d.any) return "no design to plot";
  if (!d.anyUnbuildable) return "LVD > 0 at every " + sweep.quantity + ": every port can be built";
  if (!d.anyBuildable)
    return "LVD " + atMost + " 0 at every " + sweep.quantity + ": no port can be built";
  std::string where = "LVD = 0";
  for (std::size_t i = 0; i < d.crossings.size(); ++i) {
    const std::string part = (i ? ", " : " ") + crossingText(sweep.quantity, d.crossings[i]) + unit;
    if (where.size() + part.size() + 4 > width) {
      where += ", ...";
      break;
    }
    where += part;
  }
  const std::string reason = "; no port can be built where LVD " + atMost + " 0";
  return where.size() + reason.size() <= width ? where + reason : where;
}

// Maps an axis onto 0 .. cells - 1 (a chart's dots, columns or pixels).
double place(const Axis& axis, double value, double cells) {
  return (value - axis.lo) / (axis.hi - axis.lo) * (cells - 1);
}

// The glyphs of a text chart, box drawing and braille or their ASCII stand-ins.
struct Glyphs {
  const char *axis, *tick, *zeroTick, *corner, *rule, *ruleTick, *zeroLine, *point;
};
constexpr Glyphs kUnicode{"│", "┤", "┼", "└", "─", "┬", "┄", nullptr};
constexpr Glyphs kAscii{"|", "+", "+", "+", "-", "+", "-", "*"};

// A braille cell's dot bit for the dot column (0, 1) and row (0 .. 3).
constexpr std::uint8_t kBrailleDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Texts placed on one line at given columns, none over another.
class TextLine {
 public:
  explicit TextLine(int width) : cells_(width, ' ') {}
  // Centred on `column`, kept inside the line; false if it would touch a text.
  bool put(int column, const std::string& text) {
    const int n = static_cast<int>(text.size());
    const int start = std::clamp(column - n / 2, 0, static_cast<int>(cells_.size()) - n);
    if (start < 0) return false;
    for (int i = std::max(0, start - 1); i < std::min<int>(cells_.size(), start + n + 1); ++i) {
      if (cells_[i] != ' ') return false;
    }
    std::copy(text.begin(), text.end(), cells_.begin() + start);
    return true;
  }
  std::string str() const { return cells_.substr(0, cells_.find_last_not_of(' ') + 1); }

 private:
  std::string cells_;
};

void trimRight(std::string& line) { line.erase(line.find_last_not_of(' ') + 1); }

}  // namespace

std::string textChart(const PlotSweep& sweep, bool utf8) {
  const Glyphs& g = utf8 ? kUnicode : kAscii;
  const Designs d = designsOf(sweep);

  // Rows: the LVD ticks fall on whole rows.
  const Axis y = valueAxis(d.loLVD, d.hiLVD, 6);
  const int intervals = intervalsOf(y);
  const int rowsPerTick = std::max(1, (kMaxRows - 1) / intervals);
  const int rows = intervals * rowsPerTick + 1;
  std::vector<std::string> labels(rows);
  std::size_t labelWidth = 0;
  for (int i = 0; i <= intervals; ++i) {
    labels[i * rowsPerTick] = tickText(y.hi - i * y.step, y.decimals);
    labelWidth = std::max(labelWidth, labels[i * rowsPerTick].size());
  }
  const int zeroRow = static_cast<int>(std::lround(y.hi / y.step)) * rowsPerTick;
  const int margin = static_cast<int>(labelWidth) + 2;  // the numbers, a blank, the axis
  const int width = kColumns - margin - 2;              // room for the last number's end

  // The x ticks: as many as have room for their numbers.
  TextLine numbers(kColumns);
  std::vector<int> tickColumns;
  for (int most = 8; most >= 1; --most) {
    const double step = niceStep(d.x.hi - d.x.lo, most);
    const int decimals = decimalsFor(step);
    TextLine tried(kColumns);
    std::vector<int> columns;
    bool fits = true;
    for (const double t : ticksOf(d.x, step)) {
      const int column = static_cast<int>(std::lround(place(d.x, t, width)));
      columns.push_back(column);
      fits = fits && tried.put(margin + column, tickText(t, decimals));
    }
    if (fits || most == 1) {
      numbers = tried;
      tickColumns = columns;
      break;
    }
  }

  // The curve, a straight run of dots from design to design.
  const int dotsAcross = utf8 ? 2 : 1, dotsDown = utf8 ? 4 : 1;
  std::vector<std::vector<std::uint8_t>> dots(rows, std::vector<std::uint8_t>(width, 0));
  const Axis down{y.hi, y.lo, 0, 0};  // rows count down from the top
  auto plotDot = [&](long column, long row) {
    column = std::clamp(column, 0L, static_cast<long>(width * dotsAcross - 1));
    row = std::clamp(row, 0L, static_cast<long>(rows * dotsDown - 1));
    dots[row / dotsDown][column / dotsAcross] |=
        utf8 ? kBrailleDot[row % dotsDown][column % dotsAcross] : 1;
  };
  bool joined = false;  // to the design before
  double lastColumn = 0, lastRow = 0;
  for (const auto& p : d.points) {
    if (!finite(p)) {
      joined = false;
      continue;
    }
    const double column = place(d.x, p.x, width * dotsAcross);
    const double row = place(down, p.LVD, rows * dotsDown);
    if (!joined) {
      lastColumn = column;
      lastRow = row;
    }
    // Half a dot a step at most, so that no dot of the run is skipped.
    const double run = std::max(std::fabs(column - lastColumn), std::fabs(row - lastRow));
    const long steps = std::max(1L, static_cast<long>(std::ceil(2 * run)));
    for (long s = 0; s <= steps; ++s) {
      const double f = static_cast<double>(s) / steps;
      plotDot(std::lround(lastColumn + f * (column - lastColumn)),
              std::lround(lastRow + f * (row - lastRow)));
    }
    joined = true;
    lastColumn = column;
    lastRow = row;
  }

  std::string chart = "LVD";
  if (!sweep.lvdUnit.empty()) chart += " (" + sweep.lvdUnit + ")";
  chart += "\n";
  for (int r = 0; r < rows; ++r) {
    std::string line(labelWidth - labels[r].size(), ' ');
    line += labels[r] + " ";
    line += r == zeroRow ? g.zeroTick : labels[r].empty() ? g.axis : g.tick;
    for (int c = 0; c < width; ++c) {
      if (dots[r][c] != 0) {
        if (utf8) {
          appendUtf8(line, 0x2800 + dots[r][c]);
        } else {
          line += g.point;
        }
      } else {
        line += r == zeroRow ? g.zeroLine : " ";
      }
    }
    trimRight(line);
    chart += line + "\n";
  }
  std::string rule(labelWidth + 1, ' ');
  rule += g.corner;
  for (int c = 0; c < width; ++c) {
    const bool tick = std::find(tickColumns.begin(), tickColumns.end(), c) != tickColumns.end();
    rule += tick ? g.ruleTick : g.rule;
  }
  chart += rule + "\n" + numbers.str() + "\n";
  std::string name = sweep.quantity;
  if (!sweep.unit.empty()) name += " (" + sweep.unit + ")";
  const int nameEnd = margin + width;
  chart += std::string(std::max(0, nameEnd - static_cast<int>(name.size())), ' ') + name + "\n";
  chart += summary(sweep, d, kColumns, utf8 ? "\u2264" : "<=") + "\n";
  return chart;
}

namespace {

std::string xmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string px(double value) { return printed("%.*f", value, 1); }

// The drawing's size and the plot area in it, in pixels.
constexpr double kWidth = 800, kHeight = 500;
constexpr double kLeft = 90, kRight = 770, kTop = 50, kBottom = 400;
constexpr double kCharWidth = 7.5;  // of a digit at the numbers' font size
constexpr std::size_t kMostDots = 200;

}  // namespace

std::string svgChart(const PlotSweep& sweep) {
  const Designs d = designsOf(sweep);
  Axis y = valueAxis(d.loLVD, d.hiLVD, 8);
  // The region where no port can be built is always there to be seen.
  if (y.lo == 0) y.lo = -y.step;
  const double plotWidth = kRight - kLeft, plotHeight = kBottom - kTop;
  auto X = [&](double x) { return kLeft + place(d.x, x, plotWidth + 1); };
  auto Y = [&](double v) { return kBottom - place(y, v, plotHeight + 1); };
  const std::string name = sweep.quantity + (sweep.unit.empty() ? "" : " (" + sweep.unit + ")");
  const std::string lvdName = "LVD" + (sweep.lvdUnit.empty() ? "" : " (" + sweep.lvdUnit + ")");

  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      px(kWidth) + "\" height=\"" + px(kHeight) + "\" viewBox=\"0 0 " + px(kWidth) + " " +
      px(kHeight) +
      "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"13\">\n"
      "<title>" +
      xmlText("LVD against " + sweep.quantity) +
      "</title>\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";

  // The unbuildable region: everything below the zero line.
  const double zero = Y(0);
  svg += "<g class=\"unbuildable\">\n<rect x=\"" + px(kLeft) + "\" y=\"" + px(zero) +
         "\" width=\"" + px(plotWidth) + "\" height=\"" + px(kBottom - zero) +
         "\" fill=\"#f6d5d5\"/>\n";
  svg += "</g>\n";

  // Grid, ticks and their numbers.
  svg += "<g class=\"y-ticks\">\n";
  for (const double t : ticksOf(y, y.step)) {
    const std::string at = px(Y(t));
    svg += "<line x1=\"" + px(kLeft) + "\" y1=\"" + at + "\" x2=\"" + px(kRight) + "\" y2=\"" + at +
           "\" stroke=\"#dddddd\"/>\n";
    svg += "<line x1=\"" + px(kLeft - 5) + "\" y1=\"" + at + "\" x2=\"" + px(kLeft) + "\" y2=\"" +
           at + "\" stroke=\"black\"/>\n";
    svg += "<text x=\"" + px(kLeft - 8) + "\" y=\"" + px(Y(t) + 4.5) + "\" text-anchor=\"end\">" +
           tickText(t, y.decimals) + "</text>\n";
  }
  svg += "</g>\n<g class=\"x-ticks\">\n";
  for (int most = 10; most >= 1; --most) {
    const double step = niceStep(d.x.hi - d.x.lo, most);
    const int decimals = decimalsFor(step);
    const auto ticks = ticksOf(d.x, step);
    std::size_t longest = 0;
    for (const double t : ticks) longest = std::max(longest, tickText(t, decimals).size());
    if (ticks.size() > 1 && X(ticks[1]) - X(ticks[0]) < (longest + 2) * kCharWidth && most > 1) {
      continue;
    }
    for (const double t : ticks) {
      const std::string at = px(X(t));
      svg += "<line x1=\"" + at + "\" y1=\"" + px(kTop) + "\" x2=\"" + at + "\" y2=\"" +
             px(kBottom) + "\" stroke=\"#dddddd\"/>\n";
      svg += "<line x1=\"" + at + "\" y1=\"" + px(kBottom) + "\" x2=\"" + at + "\" y2=\"" +
             px(kBottom + 5) + "\" stroke=\"black\"/>\n";
      svg += "<text x=\"" + at + "\" y=\"" + px(kBottom + 20) + "\" text-anchor=\"middle\">" +
             tickText(t, decimals) + "</text>\n";
    }
    break;
  }
  svg += "</g>\n";
  if (kBottom - zero >= 22) {
    svg += "<text class=\"unbuildable-name\" x=\"" + px(kRight - 8) + "\" y=\"" + px(kBottom - 8) +
           "\" text-anchor=\"end\" fill=\"#a03030\">" +
           xmlText("LVD \u2264 0: no port can be built") + "</text>\n";
  }

  // Axes, their names and the zero line.
  svg += "<g class=\"axes\" stroke=\"black\" fill=\"none\">\n<polyline points=\"" + px(kLeft) +
         "," + px(kTop) + " " + px(kLeft) + "," + px(kBottom) + " " + px(kRight) + "," +
         px(kBottom) + "\"/>\n</g>\n";
  svg += "<text class=\"x-name\" x=\"" + px((kLeft + kRight) / 2) + "\" y=\"" + px(kBottom + 45) +
         "\" text-anchor=\"middle\">" + xmlText(name) + "</text>\n";
  svg += "<text class=\"y-name\" transform=\"translate(22 " + px((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + xmlText(lvdName) + "</text>\n";
  svg += "<text class=\"title\" x=\"" + px(kWidth / 2) +
         "\" y=\"28\" text-anchor=\"middle\" "
         "font-size=\"16\">" +
         xmlText("LVD against " + sweep.quantity) + "</text>\n";
  svg += "<line class=\"zero\" x1=\"" + px(kLeft) + "\" y1=\"" + px(zero) + "\" x2=\"" +
         px(kRight) + "\" y2=\"" + px(zero) +
         "\" stroke=\"#a03030\" stroke-width=\"1.5\" "
         "stroke-dasharray=\"6 4\"/>\n";

  // The curve in the designs' own values; the group's transform places it.
  const double sx = plotWidth / (d.x.hi - d.x.lo), sy = plotHeight / (y.hi - y.lo);
  svg += "<g class=\"sweep\" transform=\"translate(" + exactText(kLeft) + " " + exactText(kBottom) +
         ") scale(" + exactText(sx) + " " + exactText(-sy) + ") translate(" + exactText(-d.x.lo) +
         " " + exactText(-y.lo) + ")\">\n";
  std::string run;
  auto endRun = [&] {
    if (run.empty()) return;
    svg += "<polyline class=\"curve\" points=\"" + run +
           "\" fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"2\" "
           "stroke-linejoin=\"round\" vector-effect=\"non-scaling-stroke\"/>\n";
    run.clear();
  };
  for (const auto& p : d.points) {
    if (!finite(p)) {
      endRun();
      continue;
    }
    if (!run.empty()) run += ' ';
    run += exactText(p.x) + "," + exactText(p.LVD);
  }
  endRun();
  svg += "</g>\n<g class=\"designs\" fill=\"#1f5fbf\">\n";
  // A dot a design while they stand apart; a long sweep is its curve alone.
  for (const auto& p : d.points) {
    if (d.points.size() > kMostDots) break;
    if (!finite(p)) continue;
    svg += "<circle cx=\"" + px(X(p.x)) + "\" cy=\"" + px(Y(p.LVD)) + "\" r=\"2.5\"><title>" +
           xmlText(sweep.quantity + " = " + valueText(p.x) + " " + sweep.unit +
                   ", LVD = " + valueText(p.LVD) + " " + sweep.lvdUnit) +
           "</title></circle>\n";
  }
  svg += "</g>\n<g class=\"crossings\" fill=\"white\" stroke=\"#a03030\" stroke-width=\"1.5\">\n";
  for (const auto& c : d.crossings) {
    if (!c.drawn) continue;
    svg += "<circle cx=\"" + px(X(c.at)) + "\" cy=\"" + px(zero) + "\" r=\"4\"/>\n";
  }
  svg += "</g>\n<text class=\"summary\" x=\"" + px(kLeft) + "\" y=\"" + px(kHeight - 12) + "\">" +
         xmlText(summary(sweep, d, 110, "\u2264")) + "</text>\n</svg>\n";
  return svg;
}

}  // namespace dualreflex
