#include "chart/sweep_chart.h"

#include <algorithm>
#include <cmath>

#include "base/printed_number.h"
#include "base/text.h"
#include "chart/axis.h"
#include "chart/svg_writer.h"
#include "chart/text_grid.h"

namespace dualreflex {

namespace {

constexpr int kColumns = kChartColumns;
constexpr int kLines = kChartLines;
// Title, x axis, its numbers, its name and the closing line around the rows.
constexpr int kMaxRows = kLines - 5;

// The LVD axis: always from or through zero, its ends on whole steps.
LinearAxis valueAxis(double lo, double hi, int intervals) {
  return niceAxis(std::min(lo, 0.0), std::max(hi, 0.0), intervals);
}

// The swept quantity's axis spans the designs exactly; a single value gets
// room on both sides.
LinearAxis sweepAxis(double lo, double hi) {
  if (lo == hi) {
    const double room = lo == 0 ? 1 : std::fabs(lo) / 10;
    lo -= room;
    hi += room;
  }
  return {lo, hi, 0, 0};
}

// A design's value as a reader wants it: up to six digits.
std::string valueText(double value) {
  std::string text;
  appendGeneral(text, value, 6);  // "0" for -0
  return text;
}

// Maps an axis onto 0 .. cells - 1 (a chart's dots, columns or pixels).
double place(const LinearAxis& axis, double value, double cells) {
  return placeLinear(axis.lo, axis.hi, value, cells);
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
  LinearAxis x{0, 1, 0, 0};
  double loLVD = 0, hiLVD = 0;
  bool any = false;  // a finite LVD
  bool anyBuildable = false, anyUnbuildable = false;
  std::size_t failed = 0;  // designs without an LVD: gaps in the curve
  std::vector<Crossing> crossings;
};

bool finite(const PlotPoint& p) { return std::isfinite(p.x) && std::isfinite(p.LVD); }

// The points in the order of x, those of the same x in their own order: runs
// merged pairwise, twice as long each pass (std::stable_sort does the same,
// in three times the web page's code).
void sortByX(std::vector<PlotPoint>& points) {
  const std::size_t n = points.size();
  std::vector<PlotPoint> merged(n);
  const auto byX = [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; };
  for (std::size_t run = 1; run < n; run *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * run) {
      const auto at = [&](std::size_t i) {
        return points.begin() + static_cast<std::ptrdiff_t>(std::min(i, n));
      };
      std::merge(at(lo), at(lo + run), at(lo + run), at(lo + 2 * run),
                 merged.begin() + static_cast<std::ptrdiff_t>(lo), byX);
    }
    points.swap(merged);
  }
}

Designs designsOf(const PlotSweep& sweep) {
  Designs d;
  for (const auto& p : sweep.points) {
    if (std::isfinite(p.x)) d.points.push_back(p);
    if (std::isnan(p.LVD)) ++d.failed;
  }
  sortByX(d.points);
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
             ? filled("at {} = {}", {quantity, valueText(c.from)})
             : filled("between {} = {} and {}", {quantity, valueText(c.from), valueText(c.to)});
}

// One line in words: where LVD crosses zero, or that it never does.
std::string summary(const PlotSweep& sweep, const Designs& d, std::size_t width,
                    const std::string& atMost) {
  const std::string unit = sweep.unit.empty() ? "" : " " + sweep.unit;
  if (!d.any) return "no design to plot";
  // Designs that failed are not drawn: what is said of the others is not said of them.
  const std::string failed = d.failed == 0 ? ""
                             : d.failed == 1
                                 ? "; 1 design failed"
                                 : filled("; {} designs failed", {std::to_string(d.failed)});
  const std::string every = d.failed == 0 ? " at every " : " at every drawn ";
  if (!d.anyUnbuildable)
    return filled("LVD > 0{}{}{}",
                  {every, sweep.quantity, (d.failed == 0 ? ": every port can be built" : failed)});
  if (!d.anyBuildable)
    return filled("LVD {} 0{}{}: no port can be built{}", {atMost, every, sweep.quantity, failed});
  std::string where = "LVD = 0";
  for (std::size_t i = 0; i < d.crossings.size(); ++i) {
    const std::string part = (i ? ", " : " ") + crossingText(sweep.quantity, d.crossings[i]) + unit;
    // A part that more would follow leaves room for the ", ..." that may end the line.
    const std::size_t room = i + 1 < d.crossings.size() ? 5 : 4;
    if (where.size() + part.size() + room > width) {
      where += ", ...";
      break;
    }
    where += part;
  }
  const std::string reason = filled("; no port can be built where LVD {} 0", {atMost});
  if (where.size() + reason.size() + failed.size() <= width) return where + reason + failed;
  if (where.size() + failed.size() <= width) return where + failed;
  return where.size() + reason.size() <= width ? where + reason : where;
}

}  // namespace

std::string textChart(const PlotSweep& sweep, bool utf8) {
  const Glyphs& g = utf8 ? kUnicodeGlyphs : kAsciiGlyphs;
  const Designs d = designsOf(sweep);

  // Rows: the LVD ticks fall on whole rows.
  const LinearAxis y = valueAxis(d.loLVD, d.hiLVD, 6);
  const TextRows layout = textRowsOf(y, kMaxRows, kColumns);
  const int rowsPerTick = layout.rowsPerTick, rows = layout.rows, margin = layout.margin,
            width = layout.width;
  const std::vector<std::string>& labels = layout.labels;
  const std::size_t labelWidth = layout.labelWidth;
  const int zeroRow = static_cast<int>(std::lround(y.hi / y.step)) * rowsPerTick;

  // The x ticks: as many as have room for their numbers.
  auto columnOf = [&](double t) { return static_cast<int>(std::lround(place(d.x, t, width))); };
  auto numbersOf = [&](const Ticks& ticks, TextLine& line) {
    bool fits = true;
    for (const double t : ticks.values) {
      fits = fits && line.put(margin + columnOf(t), tickText(t, ticks.decimals));
    }
    return fits;
  };
  const Ticks xTicks = fittingTicks(d.x.lo, d.x.hi, 8, [&](const Ticks& ticks) {
    TextLine tried(kColumns);
    return numbersOf(ticks, tried);
  });
  TextLine numbers(kColumns);
  numbersOf(xTicks, numbers);
  std::vector<int> tickColumns;
  for (const double t : xTicks.values) tickColumns.push_back(columnOf(t));

  // The curve, a straight run of dots from design to design.
  DotGrid dots(rows, width, utf8);
  const LinearAxis down{y.hi, y.lo, 0, 0};  // rows count down from the top
  for (const auto& p : d.points) {
    if (!finite(p)) {
      dots.lift();
      continue;
    }
    dots.lineTo(place(d.x, p.x, width * dots.dotsAcross()),
                place(down, p.LVD, rows * dots.dotsDown()));
  }

  std::string chart = "LVD";
  if (!sweep.lvdUnit.empty()) appendFilled(chart, " ({})", {sweep.lvdUnit});
  chart += "\n";
  for (int r = 0; r < rows; ++r) {
    std::string line(labelWidth - labels[r].size(), ' ');
    line += labels[r] + " ";
    line += r == zeroRow ? g.zeroTick : labels[r].empty() ? g.axis : g.tick;
    for (int c = 0; c < width; ++c) {
      if (dots.any(r, c)) {
        dots.append(line, r, c, g);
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
  appendFilled(chart, "{}\n{}\n", {rule, numbers.str()});
  std::string name = sweep.quantity;
  if (!sweep.unit.empty()) appendFilled(name, " ({})", {sweep.unit});
  const int nameEnd = margin + width;
  appendFilled(chart, "{}{}\n",
               {std::string(std::max(0, nameEnd - static_cast<int>(name.size())), ' '), name});
  chart += summary(sweep, d, kColumns, utf8 ? "\u2264" : "<=") + "\n";
  return chart;
}

namespace {

// The drawing's size and the plot area in it, in pixels.
constexpr double kWidth = 800, kHeight = 500;
constexpr double kLeft = 90, kRight = 770, kTop = 50, kBottom = 400;
constexpr double kCharWidth = 7.5;  // of a digit at the numbers' font size
constexpr std::size_t kMostDots = 200;
constexpr const char* kFonts = "DejaVu Sans, Verdana, sans-serif";

}  // namespace

std::string svgChart(const PlotSweep& sweep) {
  const Designs d = designsOf(sweep);
  LinearAxis y = valueAxis(d.loLVD, d.hiLVD, 8);
  // The region where no port can be built is always there to be seen.
  if (y.lo == 0) y.lo = -y.step;
  const double plotWidth = kRight - kLeft, plotHeight = kBottom - kTop;
  auto X = [&](double x) { return kLeft + place(d.x, x, plotWidth + 1); };
  auto Y = [&](double v) { return kBottom - place(y, v, plotHeight + 1); };
  const std::string name =
      sweep.quantity + (sweep.unit.empty() ? "" : filled(" ({})", {sweep.unit}));
  const std::string lvdName =
      "LVD" + (sweep.lvdUnit.empty() ? "" : filled(" ({})", {sweep.lvdUnit}));
  const std::string title = "LVD against " + sweep.quantity;

  SvgWriter svg;
  svg.openRoot(kWidth, kHeight, kFonts, "13");
  svg.open("title").text(title).close();
  svg.open("rect")
      .attribute("width", "100%")
      .attribute("height", "100%")
      .attribute("fill", "white")
      .close();

  // The unbuildable region: everything below the zero line.
  const double zero = Y(0);
  svg.open("g").attribute("class", "unbuildable");
  svg.open("rect")
      .attribute("x", kLeft)
      .attribute("y", zero)
      .attribute("width", plotWidth)
      .attribute("height", toTenth(kBottom) - toTenth(zero))
      .attribute("fill", "#f6d5d5")
      .close();
  svg.close();

  auto line = [&](double x1, double y1, double x2, double y2, const char* stroke) {
    svg.open("line")
        .attribute("x1", x1)
        .attribute("y1", y1)
        .attribute("x2", x2)
        .attribute("y2", y2)
        .attribute("stroke", stroke)
        .close();
  };
  auto label = [&](double x, double yAt, const char* anchor, const std::string& text) {
    svg.open("text").attribute("x", x).attribute("y", yAt).attribute("text-anchor", anchor);
    svg.text(text).close();
  };

  // Grid, ticks and their numbers.
  svg.open("g").attribute("class", "y-ticks");
  for (const double t : ticksOf(y.lo, y.hi, y.step)) {
    line(kLeft, Y(t), kRight, Y(t), "#dddddd");
    line(kLeft - 5, Y(t), kLeft, Y(t), "black");
    label(kLeft - 8, Y(t) + 4.5, "end", tickText(t, y.decimals));
  }
  svg.close();
  svg.open("g").attribute("class", "x-ticks");
  const Ticks xTicks = fittingTicks(d.x.lo, d.x.hi, 10, [&](const Ticks& ticks) {
    std::size_t longest = 0;
    for (const double t : ticks.values)
      longest = std::max(longest, tickText(t, ticks.decimals).size());
    return ticks.values.size() < 2 ||
           X(ticks.values[1]) - X(ticks.values[0]) >= (longest + 2) * kCharWidth;
  });
  for (const double t : xTicks.values) {
    line(X(t), kTop, X(t), kBottom, "#dddddd");
    line(X(t), kBottom, X(t), kBottom + 5, "black");
    label(X(t), kBottom + 20, "middle", tickText(t, xTicks.decimals));
  }
  svg.close();
  if (kBottom - zero >= 22) {
    svg.open("text")
        .attribute("class", "unbuildable-name")
        .attribute("x", kRight - 8)
        .attribute("y", kBottom - 8)
        .attribute("text-anchor", "end")
        .attribute("fill", "#a03030")
        .text("LVD \u2264 0: no port can be built")
        .close();
  }

  // Axes, their names and the zero line.
  svg.open("g").attribute("class", "axes").attribute("stroke", "black").attribute("fill", "none");
  svg.open("polyline")
      .attribute("points", std::vector<Point>{{kLeft, kTop}, {kLeft, kBottom}, {kRight, kBottom}})
      .close();
  svg.close();
  svg.open("text")
      .attribute("class", "x-name")
      .attribute("x", (kLeft + kRight) / 2)
      .attribute("y", kBottom + 45)
      .attribute("text-anchor", "middle")
      .text(name)
      .close();
  // Turned about its own anchor: a text, no stroke, is all a transform moves.
  svg.open("text")
      .attribute("class", "y-name")
      .attribute("transform",
                 filled("translate(22 {}) rotate(-90)", {svgFixed((kTop + kBottom) / 2, 1)}))
      .attribute("text-anchor", "middle")
      .text(lvdName)
      .close();
  svg.open("text")
      .attribute("class", "title")
      .attribute("x", kWidth / 2)
      .attribute("y", 28.0)
      .attribute("text-anchor", "middle")
      .attribute("font-size", "16")
      .text(title)
      .close();
  svg.open("line")
      .attribute("class", "zero")
      .attribute("x1", kLeft)
      .attribute("y1", zero)
      .attribute("x2", kRight)
      .attribute("y2", zero)
      .attribute("stroke", "#a03030")
      .attribute("stroke-width", "1.5")
      .attribute("stroke-dasharray", "6 4")
      .close();

  // The curve, a polyline a run of finite designs.
  svg.open("g").attribute("class", "sweep");
  std::vector<Point> run;
  auto endRun = [&] {
    if (run.empty()) return;
    svg.open("polyline")
        .attribute("class", "curve")
        .attribute("points", thinnedToPixelColumns(run))
        .attribute("fill", "none")
        .attribute("stroke", "#1f5fbf")
        .attribute("stroke-width", "2")
        .attribute("stroke-linejoin", "round")
        .close();
    run.clear();
  };
  for (const auto& p : d.points) {
    if (!finite(p)) {
      endRun();
      continue;
    }
    run.push_back({X(p.x), Y(p.LVD)});
  }
  endRun();
  svg.close();
  svg.open("g").attribute("class", "designs").attribute("fill", "#1f5fbf");
  // A dot a design while they stand apart; a long sweep is its curve alone.
  for (const auto& p : d.points) {
    if (d.points.size() > kMostDots) break;
    if (!finite(p)) continue;
    svg.open("circle").attribute("cx", X(p.x)).attribute("cy", Y(p.LVD)).attribute("r", 2.5);
    svg.open("title")
        .text(filled("{} = {} {}, LVD = {} {}",
                     {sweep.quantity, valueText(p.x), sweep.unit, valueText(p.LVD), sweep.lvdUnit}))
        .close();
    svg.close();
  }
  svg.close();
  svg.open("g")
      .attribute("class", "crossings")
      .attribute("fill", "white")
      .attribute("stroke", "#a03030")
      .attribute("stroke-width", "1.5");
  for (const auto& c : d.crossings) {
    if (!c.drawn) continue;
    svg.open("circle").attribute("cx", X(c.at)).attribute("cy", zero).attribute("r", 4.0).close();
  }
  svg.close();
  svg.open("text")
      .attribute("class", "summary")
      .attribute("x", kLeft)
      .attribute("y", kHeight - 12)
      .text(summary(sweep, d, 110, "\u2264"))
      .close();
  return svg.document();
}

}  // namespace dualreflex
