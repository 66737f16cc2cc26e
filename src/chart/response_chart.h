#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dualreflex {

/// The simulated box at one frequency.
struct ResponseRow {
  double F;              // Hz
  double SPL;            // dB at 1 m
  double X;              // peak cone excursion, mm
  double VP1, VP2, VP3;  // peak air velocity in each port, m/s
  double Z;              // the amplifier's load, ohms
  double MAXSPL = NAN;   // dB at 1 m at the highest drive the limits allow (not finite: none)
};

/// What the response charts draw: the rows in ascending F (a value that is
/// not finite breaks its curve there), the limits and the tunings marked.
struct ResponsePlot {
  std::string title;
  std::vector<ResponseRow> rows;
  std::optional<double> xmax;  // the driver's Xmax, mm, when known
  double portLimit = 0;        // 5 % of the speed of sound, m/s
  double F1 = 0, F2 = 0;       // the box's tunings, Hz
};

/// The SPL against a logarithmic frequency axis for a terminal: at most 80
/// columns and 24 lines, each ended by LF; braille dots and box drawing when
/// `utf8`, ASCII otherwise. Decades labelled on the frequency axis; F1 and F2
/// are dotted columns, named on the last line.
std::string responseTextChart(const ResponsePlot& plot, bool utf8);

/// The four panels of the response as a standalone SVG document (UTF-8), one
/// above the other on one logarithmic frequency axis with its decades
/// labelled: the SPL (polyline of class "spl", and the maximum level of
/// class "maxspl" where the rows have it, a legend naming both), the cone excursion
/// ("excursion", with the Xmax line of class "limit"), the air velocity in
/// the three ports ("vp1", "vp2", "vp3", a legend naming them, and the 5 %
/// of c line of class "limit") and the impedance ("impedance"). F1 and F2
/// are vertical lines of class "marker" through every panel. Each panel is a
/// group of class "panel" whose rect of class "plot-area" bounds its curves.
/// Every point is in pixels with one decimal (no scaled strokes), from
/// + - * / and sqrt alone: the same bytes on every machine and the same
/// drawing in every renderer.
std::string responseSvgChart(const ResponsePlot& plot);

/// The most designs that one chart overlays: beyond, their colours and marks
/// no longer tell them apart.
inline constexpr std::size_t kMaxOverlay = 12;

/// One design of an overlay: its name in the legend (or its swept value) and
/// its rows in ascending F, with its tunings.
struct ResponseDesign {
  std::string label;
  std::vector<ResponseRow> rows;
  double F1 = 0, F2 = 0;
};

/// Several designs' responses on one chart.
struct ResponseOverlay {
  std::string title;
  /// What the labels are when they are a swept quantity's values ("D (cm)"),
  /// said once at the legend's head; empty when they are names.
  std::string legendTitle;
  std::vector<ResponseDesign> designs;  // 1 to kMaxOverlay
  std::optional<double> xmax;           // the drivers' Xmax, mm, when they share one
  double portLimit = 0;                 // 5 % of the speed of sound, m/s
};

/// The designs' SPL on one chart for a terminal, within 80 columns and 24
/// lines like the one design's: each design's curve in a letter of its own
/// (A, B, C ...; where two meet, the later design's), one dot a cell, and
/// below the frequencies the legend lines that name each letter's design.
/// Throws std::invalid_argument for no design or more than kMaxOverlay.
std::string responseTextChart(const ResponseOverlay& overlay, bool utf8);

/// The four panels of the designs' responses on one frequency axis, as
/// responseSvgChart draws one design's, each design in a colour and stroke
/// of its own (six colours that colour-blind readers tell apart, neighbours
/// alternately solid and dashed for print): in the ports' panel the
/// fastest of each design's three ports (class "vp-max"), and each design's
/// F1 and F2 a tick in its colour down from the top of every panel (class
/// "marker"). The legend below the frequency axis names the
/// designs (a group of class "overlay-legend", an entry a design in order).
/// Each curve carries its design's number from 1 in data-design.
/// Throws std::invalid_argument for no design or more than kMaxOverlay.
std::string responseSvgChart(const ResponseOverlay& overlay);

}  // namespace dualreflex
