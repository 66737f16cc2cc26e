/*
 * Collects computed designs as columns and turns them into text blocks no wider than a given
 * width, unless a single design alone is wider. add keeps a design until the next one would
 * overflow the width or uses the other unit system; then it returns the finished block and starts
 * a new one with the newcomer. finish returns what is still held, so a caller must write the
 * result of each add and, at the end, that of finish. Rows are matched between designs by their
 * label with its unit, which is why designs with different sets of quantities can share a block.
 */
#include "cli/side_by_side.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "base/physical.h"
#include "base/printed_number.h"
#include "base/text.h"

namespace dualreflex {

namespace {

constexpr std::size_t kGap = 2;  // between columns
constexpr std::size_t kDefaultWidth = 80;
// A heading longer than this is cut (its end marked): a name must not make
// every block one design wide.
constexpr std::size_t kLongestHeading = 24;

// The characters of a UTF-8 text (a name's glyphs), as a terminal counts them.
std::size_t shownWidth(const std::string& text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter such
  // as C3 A9 adds 1.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string padLeft(const std::string& text, std::size_t width) {
  // The comparison comes before the subtraction because the sizes are unsigned: a text wider than
  // its cell gets no blanks and stays whole.
  const std::size_t shown = shownWidth(text);
  return std::string(shown < width ? width - shown : 0, ' ') + text;
}

std::string cut(const std::string& heading) {
  if (shownWidth(heading) <= kLongestHeading) return heading;
  std::string kept;
  std::size_t n = 0;
  for (const char c : heading) {
    const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // Stops at the first byte of the 24th character, so a long heading keeps 23 whole characters
    // and the mark makes 24. Breaking only at a starting byte never splits a glyph.
    if (starts && ++n == kLongestHeading) break;
    kept += c;
  }
  return kept + "~";
}

// The driver's summary as the builder's table rounds it, one row a value
// ("-" where the design has none).
std::vector<TableRow> summaryRows(const Simulation& s) {
  const acoustics::Figures& m = s.figures;
  const bool metric = s.units == UnitSystem::metric;
  const auto some = [](const std::optional<double>& v, int decimals) {
    return v ? fixedText(*v, decimals) : std::string("-");
  };
  std::string dmin = "-";
  // The figure is in metres: 0.0508 m shows as 5.1 cm or 2.00 in.
  if (m.DMIN_VP)
    dmin = fixedText(metric ? *m.DMIN_VP * 100 : *m.DMIN_VP / physical::kMetresPerInch,
                     metric ? 1 : 2);
  std::vector<TableRow> rows = {
      {"drive", fixedText(s.V, 2), "V", ""},
      {"L0", fixedText(m.L0, 1), "dB", ""},
      {"F3", some(m.F3.f, 1), "Hz", ""},
      {"F6", some(m.F6.f, 1), "Hz", ""},
      {"DIP", some(m.DIP, 1), "dB", ""},
      {"DIP_F", some(m.DIP_F, 1), "Hz", ""},
      {"RIPPLE", some(m.RIPPLE, 1), "dB", ""},
      {"XPEAK", fixedText(m.XPEAK, 2), "mm", ""},
      {"XPEAK_F", fixedText(m.XPEAK_F, 1), "Hz", ""},
      {"VMAX_X", some(m.VMAX_X, 1), "V", ""},
      {"VPPEAK", fixedText(m.VPPEAK, 1), "m/s", ""},
      {"VPPEAK_PORT", std::to_string(m.VPPEAK_PORT), "", ""},
      {"VPPEAK_F", fixedText(m.VPPEAK_F, 1), "Hz", ""},
      {"VMAX_VP", some(m.VMAX_VP, 1), "V", ""},
      {"DMIN_VP", dmin, metric ? "cm" : "in", ""},
      {"F1_BUILT", some(m.F1_BUILT, 1), "Hz", ""},
      {"F2_BUILT", some(m.F2_BUILT, 1), "Hz", ""},
  };
  if (s.freeBox) {
    const char* names[] = {"LVD1", "LVD2", "LVD3"};
    for (int port = 0; port < 3; ++port)
      rows.push_back(
          {names[port], fixedText(s.LVD[port], metric ? 1 : 2), metric ? "cm" : "in", ""});
  }
  return rows;
}

std::string labelOf(const TableRow& row) {
  return *row.unit == '\0' ? std::string(row.label) : filled("{} ({})", {row.label, row.unit});
}

}  // namespace

std::size_t tableWidth(std::FILE* stream) {
  const int fd = fileno(stream);
  winsize size{};
  // A terminal that reports fewer than 20 columns, or 0 for an unknown size, gets the default
  // width too.
  if (fd >= 0 && ::isatty(fd) == 1 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20)
    return size.ws_col;
  return kDefaultWidth;
}

std::size_t SideBySideTable::labelWidth(const std::vector<Column>& columns) const {
  // Measured in bytes, as block pads its labels; the two must count alike, or the padding there
  // could wrap below zero.
  std::size_t width = 0;
  for (const Column& column : columns)
    for (const TableRow& row : column.rows) width = std::max(width, labelOf(row).size());
  return width;
}

std::string SideBySideTable::add(const ComputedDesign& design, const std::string& heading) {
  Column column{cut(heading), builderRows(design), 0};
  if (design.simulation) {
    for (TableRow& row : summaryRows(*design.simulation)) column.rows.push_back(std::move(row));
  }
  column.width = shownWidth(column.heading);
  for (const TableRow& row : column.rows) column.width = std::max(column.width, row.value.size());
  std::string out;
  // The first design of a block goes in whatever its width, so one that is too wide still gets
  // printed, alone.
  if (!columns_.empty()) {
    std::vector<Column> wider = columns_;
    wider.push_back(column);
    // With labels of 20 and columns of 10, each design takes 12: five make 80 and fit a width of
    // 80, a sixth makes 92 and sends the five out.
    std::size_t total = labelWidth(wider);
    for (const Column& c : wider) total += kGap + c.width;
    if (design.units != units_ || total > width_) out = block();
  }
  // Set only after block has run, since block names the unit system of the designs it prints.
  units_ = design.units;
  columns_.push_back(std::move(column));
  return out;
}

std::string SideBySideTable::finish() { return columns_.empty() ? std::string() : block(); }

// The held designs as one block: the headings, then each quantity that any
// of them has, in the order of the first that has it; "-" where one has not.
std::string SideBySideTable::block() {
  std::vector<std::string> labels;
  for (const Column& column : columns_)
    for (const TableRow& row : column.rows)
      if (std::find(labels.begin(), labels.end(), labelOf(row)) == labels.end())
        labels.push_back(labelOf(row));
  const std::size_t labelColumn = labelWidth(columns_);
  std::string text = first_ ? "" : "\n";
  first_ = false;
  appendFilled(text, "DOUBLE-CHAMBER REFLEX DESIGNS ({})\n",
               {(units_ == UnitSystem::metric ? "metric" : "imperial")});
  std::string line(labelColumn, ' ');
  for (const Column& column : columns_)
    line += std::string(kGap, ' ') + padLeft(column.heading, column.width);
  text += line + "\n";
  for (const std::string& label : labels) {
    line = label + std::string(labelColumn - label.size(), ' ');
    for (const Column& column : columns_) {
      const auto row = std::find_if(column.rows.begin(), column.rows.end(),
                                    [&](const TableRow& r) { return labelOf(r) == label; });
      line += std::string(kGap, ' ') +
              padLeft(row == column.rows.end() ? "-" : row->value, column.width);
    }
    text += line + "\n";
  }
  // Emptied here so that add can push the next design straight into a fresh block, and a later
  // finish does not print these again.
  columns_.clear();
  return text + kPortLines;
}

}  // namespace dualreflex
