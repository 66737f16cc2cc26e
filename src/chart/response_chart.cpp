#include "chart/response_chart.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

#include "base/function_ref.h"
#include "base/printed_number.h"
#include "base/text.h"
#include "chart/axis.h"
#include "chart/svg_writer.h"
#include "chart/text_grid.h"

namespace dualreflex {

namespace {

bool isFinite(double v) { return std::isfinite(v); }

// One design as the charts draw it.
struct Series {
  std::string label;
  const std::vector<ResponseRow>* rows;
  double F1, F2;
};

// What a chart draws: one design as it always has, or an overlay.
struct Drawing {
  std::string title, legendTitle;
  std::vector<Series> designs;
  std::optional<double> xmax;
  double portLimit;
  bool overlay;
};

Drawing drawingOf(const ResponsePlot& plot) {
  return {plot.title, "", {{"", &plot.rows, plot.F1, plot.F2}}, plot.xmax, plot.portLimit, false};
}

Drawing drawingOf(const ResponseOverlay& overlay) {
  if (overlay.designs.empty() || overlay.designs.size() > kMaxOverlay) {
    throw std::invalid_argument(
        filled("an overlay of {} designs (1 to {})",
               {std::to_string(overlay.designs.size()), std::to_string(kMaxOverlay)}));
  }
  Drawing d{overlay.title, overlay.legendTitle, {}, overlay.xmax, overlay.portLimit, true};
  for (const auto& design : overlay.designs) {
    d.designs.push_back({design.label, &design.rows, design.F1, design.F2});
  }
  return d;
}

// The frequency axis of the rows: the span of their finite frequencies.
LogAxis axisOf(const Drawing& drawing) {
  double lo = 0, hi = 0;
  for (const Series& series : drawing.designs) {
    for (const auto& row : *series.rows) {
      if (!(isFinite(row.F) && row.F > 0)) continue;
      lo = lo == 0 ? row.F : std::min(lo, row.F);
      hi = std::max(hi, row.F);
    }
  }
  if (lo == 0) return {10, 1000};
  return frequencyAxis(lo, hi);
}

// The least and the greatest finite value of one quantity at finite F.
struct Span {
  double lo = 0, hi = 0;
  // Tells an empty span from one that really is 0 to 0. Since take() skips values that are not
  // finite, callers may pass NaN for "nothing".
  bool any = false;
  void take(double v) {
    if (!isFinite(v)) return;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
};

template <typename Get>
Span spanOf(const Drawing& drawing, Get get) {
  Span span;
  for (const Series& series : drawing.designs) {
    for (const auto& row : *series.rows) {
      if (isFinite(row.F) && row.F > 0) span.take(get(row));
    }
  }
  return span;
}

bool inside(const LogAxis& axis, double hertz) {
  // Both ends count as inside; NaN and infinity do not.
  return isFinite(hertz) && hertz >= axis.lo && hertz <= axis.hi;
}

std::string hertzText(double hertz) { return printedG(hertz, 4) + " Hz"; }

// Columns on a terminal: one a character (every glyph of the chart is narrow).
std::string cutToColumns(const std::string& text, std::size_t columns) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut falls
    // before the first byte of the character that is one too many, so no character is split: with
    // 3 columns, four characters lose just the last.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == columns) {
      return text.substr(0, i);
    }
  }
  return text;
}

constexpr int kColumns = kChartColumns;
constexpr int kLines = kChartLines;
// The title, the axis's name, and below the rows the x axis, its numbers,
// its name and the line that names the markers (or the legend's lines).
constexpr int kMaxRows = kLines - 6;

// An overlay's designs in the text chart: a letter each.
constexpr char kMarks[kMaxOverlay + 1] = "ABCDEFGHIJKL";
// The most columns of a design's label in a legend.
constexpr std::size_t kLabelColumns = 22;

// The labelled ticks whose numbers are written: every one, else every
// second, third ... from the first, the first stride that `fits` takes.
std::vector<bool> everyNthNumber(const std::vector<LogTick>& ticks,
                                 FunctionRef<bool(const std::vector<bool>&)> fits) {
  const auto labelled = static_cast<std::size_t>(
      std::count_if(ticks.begin(), ticks.end(), [](const LogTick& t) { return !t.label.empty(); }));
  std::vector<bool> written(ticks.size());
  for (std::size_t stride = 1; stride <= std::max<std::size_t>(labelled, 1); ++stride) {
    std::size_t n = 0;
    for (std::size_t t = 0; t < ticks.size(); ++t) {
      written[t] = !ticks[t].label.empty() && n++ % stride == 0;
    }
    if (fits(written)) break;
  }
  return written;
}

// A label cut to `columns`, its end shown cut by an ellipsis ("..." in ASCII).
std::string cutLabel(const std::string& label, std::size_t columns, bool utf8 = true) {
  const std::string cut = cutToColumns(label, columns);
  if (cut.size() == label.size()) return cut;
  return utf8 ? cutToColumns(cut, columns - 1) + "\u2026" : cutToColumns(cut, columns - 3) + "...";
}

// The legend's lines: "A label" a design, two blanks apart, the heading first.
std::vector<std::string> legendLines(const Drawing& drawing, bool utf8) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t used = 0;
  auto add = [&](const std::string& entry) {
    const std::size_t columns =
        entry.size() - std::count_if(entry.begin(), entry.end(), [](char c) {
          return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        });
    if (used > 0 && used + 2 + columns > static_cast<std::size_t>(kColumns)) {
      lines.push_back(line);
      line.clear();
      used = 0;
    }
    line += (used > 0 ? "  " : "") + entry;
    used += (used > 0 ? 2 : 0) + columns;
  };
  if (!drawing.legendTitle.empty()) add(cutLabel(drawing.legendTitle, kLabelColumns, utf8) + ":");
  for (std::size_t i = 0; i < drawing.designs.size(); ++i) {
    add(filled("{} {}", {std::string(1, kMarks[i]),
                         cutLabel(drawing.designs[i].label, kLabelColumns, utf8)}));
  }
  if (used > 0) lines.push_back(line);
  return lines;
}

std::string textChartOf(const Drawing& drawing, bool utf8) {
  const Glyphs& g = utf8 ? kUnicodeGlyphs : kAsciiGlyphs;
  const LogAxis fAxis = axisOf(drawing);
  const Span spl = spanOf(drawing, [](const ResponseRow& r) { return r.SPL; });
  const std::vector<std::string> legend =
      drawing.overlay ? legendLines(drawing, utf8) : std::vector<std::string>{};
  const int legendRows = drawing.overlay ? static_cast<int>(legend.size()) : 1;
  const LinearAxis y = niceAxis(spl.lo, spl.hi, 6);
  const TextRows layout = textRowsOf(y, kMaxRows + 1 - legendRows, kColumns);
  const int rows = layout.rows, margin = layout.margin, width = layout.width;
  const std::vector<std::string>& labels = layout.labels;
  const std::size_t labelWidth = layout.labelWidth;
  auto columnOf = [&](double hertz) {
    return static_cast<int>(std::lround(placeLog(fAxis, hertz, width)));
  };

  // One design in braille or ASCII dots; an overlay one dot a cell, a grid a design.
  std::vector<DotGrid> grids;
  for (const Series& series : drawing.designs) {
    DotGrid& dots = grids.emplace_back(rows, width, utf8 && !drawing.overlay);
    for (const auto& row : *series.rows) {
      if (!(isFinite(row.F) && row.F > 0 && isFinite(row.SPL))) {
        dots.lift();
        continue;
      }
      dots.lineTo(placeLog(fAxis, row.F, width * dots.dotsAcross()),
                  placeLinear(y.hi, y.lo, row.SPL, rows * dots.dotsDown()));
    }
  }
  std::vector<int> markers;
  if (!drawing.overlay) {
    for (const double f : {drawing.designs[0].F1, drawing.designs[0].F2}) {
      if (inside(fAxis, f)) markers.push_back(columnOf(f));
    }
  }

  std::string chart = cutToColumns(drawing.title, kColumns) + "\nSPL (dB)\n";
  for (int r = 0; r < rows; ++r) {
    std::string line(labelWidth - labels[r].size(), ' ');
    line += labels[r] + " ";
    line += labels[r].empty() ? g.axis : g.tick;
    for (int c = 0; c < width; ++c) {
      int shown = -1;
      for (std::size_t i = 0; i < grids.size(); ++i) {
        if (grids[i].any(r, c)) shown = static_cast<int>(i);
      }
      if (shown >= 0 && drawing.overlay) {
        line += kMarks[shown];
      } else if (shown >= 0) {
        grids[0].append(line, r, c, g);
      } else {
        line += std::find(markers.begin(), markers.end(), c) != markers.end() ? g.marker : " ";
      }
    }
    trimRight(line);
    chart += line + "\n";
  }

  const std::vector<LogTick> fTicks = logTicks(fAxis);
  auto put = [&](TextLine& line, const std::vector<bool>& written) {
    bool fits = true;
    for (std::size_t t = 0; t < fTicks.size(); ++t) {
      if (written[t]) fits = line.put(margin + columnOf(fTicks[t].value), fTicks[t].label) && fits;
    }
    return fits;
  };
  const std::vector<bool> written = everyNthNumber(fTicks, [&](const std::vector<bool>& tried) {
    TextLine line(kColumns);
    return put(line, tried);
  });
  TextLine numbers(kColumns);
  put(numbers, written);
  std::vector<int> tickColumns;
  for (const LogTick& tick : fTicks) {
    if (!tick.label.empty()) tickColumns.push_back(columnOf(tick.value));
  }
  std::string rule(labelWidth + 1, ' ');
  rule += g.corner;
  for (int c = 0; c < width; ++c) {
    const bool tick = std::find(tickColumns.begin(), tickColumns.end(), c) != tickColumns.end();
    rule += tick ? g.ruleTick : g.rule;
  }
  appendFilled(chart, "{}\n{}\n", {rule, numbers.str()});
  const std::string name = "F (Hz)";
  appendFilled(chart, "{}{}\n", {std::string(margin + width - name.size(), ' '), name});
  if (!spl.any) {
    chart += "no response to plot\n";
  } else if (drawing.overlay) {
    for (const auto& line : legend) chart += line + "\n";
  } else {
    std::string marked;
    const Series& only = drawing.designs[0];
    for (const auto& [label, f] : {std::pair{"F1", only.F1}, std::pair{"F2", only.F2}}) {
      if (!inside(fAxis, f)) continue;
      marked += filled("{}{} = {}", {(marked.empty() ? "" : ", "), label, hertzText(f)});
    }
    chart += marked.empty() ? "\n" : filled("{} {}\n", {g.marker, marked});
  }
  return chart;
}

}  // namespace

std::string responseTextChart(const ResponsePlot& plot, bool utf8) {
  return textChartOf(drawingOf(plot), utf8);
}

std::string responseTextChart(const ResponseOverlay& overlay, bool utf8) {
  return textChartOf(drawingOf(overlay), utf8);
}

namespace {

// The drawing, in pixels: four plot areas one above the other.
constexpr double kWidth = 800;
constexpr double kLeft = 90, kRight = 770;
constexpr double kFirstTop = 60, kPanelHeight = 140, kPanelGap = 28;
constexpr int kPanels = 4;
// Four panels of 140 and three gaps of 28 below the first top at 60 end at 704; the 60 more in
// kHeight leave room for the frequency numbers and the axis name.
constexpr double kLastBottom = kFirstTop + kPanels * kPanelHeight + (kPanels - 1) * kPanelGap;
constexpr double kHeight = kLastBottom + 60;
constexpr const char* kFonts = "DejaVu Sans, Verdana, sans-serif";

// One curve of a panel: its class, colour and what it takes of a row.
struct Curve {
  const char* name;
  const char* colour;
  // A plain function pointer, so the lambdas in the table below must not capture anything.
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
      {"maxspl", "#c02020", [](const ResponseRow& r) { return r.MAXSPL; },
       "the most within the limits"}}},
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

// The overlay's curves: the fastest port of each design, and the designs'
// colours and dashes. Six colours that readers with any common colour
// blindness tell apart (and none too pale for paper); the seventh design
// takes the first colour again with the other stroke, so that neighbours
// alternate solid and dashed and no two designs look alike.
const Curve kFastestPort{"vp-max", "",
                         [](const ResponseRow& r) {
                           double v = NAN;
                           for (const double p : {r.VP1, r.VP2, r.VP3}) {
                             if (isFinite(p) && (std::isnan(v) || p > v)) v = p;
                           }
                           return v;
                         },
                         ""};
constexpr const char* kOverlayColours[] = {"#0072b2", "#d55e00", "#009e73",
                                           "#cc79a7", "#e69f00", "#000000"};
constexpr std::size_t kOverlayColourCount = std::size(kOverlayColours);
static_assert(2 * kOverlayColourCount >= kMaxOverlay,
              "every design a colour and stroke of its own");
const char* overlayColour(std::size_t design) {
  return kOverlayColours[design % kOverlayColourCount];
}
const char* overlayDashes(std::size_t design) {
  return (design + design / kOverlayColourCount) % 2 ? "7 4" : "";
}
// The legend below the frequency axis: four entries a line, each label cut
// to what its place holds.
constexpr int kLegendColumns = 4;
constexpr double kLegendLine = 18;
constexpr double kLegendFirst = kLastBottom + 68;
// The frequency axis's numbers: a digit's width at the numbers' size, with
// room to spare, and the least gap between two numbers.
constexpr double kDigitWidth = 8;
constexpr double kNumberGap = 8;

int legendLinesOf(const Drawing& drawing) {
  const int entries = static_cast<int>(drawing.designs.size());
  return (drawing.legendTitle.empty() ? 0 : 1) + (entries + kLegendColumns - 1) / kLegendColumns;
}

// Which of the ticks' numbers are written: each, or where they would come
// too close, every second, third ... from the first, the fewest skipped.
std::vector<bool> numbersWritten(const std::vector<LogTick>& ticks, FunctionRef<double(double)> X) {
  return everyNthNumber(ticks, [&](const std::vector<bool>& written) {
    double end = -HUGE_VAL;
    for (std::size_t t = 0; t < ticks.size(); ++t) {
      if (!written[t]) continue;
      const double half = static_cast<double>(ticks[t].label.size()) * kDigitWidth / 2;
      if (X(ticks[t].value) - half < end + kNumberGap) return false;
      end = X(ticks[t].value) + half;
    }
    return true;
  });
}

constexpr const char* kLimitColour = "#c02020";
constexpr const char* kMarkerColour = "#a0509a";
// The limits' names, darker than their lines.
constexpr const char* kLimitNameColour = "#701010";

// The overlay's legend: its heading, then the designs in order, a line of
// each one's colour and stroke before its label.
void overlayLegend(SvgWriter& svg, const Drawing& drawing) {
  constexpr double kEntryWidth = (kRight - kLeft) / kLegendColumns;
  constexpr std::size_t kLabelChars = 20;
  svg.open("g").attribute("class", "overlay-legend");
  double y = kLegendFirst;
  if (!drawing.legendTitle.empty()) {
    svg.open("text").attribute("class", "legend-title").attribute("x", kLeft).attribute("y", y);
    svg.text(cutLabel(drawing.legendTitle, 3 * kLabelChars)).close();
    y += kLegendLine;
  }
  for (std::size_t d = 0; d < drawing.designs.size(); ++d) {
    const double x = kLeft + static_cast<double>(d % kLegendColumns) * kEntryWidth;
    const double at = y + static_cast<double>(d / kLegendColumns) * kLegendLine;
    svg.open("g").attribute("class", "entry").attribute("data-design", std::to_string(d + 1));
    svg.open("line")
        .attribute("x1", x)
        .attribute("y1", at - 4)
        .attribute("x2", x + 28)
        .attribute("y2", at - 4)
        .attribute("stroke", overlayColour(d))
        .attribute("stroke-width", "2");
    if (*overlayDashes(d)) svg.attribute("stroke-dasharray", overlayDashes(d));
    svg.close();
    svg.open("text").attribute("x", x + 34).attribute("y", at);
    svg.text(cutLabel(drawing.designs[d].label, kLabelChars)).close();
    svg.close();
  }
  svg.close();
}

std::string svgChartOf(const Drawing& drawing) {
  const LogAxis fAxis = axisOf(drawing);
  const double plotWidth = kRight - kLeft;
  auto X = [&](double hertz) { return kLeft + placeLog(fAxis, hertz, plotWidth + 1); };
  const double height =
      drawing.overlay ? kLegendFirst + (legendLinesOf(drawing) - 1) * kLegendLine + 16 : kHeight;
  // The curves of a panel: one design's own, or a curve a design.
  auto curvesOf = [&](const Panel& panel) {
    if (!drawing.overlay) return panel.curves;
    return std::vector<Curve>{std::string(panel.name) == "ports" ? kFastestPort : panel.curves[0]};
  };

  SvgWriter svg;
  svg.openRoot(kWidth, height, kFonts, "12");
  svg.open("title").text(drawing.title).close();
  svg.open("rect")
      .attribute("width", "100%")
      .attribute("height", "100%")
      .attribute("fill", "white")
      .close();
  svg.open("text")
      .attribute("class", "title")
      .attribute("x", kWidth / 2)
      .attribute("y", 26.0)
      .attribute("text-anchor", "middle")
      .attribute("font-size", "16")
      .text(drawing.title)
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
  const std::vector<bool> fNumbers = numbersWritten(fTicks, X);

  for (int i = 0; i < kPanels; ++i) {
    const Panel& panel = kPanelsOf[i];
    const double top = kFirstTop + i * (kPanelHeight + kPanelGap);
    const double bottom = top + kPanelHeight;

    // The value axis: the curves' span; from zero for all but the level,
    // and up to the limit drawn in it.
    Span span;
    const std::vector<Curve> curves = curvesOf(panel);
    for (const Curve& curve : curves) {
      const Span own = spanOf(drawing, curve.value);
      if (own.any) {
        span.take(own.lo);
        span.take(own.hi);
      }
    }
    double limit = NAN;
    if (std::string(panel.name) == "excursion" && drawing.xmax && *drawing.xmax > 0) {
      limit = *drawing.xmax;
    }
    if (std::string(panel.name) == "ports" && drawing.portLimit > 0) limit = drawing.portLimit;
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
                   filled("translate(24 {}) rotate(-90)", {svgFixed((top + bottom) / 2, 1)}))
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
    for (std::size_t d = 0; d < drawing.designs.size(); ++d) {
      const Series& series = drawing.designs[d];
      for (const auto& [label, f] : {std::pair{"F1", series.F1}, std::pair{"F2", series.F2}}) {
        if (!inside(fAxis, f)) continue;
        // An overlay's tunings are a tick each from the panel's top edge.
        if (drawing.overlay) {
          polyline("marker", {{X(f), top}, {X(f), top + 10}}, overlayColour(d), "2", "");
        } else {
          polyline("marker", {{X(f), top}, {X(f), bottom}}, kMarkerColour, "1", "3 3");
        }
        if (i == 0 && !drawing.overlay) text(X(f), top - 6, "middle", label);
      }
    }

    // A run of finite values a polyline, each pixel column once; a value
    // alone between gaps, or a response of one frequency, a dot.
    for (std::size_t d = 0; d < drawing.designs.size(); ++d) {
      for (const Curve& curve : curves) {
        const char* colour = drawing.overlay ? overlayColour(d) : curve.colour;
        const char* dashes = drawing.overlay ? overlayDashes(d) : "";
        std::vector<Point> run;
        auto endRun = [&] {
          if (run.size() == 1) {
            svg.open("circle").attribute("class", curve.name);
            if (drawing.overlay) svg.attribute("data-design", std::to_string(d + 1));
            svg.attribute("cx", run[0].x).attribute("cy", run[0].y).attribute("r", 3.0);
            svg.attribute("fill", colour).close();
          } else if (!run.empty() && !drawing.overlay) {
            polyline(curve.name, thinnedToPixelColumns(run), colour, "2", dashes);
          } else if (!run.empty()) {
            svg.open("polyline")
                .attribute("class", curve.name)
                .attribute("data-design", std::to_string(d + 1))
                .attribute("points", thinnedToPixelColumns(run))
                .attribute("fill", "none")
                .attribute("stroke", colour)
                .attribute("stroke-width", "2");
            if (*dashes) svg.attribute("stroke-dasharray", dashes);
            svg.attribute("stroke-linejoin", "round").close();
          }
          run.clear();
        };
        for (const auto& row : *drawing.designs[d].rows) {
          const double v = curve.value(row);
          if (isFinite(row.F) && row.F > 0 && isFinite(v)) {
            run.push_back({X(row.F), Y(v)});
            continue;
          }
          endRun();
        }
        endRun();
      }
    }

    // The legend, in the plot area's top right corner.
    double legendY = top + 16;
    // Named where two or more curves are drawn (a curve without a value
    // anywhere is neither drawn nor named).
    int named = 0;
    for (const Curve& curve : curves) named += *curve.legend && spanOf(drawing, curve.value).any;
    if (drawing.overlay && std::string(panel.name) == "ports") {
      svg.open("text")
          .attribute("class", "note")
          .attribute("x", kRight - 8)
          .attribute("y", legendY)
          .attribute("text-anchor", "end")
          .text("the fastest of each design\u2019s three ports")
          .close();
    }
    if (named >= 2) {
      svg.open("g").attribute("class", "legend");
      for (const Curve& curve : curves) {
        if (!spanOf(drawing, curve.value).any) continue;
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
      for (std::size_t t = 0; t < fTicks.size(); ++t) {
        const LogTick& tick = fTicks[t];
        svg.open("line")
            .attribute("x1", X(tick.value))
            .attribute("y1", bottom)
            .attribute("x2", X(tick.value))
            .attribute("y2", bottom + (tick.major ? 6 : 3))
            .attribute("stroke", "black")
            .close();
        if (fNumbers[t]) text(X(tick.value), bottom + 19, "middle", tick.label);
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
  if (drawing.overlay) overlayLegend(svg, drawing);
  return svg.document();
}

}  // namespace

std::string responseSvgChart(const ResponsePlot& plot) { return svgChartOf(drawingOf(plot)); }

std::string responseSvgChart(const ResponseOverlay& overlay) {
  return svgChartOf(drawingOf(overlay));
}

}  // namespace dualreflex
