/*
 * Pins down what textChart and svgChart draw from a sweep of designs: two complete charts compared
 * glyph by glyph, then rules checked over a table of awkward sweeps. Later tests take a chart
 * apart again, counting curve glyphs by row or column, or reading coordinates back out of the SVG.
 * For text charts this depends on the layout: one title line, the plot rows, then four lines for
 * the axis, its numbers, its name and the closing sentence.
 */
#include "chart/sweep_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chart/text_grid.h"
#include "chart_text.h"

namespace dualreflex {
namespace {

// clang-format off
// VB 60, F1 40, D from 1 to 8 cm: LVD as the program stores it.
PlotSweep portSweep() {
  // The swept quantity, its unit, the unit of LVD, then pairs of swept value and LVD. The sign
  // changes between D = 2 and 3, which the last line of the charts must report.
  return {"D", "cm", "cm",
          {{1, -0.5442705750465393}, {2, -0.1770823895931244}, {3, 1.101564884185791},
           {4, 3.291670322418213}, {5, 6.393235683441162}, {6, 10.40625953674316},
           {7, 15.33074188232422}, {8, 21.16668128967285}}};
}
// clang-format on

TEST(TextChart, DrawsAKnownSweepInBrailleWithTheZeroLine) {
  // The axis runs from -5 to 25, steps of 5 around the data's -0.54 to 21.17, with three rows to a
  // step. A braille cell is four dots high, so the start at -0.54 shows just under the zero line.
  EXPECT_EQ(textChart(portSweep(), true), R"(LVD (cm)
25 ┤
   │
   │                                                                        ⢀⡤
20 ┤                                                                     ⢀⡤⠚⠁
   │                                                                  ⢀⡠⠖⠁
   │                                                               ⢀⡠⠖⠉
15 ┤                                                            ⢀⡠⠖⠉
   │                                                         ⣀⠴⠚⠁
   │                                                     ⢀⡠⠔⠋⠁
10 ┤                                                 ⢀⣠⠴⠚⠉
   │                                             ⢀⡠⠴⠚⠉
   │                                         ⣀⡠⠔⠊⠁
 5 ┤                                   ⢀⣀⠤⠖⠚⠉
   │                             ⢀⣀⡠⠤⠒⠋⠉
   │                     ⢀⣀⣠⠤⠴⠒⠊⠉⠁
 0 ┼┄┄┄┄⢀⣀⣀⣀⣀⣀⣀⣀⡤⠤⠤⠔⠒⠒⠒⠉⠉⠉┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄┄
   │⠉⠉⠉⠉⠁
   │
-5 ┤
   └┬─────────┬──────────┬─────────┬──────────┬─────────┬──────────┬─────────┬
    1         2          3         4          5         6          7         8
                                                                        D (cm)
LVD = 0 between D = 2 and 3 cm; no port can be built where LVD ≤ 0
)");
}

// A star stands for a whole row, here 5/3 of LVD. The start at -0.54 is less than half a row below
// zero, so it falls in the zero row and covers the zero line there.
TEST(TextChart, DrawsTheSameSweepInAscii) {
  EXPECT_EQ(textChart(portSweep(), false), R"(LVD (cm)
25 +
   |
   |                                                                         *
20 +                                                                      ***
   |                                                                   ***
   |                                                                ***
15 +                                                             ***
   |                                                         ****
   |                                                     ****
10 +                                                 *****
   |                                             *****
   |                                        *****
 5 +                                  *******
   |                            *******
   |                   *********
 0 +*******************-------------------------------------------------------
   |
   |
-5 +
   ++---------+----------+---------+----------+---------+----------+---------+
    1         2          3         4          5         6          7         8
                                                                        D (cm)
LVD = 0 between D = 2 and 3 cm; no port can be built where LVD <= 0
)");
}

// The result must not depend on the vector's order, down to the crossing, which reads 2 and 3 even
// when D = 3 comes first.
TEST(TextChart, IsTheSameForTheDesignsInAnyOrder) {
  PlotSweep reversed = portSweep();
  std::reverse(reversed.points.begin(), reversed.points.end());
  EXPECT_EQ(textChart(reversed, true), textChart(portSweep(), true));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The axis must take in zero: a single LVD of 6.39 gives 0 to 8, and a sweep with only negative
// LVD has 0.0 on top. With nothing but zeros, or nothing finite, it runs from 1.0 down to -1.0.
struct ChartCase {
  const char* what;
  PlotSweep sweep;
  const char* top;     // the LVD axis's highest number
  const char* bottom;  // and its lowest
  // This line has to fit in 80 columns. For the gap across zero it names the failed design in
  // place of the no-port note; the three crossings fill 70 columns, leaving no room for either.
  const char* words;   // the last line, in ASCII ("<=" for the UTF-8 form's less-or-equal)
};

// clang-format off
const ChartCase kChartCases[] = {
    {"one design", {"D", "cm", "cm", {{5, 6.393235683441162}}}, "8", "0",
     "LVD > 0 at every D: every port can be built"},
    {"all LVD equal", {"VB", "l", "cm", {{50, 3}, {55, 3}, {60, 3}, {65, 3}}}, "3.0", "0.0",
     "LVD > 0 at every VB: every port can be built"},
    {"all negative",
     {"D", "in", "in", {{0.5, -2.5}, {1, -2.2}, {1.5, -1.4}, {2, -0.3}}}, "0.0", "-2.5",
     "LVD <= 0 at every D: no port can be built"},
    {"all zero", {"F1", "Hz", "cm", {{30, 0}, {40, 0}}}, "1.0", "-1.0",
     "LVD <= 0 at every F1: no port can be built"},
    {"no design", {"D", "cm", "cm", {}}, "1.0", "-1.0", "no design to plot"},
    {"no finite LVD", {"D", "cm", "cm", {{1, kNaN}, {2, kNaN}}}, "1.0", "-1.0",
     "no design to plot"},
    {"a design at zero", {"VB", "l", "cm", {{3, 1}, {1, -1}, {2, 0}}}, "1.0", "-1.0",
     "LVD = 0 at VB = 2 l; no port can be built where LVD <= 0"},
    {"down through zero", {"F1", "Hz", "cm", {{20, 4.5}, {25, 1.25}, {30, -0.5}}}, "5", "-1",
     "LVD = 0 between F1 = 25 and 30 Hz; no port can be built where LVD <= 0"},
    {"three crossings and a gap",
     {"F1", "Hz", "cm", {{1, -1}, {2, 0}, {3, 1}, {4, kNaN}, {5, 2}, {6, -1}, {7, 3}}}, "3", "-1",
     "LVD = 0 at F1 = 2 Hz, between F1 = 5 and 6 Hz, between F1 = 6 and 7 Hz"},
    {"a gap across zero",
     {"F1", "Hz", "cm", {{20, 4}, {25, 1}, {30, kNaN}, {35, -1}, {40, -2}}}, "4", "-2",
     "LVD = 0 between F1 = 25 and 35 Hz; 1 design failed"},
    {"far from one",
     {"VB", "l", "cm", {{1e30, 1e30}, {2e30, -3e30}}}, "1e+30", "-3e+30",
     "LVD = 0 between VB = 1e+30 and 2e+30 l; no port can be built where LVD <= 0"},
};
// clang-format on

// The glyphs of the curve: braille cells, or the ASCII star.
bool isCurve(const std::string& line, std::size_t at) {
  // Braille patterns U+2800 to U+28FF encode as E2, then A0 to A3, then a third byte. Testing two
  // bytes matches only at the start of a glyph, so a caller stepping byte by byte counts a cell
  // once. The axis and zero-line glyphs begin with E2 94 and do not match.
  return line.compare(at, 1, "*") == 0 ||
         (line.compare(at, 2, "\xE2\xA0") == 0 || line.compare(at, 2, "\xE2\xA1") == 0 ||
          line.compare(at, 2, "\xE2\xA2") == 0 || line.compare(at, 2, "\xE2\xA3") == 0);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement is not searched again. The from
  // string must not be empty, or the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(TextChart, FitsATerminalWithBothEndsOfTheLvdAxisAndTheZeroLine) {
  for (const ChartCase& c : kChartCases) {
    for (const bool utf8 : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (utf8 ? ", UTF-8" : ", ASCII"));
      const std::string chart = textChart(c.sweep, utf8);
      ASSERT_FALSE(chart.empty());
      EXPECT_EQ(chart.back(), '\n');
      const auto lines = linesOf(chart);
      // Eight lines leave three plot rows; with fewer than five the unsigned subtraction for rows
      // below would wrap.
      ASSERT_GE(lines.size(), 8u);
      EXPECT_LE(lines.size(), 24u);
      for (const auto& line : lines) EXPECT_LE(columnsOf(line), 80u) << line;
      if (!utf8) {
        // The cast matters where char is signed: a byte of 0x80 or more would be negative and pass
        // the comparison.
        EXPECT_TRUE(std::all_of(chart.begin(), chart.end(),
                                [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
      }
      EXPECT_EQ(lines.back(), utf8 ? replaced(c.words, "<=", "\u2264") : c.words);

      // The rows between the title and the x axis: a number at a tick, the axis.
      const std::size_t rows = lines.size() - 5;
      const std::string tick = utf8 ? "\u2524" : "+", zeroTick = utf8 ? "\u253C" : "+";
      const std::string zeroLine = utf8 ? "\u2504" : "-";
      // Byte index of the axis glyph, taken from the top row because that row has a number: in "25
      // +" the space after the label is at 2, so margin is 3.
      const std::size_t margin = lines[1].find(' ', lines[1].find_first_not_of(' ')) + 1;
      auto labelOf = [&](std::size_t row) {
        const std::string label = lines[1 + row].substr(0, margin - 1);
        return label.substr(label.find_first_not_of(' ') == std::string::npos
                                ? label.size()
                                : label.find_first_not_of(' '));
      };
      EXPECT_EQ(labelOf(0), c.top);
      EXPECT_EQ(labelOf(rows - 1), c.bottom);
      int zeroRows = 0, curveCells = 0;
      for (std::size_t r = 0; r < rows; ++r) {
        const std::string& line = lines[1 + r];
        const std::string label = labelOf(r);
        int rowCurve = 0;
        for (std::size_t at = margin; at < line.size(); ++at) rowCurve += isCurve(line, at);
        curveCells += rowCurve;
        // Matches "0" and "0.0" but not "10" or "-5". A blank label has no other character either,
        // hence the second condition.
        if (label.find_first_not_of("0.") == std::string::npos && !label.empty()) {
          ++zeroRows;
          EXPECT_EQ(line.compare(margin, zeroTick.size(), zeroTick), 0) << line;
          // Drawn wherever the curve leaves room for it.
          EXPECT_TRUE(line.find(zeroLine, margin + zeroTick.size()) != std::string::npos ||
                      rowCurve >= 70)
              << line;
        } else if (!label.empty()) {
          EXPECT_EQ(line.compare(margin, tick.size(), tick), 0) << line;
        }
      }
      EXPECT_EQ(zeroRows, 1);
      const bool anyFinite = std::any_of(c.sweep.points.begin(), c.sweep.points.end(),
                                         [](const PlotPoint& p) { return std::isfinite(p.LVD); });
      EXPECT_EQ(curveCells > 0, anyFinite);
    }
  }
}

// The star's rows in each plot column of an ASCII chart.
std::vector<std::vector<int>> starsByColumn(const std::string& chart) {
  // Reads the plot rows only. Adding 4 to r avoids subtracting from an unsigned size. A byte index
  // equals a column because the chart is ASCII, and the 80 entries rely on the chart's width
  // limit.
  const auto lines = linesOf(chart);
  std::vector<std::vector<int>> columns(80);
  for (std::size_t r = 1; r + 4 < lines.size(); ++r) {
    for (std::size_t c = 0; c < lines[r].size(); ++c) {
      if (lines[r][c] == '*') columns[c].push_back(static_cast<int>(r));
    }
  }
  return columns;
}

TEST(TextChart, EqualLvdIsOneStraightRunAcrossTheChart) {
  // Index 1 is the sweep with LVD 3 at each VB; reordering kChartCases would change what is tested
  // here.
  const auto columns = starsByColumn(textChart(kChartCases[1].sweep, false));
  const auto first =
      std::find_if(columns.begin(), columns.end(), [](const auto& rows) { return !rows.empty(); });
  ASSERT_NE(first, columns.end());
  const auto row = first->front();
  const auto last = std::find_if(columns.rbegin(), columns.rend(),
                                 [](const auto& rows) { return !rows.empty(); });
  // last.base() is one past the last column with a star, so the distance counts both ends.
  EXPECT_GE(std::distance(first, last.base()), 70);
  for (auto c = first; c != last.base(); ++c) EXPECT_EQ(*c, std::vector<int>{row});
}

TEST(TextChart, ANonFiniteLvdBreaksTheCurveAndAJoinedOneHasNoGap) {
  PlotSweep line{"D", "cm", "cm", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}};
  const auto joined = starsByColumn(textChart(line, false));
  // Losing the LVD at D = 3 takes away both segments that touch it. The ends of D and LVD stay at
  // 1 and 5, so the two charts share a scale and can be compared column by column.
  line.points[2].LVD = kNaN;
  const auto broken = starsByColumn(textChart(line, false));
  const auto firstCurve =
      std::find_if(joined.begin(), joined.end(), [](const auto& rows) { return !rows.empty(); });
  const auto lastCurve =
      std::find_if(joined.rbegin(), joined.rend(), [](const auto& rows) { return !rows.empty(); });
  int gaps = 0;
  for (auto c = firstCurve; c != lastCurve.base(); ++c) {
    EXPECT_FALSE(c->empty());
    gaps += broken[c - joined.begin()].empty();
  }
  // From D = 2 to 4 is half the width of a chart of 70-odd columns.
  EXPECT_GT(gaps, 30);
  EXPECT_FALSE(broken[firstCurve - joined.begin()].empty());
  EXPECT_FALSE(broken[lastCurve.base() - 1 - joined.begin()].empty());
}

// LVD crossing zero between each two designs: the line naming the crossings
// is cut with ", ..." where the next would not fit, and the ", ..." fits too.
// Here the second crossing would end at column 76, where the ", ..." after it
// would reach 81.
TEST(TextChart, TheCrossingsLineFitsWithItsEllipsis) {
  PlotSweep sweep{"D", "in", "in", {}};
  const double x[] = {1.125, 200.125, 300.125, 400.125, 500.125, 600.125, 700, 800};
  for (int i = 0; i < 8; ++i) sweep.points.push_back({x[i], i % 2 == 0 ? 1.0 : -1.0});
  for (const bool utf8 : {true, false}) {
    const std::string last = linesOf(textChart(sweep, utf8)).back();
    EXPECT_LE(columnsOf(last), 80u) << last;
    // The first crossing takes 40 columns and the ellipsis brings it to 45. With the list cut, the
    // no-port note is left off too, so both glyph sets give the same line.
    EXPECT_EQ(last, "LVD = 0 between D = 1.125 and 200.125 in, ...");
  }
}

// The grid that both text charts draw in: a run far beyond it is cut to it
// (every dot between drawn, in few steps), and one from a place that is not a
// number draws nothing.
TEST(DotGrid, ARunFarOffTheGridIsCutToItAndOneFromNaNDrawsNothing) {
  DotGrid grid(2, 3, false);
  grid.run(-1e300, 0, 1e300, 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(grid.any(0, c)) << c;
    EXPECT_FALSE(grid.any(1, c)) << c;
  }
  DotGrid none(2, 3, false);
  none.run(std::numeric_limits<double>::quiet_NaN(), 0, 2, 1);
  // Infinity is refused like NaN, whereas the huge but finite 1e300 above is cut to the grid.
  none.run(0, 0, std::numeric_limits<double>::infinity(), 1);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(none.any(r, c)) << r << " " << c;
  }
}

// The points of the polylines of class "curve", by whole pixel column.
std::map<int, std::vector<double>> curveByPixelColumn(const std::string& svg, std::size_t& points) {
  // Relies on class being written right before points. Pairs are split at spaces and then at the
  // comma, and floor(x) picks the column, so 90.9 goes to 90. The points argument is reset here
  // and counts pairs over all matching polylines.
  std::map<int, std::vector<double>> columns;
  points = 0;
  const std::string start = "class=\"curve\" points=\"";
  for (auto at = svg.find(start); at != std::string::npos; at = svg.find(start, at)) {
    at += start.size();
    std::istringstream in(svg.substr(at, svg.find('"', at) - at));
    for (std::string pair; in >> pair; ++points) {
      const auto comma = pair.find(',');
      columns[static_cast<int>(std::floor(std::stod(pair.substr(0, comma))))].push_back(
          std::stod(pair.substr(comma + 1)));
    }
  }
  return columns;
}

TEST(SvgChart, AHugeSweepDrawsEachPixelColumnOnceWithItsLowestAndHighest) {
  // 840,000 designs, a wiggle of +-2 in LVD some 33 times over in each
  // pixel column: each column must still reach both ends of the wiggle.
  PlotSweep huge{"VB", "l", "cm", {}};
  constexpr int kDesigns = 840'000;
  for (int i = 0; i < kDesigns; ++i) {
    const double x = 1 + 7.0 * i / (kDesigns - 1);
    huge.points.push_back({x, 10 + 2 * std::sin(20000 * x)});
  }
  const std::string svg = svgChart(huge);
  // libxml2 refuses an attribute of 10 MB or more; this is a few pixels a column.
  EXPECT_LT(svg.size(), 200'000u);
  std::size_t points = 0;
  const auto columns = curveByPixelColumn(svg, points);
  EXPECT_LE(points, 4u * 681);
  // Every column of the plot area, 90 to 770, none drawn twice over.
  EXPECT_EQ(columns.size(), 681u);
  EXPECT_EQ(columns.begin()->first, 90);
  // Column 770 holds only x written as 770.0, from about 769.95 on. Those are some 62 designs over
  // 1.6 periods of the wiggle, enough to reach both its ends, so the span checks below can include
  // this column.
  EXPECT_EQ(columns.rbegin()->first, 770);
  double widest = 0, narrowest = HUGE_VAL;
  for (const auto& [column, ys] : columns) {
    EXPECT_LE(ys.size(), 4u) << column;
    const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
    widest = std::max(widest, *hi - *lo);
    narrowest = std::min(narrowest, *hi - *lo);
  }
  // The wiggle spans a good part of the plot's height in every column.
  EXPECT_GT(narrowest, 10.0);
  // A column that lost its lowest or highest point would fall short of the widest one, even if it
  // still passed the fixed limit.
  EXPECT_GT(narrowest, 0.95 * widest);
}

}  // namespace
}  // namespace dualreflex
