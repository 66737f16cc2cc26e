#include "chart/response_chart.h"

#include <algorithm>
#include <cmath>

#include "base/printed_number.h"
#include "chart/axis.h"
#include "chart/svg_writer.h"
#include "chart/text_grid.h"

namespace dualreflex {

namespace {

bool isFinite(double v) { return std::isfinite(v); }

// The frequency axis of the rows: the span of their finite frequencies.
LogAxis axisOf(const ResponsePlot& plot) {
  double lo = 0, hi = 0;
  for (const auto& row : plot.rows) {
    if (!(isFinite(row.F) && row.F > 0)) continue;
    lo = lo == 0 ? row.F : std::min(lo, row.F);
    hi = std::max(hi, row.F);
  }
  if (lo == 0) return {10, 1000};
  return frequencyAxis(lo, hi);
}

// The least and the greatest finite value of one quantity at finite F.
struct Span {
  double lo = 0, hi = 0;
  bool any = false;
  void take(double v) {
    if (!isFinite(v)) return;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
};

template <typename Get>
Span spanOf(const ResponsePlot& plot, Get get) {
  Span span;
  for (const auto& row : plot.rows) {
    if (isFinite(row.F) && row.F > 0) span.take(get(row));
  }
  return span;
}

bool inside(const LogAxis& axis, double hertz) {
  return isFinite(hertz) && hertz >= axis.lo && hertz <= axis.hi;
}

std::string hertzText(double hertz) { return printedG(hertz, 4) + " Hz"; }

// Columns on a terminal: one a character (every glyph of the chart is narrow).
std::string cutToColumns(const std::string& text, std::size_t columns) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == columns) {
      return text.substr(0, i);
    }
  }
  return text;
}

constexpr int kColumns = kChartColumns;
constexpr int kLines = kChartLines;
// The title, the axis's name, and below the rows the x axis, its numbers,
// its name and the line that names the markers.
constexpr int kMaxRows = kLines - 6;

}  // namespace

std::string responseTextChart(const ResponsePlot& plot, bool utf8) {
  const Glyphs& g = utf8 ? kUnicodeGlyphs : kAsciiGlyphs;
  const LogAxis fAxis = axisOf(plot);
  const Span spl = spanOf(plot, [](const ResponseRow& r) { return r.SPL; });
  const LinearAxis y = niceAxis(spl.lo, spl.hi, 6);
  const TextRows layout = textRowsOf(y, kMaxRows, kColumns);
  const int rows = layout.rows, margin = layout.margin, width = layout.width;
  const std::vector<std::string>& labels = layout.labels;
  const std::size_t labelWidth = layout.labelWidth;
  auto columnOf = [&](double hertz) {
    return static_cast<int>(std::lround(placeLog(fAxis, hertz, width)));
  };

  DotGrid dots(rows, width, utf8);
  for (const auto& row : plot.rows) {
    if (!(isFinite(row.F) && row.F > 0 && isFinite(row.SPL))) {
      dots.lift();
      continue;
    }
    dots.lineTo(placeLog(fAxis, row.F, width * dots.dotsAcross()),
                placeLinear(y.hi, y.lo, row.SPL, rows * dots.dotsDown()));
  }
  std::vector<int> markers;
  for (const double f : {plot.F1, plot.F2}) {
    if (inside(fAxis, f)) markers.push_back(columnOf(f));
  }

  std::string chart = cutToColumns(plot.title, kColumns) + "\nSPL (dB)\n";
  for (int r = 0; r < rows; ++r) {
    std::string line(labelWidth - labels[r].size(), ' ');
    line += labels[r] + " ";
    line += labels[r].empty() ? g.axis : g.tick;
    for (int c = 0; c < width; ++c) {
      if (dots.any(r, c)) {
        dots.append(line, r, c, g);
      } else {
        line += std::find(markers.begin(), markers.end(), c) != markers.end() ? g.marker : " ";
      }
    }
    trimRight(line);
    chart += line + "\n";
  }

  TextLine numbers(kColumns);
  std::vector<int> tickColumns;
  for (const LogTick& tick : logTicks(fAxis)) {
    if (tick.label.empty()) continue;
    tickColumns.push_back(columnOf(tick.value));
    numbers.put(margin + tickColumns.back(), tick.label);
  }
  std::string rule(labelWidth + 1, ' ');
  rule += g.corner;
  for (int c = 0; c < width; ++c) {
    const bool tick = std::find(tickColumns.begin(), tickColumns.end(), c) != tickColumns.end();
    rule += tick ? g.ruleTick : g.rule;
  }
  chart += rule + "\n" + numbers.str() + "\n";
  const std::string name = "F (Hz)";
  chart += std::string(margin + width - name.size(), ' ') + name + "\n";
  std::string marked;
  for (const auto& [label, f] : {std::pair{"F1", plot.F1}, std::pair{"F2", plot.F2}}) {
    if (!inside(fAxis, f)) continue;
    marked += (marked.empty() ? "" : ", ") + std::string(label) + " = " + hertzText(f);
  }
  if (!spl.any) {
    chart += "no response to plot\n";
  } else {
    chart += marked.empty() ? "\n" : std::string(g.marker) + " " + marked + "\n";
  }
  return chart;
}

namespace {

// The drawing, in pixels: four plot areas one above the other.
constexpr double kWidth = 800;
constexpr double kLeft = 90, kRight = 770;
constexpr double kFirstTop = 60, kPanelHeight = 140, kPanelGap = 28;
constexpr int kPanels = 4;
constexpr double kLastBottom = kFirstTop + kPanels * kPanelHeight + (kPanels - 1) * kPanelGap;
constexpr double kHeight = kLastBottom + 60;
constexpr const char* kFonts = "DejaVu Sans, Verdana, sans-serif";

// One curve of a panel: its class, colour and what it takes of a row.
struct Curve {
  const char* name;
  const char* colour;
  double (*value)(const ResponseRow&);
  const char* legend;  // empty: no legend entry
};

struct Panel {
  const char* name;  // the panel's group's id
  const char* axisName;
  std::vector<Curve> curves;
};

const Panel kPanelsOf[kPanels] = {
    {"spl",
     "SPL (dB)",
     {{"spl", "#1f5fbf", [](const ResponseRow& r) { return r.SPL; }, "at the drive"},
      {"maxspl", "#c02020", [](const ResponseRow& r) { return r.MAXSPL; }, "the most within the limits"}}},
    {"excursion",
     "X (mm)",
     {{"excursion", "#2a8c2a", [](const ResponseRow& r) { return r.X; }, ""}}},
    {"ports",
     "Port air (m/s)",
     {{"vp1", "#e06000", [](const ResponseRow& r) { return r.VP1; }, "port 1: V1 to the outside"},
      {"vp2", "#8040c0", [](const ResponseRow& r) { return r.VP2; }, "port 2: V1 to V2"},
      {"vp3", "#008a8a", [](const ResponseRow& r) { return r.VP3; }, "port 3: V2 to the outside"}}},
    {"impedance",
     "Z (\u03A9)",
     {{"impedance", "#b07000", [](const ResponseRow& r) { return r.Z; }, ""}}},
};

constexpr const char* kLimitColour = "#c02020";
constexpr const char* kMarkerColour = "#a0509a";
// The limits' names, darker than their lines.
constexpr const char* kLimitNameColour = "#701010";

}  // namespace

std::string responseSvgChart(const ResponsePlot& plot) {
  const LogAxis fAxis = axisOf(plot);
  const double plotWidth = kRight - kLeft;
  auto X = [&](double hertz) { return kLeft + placeLog(fAxis, hertz, plotWidth + 1); };

  SvgWriter svg;
  svg.open("svg")
      .attribute("xmlns", "http://www.w3.org/2000/svg")
      .attribute("width", kWidth)
      .attribute("height", kHeight)
      .attribute("viewBox", "0 0 " + svgFixed(kWidth, 1) + " " + svgFixed(kHeight, 1))
      .attribute("font-family", kFonts)
      .attribute("font-size", "12");
  svg.open("title").text(plot.title).close();
  svg.open("rect").attribute("width", "100%").attribute("height", "100%").attribute("fill", "white").close();
  svg.open("text")
      .attribute("class", "title")
      .attribute("x", kWidth / 2)
      .attribute("y", 26.0)
      .attribute("text-anchor", "middle")
      .attribute("font-size", "16")
      .text(plot.title)
      .close();

  auto polyline = [&](const char* name, const std::vector<Point>& points, const char* colour,
                      const char* width, const char* dashes) {
    svg.open("polyline")
        .attribute("class", name)
        .attribute("points", points)
        .attribute("fill", "none")
        .attribute("stroke", colour)
        .attribute("stroke-width", width);
    if (*dashes) svg.attribute("stroke-dasharray", dashes);
    svg.attribute("stroke-linejoin", "round").close();
  };
  auto text = [&](double x, double y, const char* anchor, const std::string& content) {
    svg.open("text").attribute("x", x).attribute("y", y).attribute("text-anchor", anchor);
    svg.text(content).close();
  };
  const std::vector<LogTick> fTicks = logTicks(fAxis);

  for (int i = 0; i < kPanels; ++i) {
    const Panel& panel = kPanelsOf[i];
    const double top = kFirstTop + i * (kPanelHeight + kPanelGap);
    const double bottom = top + kPanelHeight;

    // The value axis: the curves' span; from zero for all but the level,
    // and up to the limit drawn in it.
    Span span;
    for (const Curve& curve : panel.curves) {
      const Span own = spanOf(plot, curve.value);
      if (own.any) {
        span.take(own.lo);
        span.take(own.hi);
      }
    }
    double limit = NAN;
    if (std::string(panel.name) == "excursion" && plot.xmax && *plot.xmax > 0) limit = *plot.xmax;
    if (std::string(panel.name) == "ports" && plot.portLimit > 0) limit = plot.portLimit;
    span.take(limit);
    const bool fromZero = std::string(panel.name) != "spl";
    double lo = span.any ? span.lo : 0, hi = span.any ? span.hi : 1;
    if (fromZero) {
      lo = std::min(lo, 0.0);
      if (hi <= lo) hi = lo + 1;
    }
    const LinearAxis y = niceAxis(lo, hi, 4);
    auto Y = [&](double v) { return bottom - placeLinear(y.lo, y.hi, v, kPanelHeight + 1); };

    svg.open("g").attribute("class", "panel").attribute("id", panel.name);
    svg.open("rect")
        .attribute("class", "plot-area")
        .attribute("x", kLeft)
        .attribute("y", top)
        .attribute("width", plotWidth)
        .attribute("height", kPanelHeight)
        .attribute("fill", "none")
        .attribute("stroke", "black")
        .close();

    // The grid: decades darker than the other frequencies, the value ticks.
    svg.open("g").attribute("class", "grid").attribute("fill", "none");
    for (const LogTick& tick : fTicks) {
      svg.open("line")
          .attribute("x1", X(tick.value))
          .attribute("y1", top)
          .attribute("x2", X(tick.value))
          .attribute("y2", bottom)
          .attribute("stroke", tick.major ? "#bbbbbb" : "#e4e4e4")
          .close();
    }
    for (const double t : ticksOf(y.lo, y.hi, y.step)) {
      svg.open("line")
          .attribute("x1", kLeft)
          .attribute("y1", Y(t))
          .attribute("x2", kRight)
          .attribute("y2", Y(t))
          .attribute("stroke", "#e4e4e4")
          .close();
    }
    svg.close();
    svg.open("g").attribute("class", "y-ticks");
    for (const double t : ticksOf(y.lo, y.hi, y.step)) {
      svg.open("line")
          .attribute("x1", kLeft - 5)
          .attribute("y1", Y(t))
          .attribute("x2", kLeft)
          .attribute("y2", Y(t))
          .attribute("stroke", "black")
          .close();
      text(kLeft - 8, Y(t) + 4, "end", tickText(t, y.decimals));
    }
    svg.close();
    svg.open("text")
        .attribute("class", "y-name")
        .attribute("transform",
                   "translate(24 " + svgFixed((top + bottom) / 2, 1) + ") rotate(-90)")
        .attribute("text-anchor", "middle")
        .text(panel.axisName)
        .close();

    if (isFinite(limit)) {
      polyline("limit", {{kLeft, Y(limit)}, {kRight, Y(limit)}}, kLimitColour, "2", "6 4");
      svg.open("text")
          .attribute("class", "limit-name")
          .attribute("x", kLeft + 6)
          .attribute("y", Y(limit) - 4)
          .attribute("fill", kLimitNameColour)
          .text(std::string(panel.name) == "ports" ? "5 % of c" : "Xmax")
          .close();
    }
    for (const auto& [label, f] : {std::pair{"F1", plot.F1}, std::pair{"F2", plot.F2}}) {
      if (!inside(fAxis, f)) continue;
      polyline("marker", {{X(f), top}, {X(f), bottom}}, kMarkerColour, "1", "3 3");
      if (i == 0) text(X(f), top - 6, "middle", label);
    }

    for (const Curve& curve : panel.curves) {
      std::vector<Point> run;
      for (const auto& row : plot.rows) {
        const double v = curve.value(row);
        if (isFinite(row.F) && row.F > 0 && isFinite(v)) {
          run.push_back({X(row.F), Y(v)});
          continue;
        }
        if (!run.empty()) polyline(curve.name, run, curve.colour, "2", "");
        run.clear();
      }
      if (!run.empty()) polyline(curve.name, run, curve.colour, "2", "");
    }

    // The legend, in the plot area's top right corner.
    double legendY = top + 16;
    // Named where two or more curves are drawn (a curve without a value
    // anywhere is neither drawn nor named).
    int named = 0;
    for (const Curve& curve : panel.curves) named += *curve.legend && spanOf(plot, curve.value).any;
    if (named >= 2) {
      svg.open("g").attribute("class", "legend");
      for (const Curve& curve : panel.curves) {
        if (!spanOf(plot, curve.value).any) continue;
        svg.open("line")
            .attribute("x1", kRight - 200)
            .attribute("y1", legendY - 4)
            .attribute("x2", kRight - 180)
            .attribute("y2", legendY - 4)
            .attribute("stroke", curve.colour)
            .attribute("stroke-width", "2")
            .close();
        text(kRight - 174, legendY, "start", curve.legend);
        legendY += 16;
      }
      svg.close();
    }

    // The frequencies under the last panel.
    if (i == kPanels - 1) {
      svg.open("g").attribute("class", "x-ticks");
      for (const LogTick& tick : fTicks) {
        svg.open("line")
            .attribute("x1", X(tick.value))
            .attribute("y1", bottom)
            .attribute("x2", X(tick.value))
            .attribute("y2", bottom + (tick.major ? 6 : 3))
            .attribute("stroke", "black")
            .close();
        if (!tick.label.empty()) text(X(tick.value), bottom + 19, "middle", tick.label);
      }
      svg.close();
      svg.open("text")
          .attribute("class", "x-name")
          .attribute("x", (kLeft + kRight) / 2)
          .attribute("y", bottom + 40)
          .attribute("text-anchor", "middle")
          .text("Frequency (Hz)")
          .close();
    }
    svg.close();
  }
  return svg.document();
}

}  // namespace dualreflex
