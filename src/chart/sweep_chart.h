#pragma once
#include <string>
#include <vector>

namespace dualreflex {

/// One design of a sweep: the swept quantity's value and the vent length.
struct PlotPoint {
  double x;
  double LVD;
};

/// The designs of a sweep of one quantity, in the design's units.
struct PlotSweep {
  std::string quantity;  // the swept quantity's name: "D"
  std::string unit;      // its unit: "cm"
  std::string lvdUnit;   // the vent length's unit: "cm"
  /// In any order (they are drawn in the order of x); a design whose LVD is
  /// not finite is left out and breaks the curve.
  std::vector<PlotPoint> points;
};

/// The chart of LVD against the swept quantity for a terminal: at most 80
/// columns and 24 lines, each ended by LF. Braille dots and box-drawing lines
/// when `utf8`, ASCII otherwise (the names and units are copied as given).
/// The LVD axis always reaches zero; the zero line is drawn, and the last
/// line names where LVD crosses it.
std::string textChart(const PlotSweep& sweep, bool utf8);

/// The same chart as a standalone SVG document (UTF-8): axes with ticks and
/// units, the region LVD <= 0 where no port can be built shaded, the curve
/// and (up to 200 designs) a dot a design, and the zero crossings marked.
/// The curve is one polyline (of class "curve") a stretch of finite points,
/// each pixel column of it drawn once however many designs fall in it.
/// Everything is drawn in device coordinates: every point is in pixels, with
/// one decimal, and no stroke is scaled by a transform, so every renderer
/// draws the same lines; the numbers come of + - * / alone, the same digits
/// on every machine.
std::string svgChart(const PlotSweep& sweep);

}  // namespace dualreflex
