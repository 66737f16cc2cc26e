// The charts of a sweep read from standard input, one "x LVD" pair a line,
// for the tests that read the SVG as XML:
//   plot_tool QUANTITY UNIT LVD-UNIT (svg | utf8 | ascii)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "chart/sweep_chart.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: plot_tool QUANTITY UNIT LVD-UNIT (svg|utf8|ascii)\n");
    return 2;
  }
  dualreflex::PlotSweep sweep{argv[1], argv[2], argv[3], {}};
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    std::string x, lvd;
    if (!(fields >> x >> lvd)) continue;
    sweep.points.push_back({std::strtod(x.c_str(), nullptr), std::strtod(lvd.c_str(), nullptr)});
  }
  const std::string mode = argv[4];
  const std::string out = mode == "svg"    ? dualreflex::svgChart(sweep)
                          : mode == "utf8" ? dualreflex::textChart(sweep, true)
                                           : dualreflex::textChart(sweep, false);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
