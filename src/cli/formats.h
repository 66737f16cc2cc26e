#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "calculator/design.h"
#include "cli/design_request.h"
#include "cli/options.h"

namespace dualreflex {

/// The results screen's lines from the heading to "ALL 3 PORTS", as the
/// dialogue shows them, trailing blanks trimmed, each ended by LF.
std::string resultsText(const DesignRecord& design);

/// The results screen's lines and, after "ALL 3 PORTS", one line for each
/// choice beyond the dialogue's rule that the design was computed with.
std::string resultsText(const ComputedDesign& design);

/// The columns of a run's CSV form beyond the dialogue's quantities, the same
/// for every row: the end correction K, the temperature T and the speed of
/// sound c, a slot's W, H and DEQ.
struct CsvColumns {
  bool K = false;
  bool T = false;
  bool slot = false;
  bool summary = false;   // a driver's summary (L0, F3, ...)
  bool response = false;  // the response's rows in place of the designs' (DESIGN, F, SPL, ...)
  bool build = false;     // the cut list's rows in place of the designs' (DESIGN, name, panel, ...)
  bool freeBox = false;   // the free box's port lengths after the summary (LVD1, LVD2, LVD3)
};

/// The header row of the CSV form, ended by LF.
std::string csvHeader(const CsvColumns& extra = {});
/// One row of the CSV form, ended by LF; a column that the design has no
/// value for stays empty.
std::string csvRow(const ComputedDesign& design, const CsvColumns& extra = {});
/// One JSON object on one line, ended by LF: the dialogue's quantities, the
/// choices the design was computed with, and its "warnings".
std::string jsonObject(const ComputedDesign& design);
/// A line of the builder's table: the quantity, its value rounded for the
/// saw, its unit and what it is (the words are the program's own).
struct TableRow {
  const char* label;
  std::string value;
  const char* unit;
  const char* what;
};
/// The builder's table's quantities, in its order.
std::vector<TableRow> builderRows(const ComputedDesign& design);

/// One line of the builder's table: the label, the value and unit right
/// aligned in their column, and what the quantity is; ended by LF.
std::string tableLine(const std::string& label, const std::string& value, const std::string& unit,
                      const std::string& what);
/// The lines after them that say where the three ports go.
extern const char* const kPortLines;

/// The builder's table: each quantity rounded to what a saw and a meter can
/// hold (0.1 L, 0.01 Hz, 0.1 mm or 0.01 in), with its unit and what it is,
/// and where the three ports go.
std::string builderTable(const ComputedDesign& design);
/// The design in `format`: resultsText, csvRow, jsonObject or builderTable,
/// with its simulation's summary (and with `extra.response` its response)
/// when it has one.
std::string formatted(OutputFormat format, const ComputedDesign& design,
                      const CsvColumns& extra = {});

/// A value's number text as a JSON number: the dialogue's digits, without
/// its blanks, with a 0 before a leading point ("-.5 " gives -0.5); null for
/// a value without a number text.
std::string jsonNumber(float value);
/// A UTF-8 text as a JSON string: quote, backslash and control codes escaped.
std::string jsonString(std::string_view utf8);
/// A CSV field (RFC 4180): quoted when it holds a comma, quote or line end,
/// or begins or ends with a blank or tab, so that a reader that drops blanks
/// around fields (as the batch reader does) reads the same text back.
std::string csvField(std::string_view text);

/// The bytes of the printed report, exactly as the printer gets them.
std::string reportBytes(const DesignRecord& design);

}  // namespace dualreflex
