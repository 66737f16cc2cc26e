// The chart writers on any values their headers allow: the response's rows
// (in ascending F, any of them not finite) and a sweep's designs (in any
// order, any LVD, each at a finite value). The text charts must fit the terminal and the SVG charts
// must hold no text that is not a number where a number goes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "chart/response_chart.h"
#include "chart/sweep_chart.h"
#include "fuzz_support.h"

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

// A value: mostly the raw bits of a double (every kind of one), sometimes a
// plain number near what the program plots.
double valueFrom(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.ConsumeFloatingPoint<double>();
  return in.ConsumeFloatingPointInRange<double>(-1000, 100000);
}

void checkText(const std::string& chart) {
  check(!chart.empty() && chart.back() == '\n', "a text chart ends with a line end", chart);
  check(invalidUtf8At(chart) == std::string_view::npos, "a text chart is UTF-8", chart);
  int lines = 0;
  for (std::size_t start = 0; start < chart.size();) {
    const std::size_t end = chart.find('\n', start);
    const std::string_view line(chart.data() + start, end - start);
    std::size_t columns = 0;
    forEachCharacter(line, [&](char32_t) { ++columns; });
    check(columns <= 80, "a text chart's line fits 80 columns", chart);
    ++lines;
    start = end + 1;
  }
  check(lines <= 24, "a text chart fits 24 lines", chart);
  fuzz::checkNoControls(chart);
}

void checkSvg(const std::string& chart) {
  check(chart.find("<svg") != std::string::npos && chart.find("</svg>") != std::string::npos,
        "an SVG chart is one document", chart);
  check(invalidUtf8At(chart) == std::string_view::npos, "an SVG chart is UTF-8", chart);
  // (The title is in capitals: these words are the chart's.)
  for (const char* word : {"nan", "inf", "NaN", "Inf"}) {
    check(chart.find(word) == std::string::npos, "no NaN or infinity in an SVG chart", chart);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool utf8 = in.ConsumeBool();
  if (in.ConsumeBool()) {
    ResponsePlot plot;
    plot.title = in.ConsumeRandomLengthString(100);
    if (in.ConsumeBool()) plot.xmax = valueFrom(in);
    plot.portLimit = valueFrom(in);
    plot.F1 = valueFrom(in);
    plot.F2 = valueFrom(in);
    const std::size_t rows = in.ConsumeIntegralInRange<std::size_t>(0, 400);
    for (std::size_t i = 0; i < rows && in.remaining_bytes() > 0; ++i) {
      ResponseRow r{};
      for (double* v : {&r.F, &r.SPL, &r.X, &r.VP1, &r.VP2, &r.VP3, &r.Z}) *v = valueFrom(in);
      plot.rows.push_back(r);
    }
    // Ascending F, as the header asks; the values that are not finite stay where they fell.
    std::stable_sort(plot.rows.begin(), plot.rows.end(),
                     [](const ResponseRow& a, const ResponseRow& b) { return a.F < b.F; });
    // The title is the caller's; the chart copies it as given, so keep it
    // printable, and in capitals, which no number's text has.
    std::string title;
    for (const char c : plot.title) {
      if (c >= 0x20 && c < 0x7F)
        title += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    plot.title = title;
    checkText(responseTextChart(plot, utf8));
    checkSvg(responseSvgChart(plot));
  } else {
    PlotSweep sweep;
    sweep.quantity = in.ConsumeBool() ? "D" : "VB";
    sweep.unit = in.ConsumeBool() ? "cm" : "in";
    sweep.lvdUnit = sweep.unit;
    const std::size_t points = in.ConsumeIntegralInRange<std::size_t>(0, 400);
    for (std::size_t i = 0; i < points && in.remaining_bytes() > 0; ++i) {
      const double x = valueFrom(in);  // a swept value is a number typed, always finite
      const double lvd = valueFrom(in);
      if (std::isfinite(x)) sweep.points.push_back({x, lvd});
    }
    checkText(textChart(sweep, utf8));
    checkSvg(svgChart(sweep));
  }
  return 0;
}
