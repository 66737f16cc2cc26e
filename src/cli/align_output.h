#pragma once
// The forms the search's results are written in: the text, the builder's
// table, CSV and JSON, and the SVG chart of --plot (the best box, the
// vented and the sealed box's responses, and the trade-off as F3 against
// VB). Every number is rounded once from the search's own values.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "acoustics/figures.h"
#include "acoustics/response.h"
#include "calculator/design.h"
#include "search/align.h"

namespace dualreflex {

/// A box the search gives, with what is written of it.
struct AlignedBox {
  search::Candidate candidate;
  acoustics::Passband band;                   // over [the range's low end, up-to]
  std::array<double, 3> lengths{};            // m: each port's cut length (0: no port)
  std::optional<acoustics::Figures> figures;  // the best, the vented and the sealed box
  std::vector<acoustics::Row> rows;           // the response on the run's grid, for --plot
};

/// The search's question and its answer, SI, with the units to write it in.
struct AlignReport {
  std::string name;  // UTF-8, as typed
  UnitSystem units = UnitSystem::metric;
  search::AlignMode mode = search::AlignMode::designBox;
  double V = 0;  // the drive, RMS volts before the high-pass
  acoustics::Highpass highpass;
  double ripple = 1, upTo = 200;  // dB, Hz
  double VBmin = 0, VBmax = 0;    // m^3
  std::optional<double> maxPort;  // m, when given
  std::optional<double> D;        // m, when given
  acoustics::Range range;
  double L0 = 0;  // dB: the driver's level at the drive
  AlignedBox best, vented, sealed;
  std::vector<AlignedBox> tradeoff;  // rising VB
  int trials = 0;
};

/// Whether every number of the report can be written with its digits: a
/// driver far outside any loudspeaker's (Xmax = 1E300 mm, Fs = 1E300 Hz)
/// gives figures past what the digits hold, which no form may print.
bool alignWritable(const AlignReport& report);

/// The results as KEY = VALUE UNIT lines: the best box, the vented and the
/// sealed box, then the trade-off's rows.
std::string alignText(const AlignReport& report);
/// The builder's table: the best box rounded for the saw, its response in
/// words, the references and the trade-off.
std::string alignTable(const AlignReport& report);
/// CSV: a header, then a row for the best, the vented and the sealed box and
/// one for each volume of the trade-off (column BOX says which).
std::string alignCsv(const AlignReport& report);
/// One JSON object on one line, ended by LF (doc/dualreflex.schema.json).
std::string alignJson(const AlignReport& report);
/// The three responses' SPL on one chart for a terminal (the response
/// overlay's), within 80 columns and 24 lines; braille dots when `utf8`.
std::string alignTextChart(const AlignReport& report, bool utf8);
/// The chart: the three responses' SPL over the run's grid, and F3 against
/// VB along the trade-off, as a standalone SVG document.
std::string alignSvg(const AlignReport& report);

}  // namespace dualreflex
