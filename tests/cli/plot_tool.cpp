// The charts of the chart room on their own, for the tests that read the SVG
// as XML or render it:
//   plot_tool QUANTITY UNIT LVD-UNIT (svg | utf8 | ascii)
//     the chart of a sweep read from standard input, one "x LVD" pair a line;
//   plot_tool response (svg | utf8 | ascii)
//     the response charts of a made-up box (F1 40 Hz, F2 77.27 Hz, Xmax 6 mm,
//     17 m/s for 5 % of c) from 10 to 500 Hz, 24 steps an octave;
//   plot_tool overlay (svg | utf8 | ascii)
//     eight variations of it overlaid, as a sweep of D from 4 to 11 cm.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "chart/response_chart.h"
#include "chart/sweep_chart.h"

namespace {

// A bump of height h at f0, `width` wide in natural-log frequency.
double bump(double f, double f0, double h, double width) {
  const double u = std::log(f / f0) / width;
  return h * std::exp(-u * u);
}

dualreflex::ResponsePlot madeUpResponse() {
  dualreflex::ResponsePlot plot{"Response of a made-up box", {}, 6.0, 17.0, 40, 77.27};
  for (int k = 0; k <= 24 * 5.64; ++k) {
    const double f = 10 * std::pow(2.0, k / 24.0);
    const double s8 = std::pow(f / 38, 8);
    plot.rows.push_back(
        {f, 90 + 10 * std::log10(s8 / (1 + s8)) + bump(f, 120, 1.5, 0.4),
         9 / (1 + std::pow(f / 22, 2)) + bump(f, 55, 1.2, 0.3), bump(f, 40, 21, 0.3),
         bump(f, 77, 12, 0.25), bump(f, 42, 15, 0.35),
         6.5 + bump(f, 24, 30, 0.12) + bump(f, 58, 18, 0.1) + bump(f, 98, 24, 0.12) + f / 100});
  }
  return plot;
}

dualreflex::ResponseOverlay madeUpOverlay() {
  const auto plot = madeUpResponse();
  dualreflex::ResponseOverlay overlay{"Responses of eight made-up boxes", "D (cm)", {}, 6.0, 17.0};
  for (int d = 0; d < 8; ++d) {
    dualreflex::ResponseDesign design{std::to_string(4 + d), plot.rows, plot.F1 + 2 * d,
                                      plot.F2 + 3 * d};
    for (auto& row : design.rows) {
      row.SPL -= 1.5 * d;
      row.X *= 1 + 0.12 * d;
      row.VP1 *= 1 - 0.08 * d;
      row.VP2 *= 1 - 0.08 * d;
      row.VP3 *= 1 - 0.08 * d;
      row.Z += 1.5 * d;
    }
    overlay.designs.push_back(design);
  }
  return overlay;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = [&]() -> std::string {
    if (argc == 3 && std::strcmp(argv[1], "response") == 0) {
      const std::string mode = argv[2];
      const auto plot = madeUpResponse();
      return mode == "svg" ? dualreflex::responseSvgChart(plot)
                           : dualreflex::responseTextChart(plot, mode == "utf8");
    }
    if (argc == 3 && std::strcmp(argv[1], "overlay") == 0) {
      const std::string mode = argv[2];
      const auto overlay = madeUpOverlay();
      return mode == "svg" ? dualreflex::responseSvgChart(overlay)
                           : dualreflex::responseTextChart(overlay, mode == "utf8");
    }
    if (argc != 5) return "";
    dualreflex::PlotSweep sweep{argv[1], argv[2], argv[3], {}};
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream fields(line);
      std::string x, lvd;
      if (!(fields >> x >> lvd)) continue;
      sweep.points.push_back({std::strtod(x.c_str(), nullptr), std::strtod(lvd.c_str(), nullptr)});
    }
    const std::string mode = argv[4];
    return mode == "svg"    ? dualreflex::svgChart(sweep)
           : mode == "utf8" ? dualreflex::textChart(sweep, true)
                            : dualreflex::textChart(sweep, false);
  }();
  if (out.empty()) {
    std::fprintf(stderr,
                 "usage: plot_tool QUANTITY UNIT LVD-UNIT (svg|utf8|ascii)\n"
                 "       plot_tool (response|overlay) (svg|utf8|ascii)\n");
    return 2;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
