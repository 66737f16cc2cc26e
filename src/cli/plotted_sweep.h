#pragma once
// The chart of --plot: the vent length of each design of a sweep of one
// quantity, drawn once the sweep has ended.
#include <string>
#include <vector>

#include "chart/sweep_chart.h"
#include "cli/design_request.h"
#include "cli/quantities.h"

namespace dualreflex {

class PlottedSweep {
 public:
  PlottedSweep(Given quantity, UnitSystem units) : quantity_(quantity), units_(units) {}

  /// A computed design: a point of the curve.
  void add(const ComputedDesign& design);
  /// A design that failed, swept at the value `text`: a gap in the curve.
  void gap(const std::string& text);

  /// The chart for a terminal (braille when `utf8`), or as an SVG document.
  std::string text(bool utf8) const;
  std::string svg() const;

 private:
  PlotSweep sweep() const;

  Given quantity_;
  UnitSystem units_;
  std::vector<PlotPoint> points_;
};

}  // namespace dualreflex
