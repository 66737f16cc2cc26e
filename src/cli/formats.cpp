/*
 * Turns a computed design into the words of each output format, and a record into the printed
 * report's bytes. formatted() chooses the path: response files and the cut list's CSV return
 * early, the rest go through formattedDesign and, when the design has a build, on through
 * withPlan. JSON grows by cutting the closing brace and line end off the object and adding
 * members, so each step that gives JSON must end it with exactly those two bytes. csvHeader and
 * csvRow test the flags of the design columns in the same order, and a column added to one must be
 * added to the other.
 */
#include "cli/formats.h"

#include <algorithm>
#include <span>

#include "base/cp437.h"
#include "base/number_text.h"
#include "base/printed_number.h"
#include "base/text.h"
#include "calculator/results.h"
#include "cli/build_output.h"
#include "cli/frd_zma.h"
#include "cli/quantities.h"
#include "cli/simulation_forms.h"
#include "console/screen.h"
#include "console/tone_player.h"
#include "printer/printer_output.h"

namespace dualreflex {

namespace {

// The results screen without a terminal: the grid is all there is.
class Offscreen : public Display {
 public:
  bool selectDisplayMode() override { return true; }
  void show(const CellGrid&) override {}
  void restoreDisplay() override {}
};

// A name with a bell in it beeps nowhere: its tones are dropped, with no
// TonePlayer's thread (and no std::thread in the web page's module).
class NoTones : public ToneSink {
 public:
  void play(const Tone&) override {}
  bool waitForTones() override { return true; }
};

// The printer that keeps the report's bytes.
class Paper : public PrinterPort {
 public:
  std::uint8_t sendByte(std::uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    return 0;
  }
  // May hold zero bytes, as a std::string goes by its length and not by a terminator.
  std::string bytes;
};

const char* unitsName(UnitSystem units) {
  return units == UnitSystem::metric ? "metric" : "imperial";
}

}  // namespace

// Runs the dialogue's own screen code on a display that shows nothing, then reads the lines back
// from the grid. The three statics are shared by all calls, so two calls may not run at the same
// time.
std::string resultsText(const DesignRecord& design) {
  static Offscreen display;
  static NoTones tones;
  static Screen screen(display, tones);
  showResults(screen, design);
  // The results end two lines above the print question's line.
  int last = screen.cursor().line - 1;
  const CellGrid& grid = screen.grid();
  auto blankLine = [&](int line) {
    // Lines count from 1 and the grid's rows from 0, hence the - 1. A cell of code 0 is as blank
    // as a space.
    for (const Cell& cell : grid[line - 1])
      if (cell.code != ' ' && cell.code != 0) return false;
    return true;
  };  // lines 1 to `last` are few: the heading, the name and the values
  while (last > 1 && blankLine(last)) --last;
  std::string text;
  // Only a first estimate of the size; the text grows past it when glyphs take several bytes or
  // lines are long.
  text.reserve(last * 40);
  for (int line = 1; line <= last; ++line) {
    const auto& row = grid[line - 1];
    // The count of columns to keep, not an index: a line of blanks ends at 0 and gives just its
    // LF.
    int end = kScreenColumns;
    while (end > 0 && (row[end - 1].code == ' ' || row[end - 1].code == 0)) --end;
    for (int column = 0; column < end; ++column) {
      const std::uint8_t code = row[column].code;
      // Codes 32 to 126 are the same byte in UTF-8; the rest, 127 among them, are written as the
      // bytes of their glyph.
      if (code >= ' ' && code < 127) {
        text.push_back(static_cast<char>(code));
      } else {
        appendGlyphUtf8(text, code);
      }
    }
    text += '\n';
  }
  return text;
}

// Relies on the shape of formatNumber's text: a blank or a minus in front, one blank behind. So "
// .5 " loses both blanks, then gets its leading 0 and gives "0.5".
std::string jsonNumber(float value) {
  const auto text = formatNumber(value);
  if (!text) return "null";
  std::string number = text->substr(0, text->size() - 1);  // the trailing blank
  if (number[0] == ' ') number.erase(0, 1);
  // The index of the first character after a minus, so that the 0 goes between sign and point:
  // "-.25" becomes "-0.25".
  const std::size_t digits = number[0] == '-' ? 1 : 0;
  if (number[digits] == '.') number.insert(digits, "0");
  return number;
}

std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    // Unsigned, since a plain char may be negative from 0x80 up, and every such byte would then
    // pass for a control code below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    // U+2028 and U+2029 end a line in JavaScript's strings; escaped, the
    // line is one line to every reader.
    if (utf8.substr(i, 2) == "\xE2\x80" && i + 2 < utf8.size() &&
        (utf8[i + 2] == '\xA8' || utf8[i + 2] == '\xA9')) {
      out += utf8[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // Moves to the last of the sequence's three bytes; the loop's own step then passes it.
      i += 2;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u" + printedHex(byte, 4, false);
    } else {
      // Bytes from 0x80 up pass as they are, so the text must already be UTF-8.
      out += c;
    }
  }
  return out + "\"";
}

std::string csvField(std::string_view text) {
  // Blanks at either end are dropped from a field that is not quoted.
  const bool blankEnd = !text.empty() && (isSpaceOrTab(text.front()) || isSpaceOrTab(text.back()));
  if (!blankEnd && text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    // A quote inside the field is doubled: 5" box becomes "5"" box".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

// A value line after "ALL 3 PORTS", as the results screen writes its own:
// the label, the number text, the suffix; trailing blanks trimmed.
std::string valueLine(const char* label, float value, const char* suffix = "") {
  std::string line = label;
  const auto text = formatNumber(value);
  // The number text ends with a blank of its own, which parts it from a suffix such as "X D"; the
  // question mark keeps blanks around it for the same reason.
  line += text ? *text : std::string(" ? ");
  line += suffix;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

// The choices beyond the dialogue's rule, in the order of the CSV columns.
struct Choice {
  const char* key;
  // A pointer to a member, so that one loop in jsonObject can test and write whichever optional
  // value the row names.
  std::optional<float> ComputedDesign::*field;
};
constexpr Choice kEndCorrection[] = {{"K", &ComputedDesign::K}};
constexpr Choice kTemperature[] = {{"T", &ComputedDesign::T}, {"c", &ComputedDesign::c}};
constexpr Choice kSlot[] = {{"W", &ComputedDesign::W}, {"H", &ComputedDesign::H}};

// An absent value gives an empty field, which keeps the row's count of columns.
std::string number(std::optional<float> value) { return value ? jsonNumber(*value) : ""; }

}  // namespace

std::string resultsText(const ComputedDesign& design) {
  std::string text = resultsText(design.record);
  if (design.K) text += valueLine("END CORRECTION = ", *design.K, "X D");
  if (design.T) {
    // c is read without a test of its own: a design with T must have c too, as one with W must
    // have H.
    text += valueLine("TEMPERATURE = ", *design.T, " C");
    text += valueLine("SPEED OF SOUND = ", *design.c, " M/S");
  }
  if (design.W) {
    text += valueLine("SLOT W = ", *design.W);
    text += valueLine("SLOT H = ", *design.H);
    // With a slot, the record's D is the diameter of the round port of equal area, so it is shown
    // under another label.
    text += valueLine("DEQ = ", design.record.D, "(D OF THE SAME AREA)");
  }
  return text;
}

std::string csvHeader(const CsvColumns& extra) {
  if (extra.response) return responseCsvHeader();
  if (extra.build) return buildPlanCsvHeader();
  std::string header = "name,units";
  for (const QuantityRow& q : kRecordQuantities) header += std::string(",") + q.label;
  if (extra.K) header += ",K";
  if (extra.T) header += ",T,c";
  if (extra.slot) header += ",W,H,DEQ";
  if (extra.summary) header += summaryCsvHeader(extra.freeBox);
  return header + "\n";
}

std::string csvRow(const ComputedDesign& design, const CsvColumns& extra) {
  std::string row = filled("{},{}", {csvField(design.name), unitsName(design.units)});
  for (const QuantityRow& q : kRecordQuantities) row += "," + jsonNumber(design.record.*q.field);
  if (extra.K) row += "," + number(design.K);
  if (extra.T) appendFilled(row, ",{},{}", {number(design.T), number(design.c)});
  if (extra.slot) {
    // The commas are written whether or not the design has a slot: in a run with slots, a design
    // without one gives ",,," and its three fields stay empty.
    appendFilled(row, ",{},{},", {number(design.W), number(design.H)});
    if (design.W) row += jsonNumber(design.record.D);
  }
  if (extra.summary)
    row += summaryCsv(design.simulation ? &*design.simulation : nullptr, extra.freeBox);
  return row + "\n";
}

std::string jsonObject(const ComputedDesign& design) {
  std::string object =
      filled("{\"name\":{},\"units\":\"{}\"", {jsonString(design.name), unitsName(design.units)});
  // The object stays open until the return. The comma comes first, as name and units already stand
  // before it, and the value goes in untouched, so it must be finished JSON.
  auto add = [&](const char* key, const std::string& value) {
    object += ",\"";
    object += key;
    object += "\":" + value;
  };
  for (const QuantityRow& q : kRecordQuantities) add(q.label, jsonNumber(design.record.*q.field));
  for (const auto& choices :
       {std::span<const Choice>(kEndCorrection), std::span<const Choice>(kTemperature),
        std::span<const Choice>(kSlot)}) {
    // A choice the design lacks has its key left out, where csvRow leaves the field empty.
    for (const Choice& choice : choices)
      if (const auto value = design.*choice.field) add(choice.key, jsonNumber(*value));
  }
  if (design.W) add("DEQ", jsonNumber(design.record.D));
  std::string warnings = "[";
  for (const std::string& warning : design.warnings) {
    // More than one byte means that a warning already follows the opening bracket.
    if (warnings.size() > 1) warnings += ",";
    warnings += jsonString(warning);
  }
  add("warnings", warnings + "]");
  // Goes in right after the last member, so summaryJson's text must bring its own leading comma.
  if (design.simulation) object += summaryJson(*design.simulation);
  return object + "}\n";
}

// One line of the builder's table: the quantity, its value and unit, what it is.
std::string tableLine(const std::string& label, const std::string& value, const std::string& unit,
                      const std::string& what) {
  std::string line = label;
  // The label column is 8 wide, or one blank wider than the label when that is more: "VB" is
  // followed by six blanks, a label of 8 letters makes the column 9.
  line.resize(std::max<std::size_t>(line.size() + 1, 8), ' ');
  std::string number = value + (unit.empty() ? "" : " " + unit);
  // Right-aligns value and unit in 12 columns: "45.2 L" has 6 characters and gets 6 blanks before
  // it. A longer text is kept whole and pushes the words after it to the right.
  line += std::string(number.size() < 12 ? 12 - number.size() : 0, ' ') + number;
  return filled("{}  {}\n", {line, what});
}

std::vector<TableRow> builderRows(const ComputedDesign& design) {
  const DesignRecord& r = design.record;
  const bool metric = design.units == UnitSystem::metric;
  const char* volume = metric ? "L" : "cu ft";
  const int volumeDecimals = metric ? 1 : 2;
  // Lengths for the saw: millimetres to 0.1 mm, or inches to 0.01 in.
  const double toSaw = metric ? 10.0 : 1.0;
  const char* saw = metric ? "mm" : "in";
  const int sawDecimals = metric ? 1 : 2;
  std::vector<TableRow> rows;
  rows.push_back({"VB", fixedText(r.VB, volumeDecimals), volume, "total box volume, inside"});
  rows.push_back({"V1", fixedText(r.V1, volumeDecimals), volume, "large chamber, with the driver"});
  rows.push_back(
      {"V2", fixedText(r.V2, volumeDecimals), volume, "small chamber, below the partition"});
  rows.push_back({"F1", fixedText(r.F1, 2), "Hz", "lower tuning frequency"});
  rows.push_back({"F2", fixedText(r.F2, 2), "Hz", "upper tuning frequency"});
  // A slot's three rows take the place of the round port's one, and D moves to the DEQ row.
  if (design.W) {
    rows.push_back({"W", fixedText(*design.W * toSaw, sawDecimals), saw, "slot width, each port"});
    rows.push_back({"H", fixedText(*design.H * toSaw, sawDecimals), saw, "slot height, each port"});
    rows.push_back(
        {"DEQ", fixedText(r.D * toSaw, sawDecimals), saw, "round port of the same area"});
  } else {
    rows.push_back({"D", fixedText(r.D * toSaw, sawDecimals), saw, "port diameter, each port"});
  }
  rows.push_back({"LVD", fixedText(r.LVD * toSaw, sawDecimals), saw, "port length, each port"});
  if (design.K) rows.push_back({"K", fixedText(*design.K, 3), "x D", "end correction"});
  if (design.T) {
    rows.push_back({"T", fixedText(*design.T, 1), "C", "air temperature"});
    rows.push_back({"c", fixedText(*design.c, 1), "m/s", "speed of sound"});
  }
  return rows;
}

// A const pointer at namespace scope would be local to this source; the extern declaration in
// formats.h is what lets other sources link to it.
const char* const kPortLines =
    "port 1: from V1 to the outside\n"
    "port 2: through the partition, from V1 to V2\n"
    "port 3: from V2 to the outside\n";

std::string builderTable(const ComputedDesign& design) {
  std::string table =
      filled("DOUBLE-CHAMBER REFLEX DESIGN{} ({})\n",
             {(design.name.empty() ? "" : ": " + design.name), unitsName(design.units)});
  for (const TableRow& row : builderRows(design))
    table += tableLine(row.label, row.value, row.unit, row.what);
  return table + kPortLines;
}

namespace {

// The design's plan after its results, as the format has it.
std::string withPlan(OutputFormat format, const ComputedDesign& design, std::string text) {
  if (!design.build) return text;
  if (format == OutputFormat::json) {
    text.resize(text.size() - 2);  // the closing brace and the line end
    // The first two pairs of braces take the text and the plan; the single brace after them closes
    // the object again.
    return filled("{}{}}\n", {text, buildPlanJson(*design.build)});
  }
  // JSON has already taken a build without a plan; the other formats add nothing for one.
  if (!design.build->plan) return text;
  // The text ends its own last line, so this LF makes a blank line before the plan.
  return filled("{}\n{}", {text, (format == OutputFormat::table ? buildPlanTable(*design.build)
                                                                : buildPlanText(*design.build))});
}

std::string formattedDesign(OutputFormat format, const ComputedDesign& design,
                            const CsvColumns& extra);

}  // namespace

std::string formatted(OutputFormat format, const ComputedDesign& design, const CsvColumns& extra) {
  if (isResponseFile(format)) return responseFile(format, design);
  // The cut list's rows replace the design's row, so this returns before withPlan could add the
  // plan to them.
  if (format == OutputFormat::csv && extra.build)
    return design.build ? buildPlanCsv(design.number, design.name, *design.build) : "";
  std::string text = formattedDesign(format, design, extra);
  if (design.build) return withPlan(format, design, std::move(text));
  return text;
}

namespace {

std::string formattedDesign(OutputFormat format, const ComputedDesign& design,
                            const CsvColumns& extra) {
  switch (format) {
    case OutputFormat::text: {
      std::string text = resultsText(design);
      if (!design.simulation) return text;
      text += summaryText(*design.simulation);
      if (extra.response) {
        text += '\n';
        appendResponseText(text, *design.simulation);
      }
      return text;
    }
    case OutputFormat::csv: {
      if (!extra.response) return csvRow(design, extra);
      // Stays empty for a design without a simulation, which then adds no rows to the output.
      std::string rows;
      if (design.simulation) appendResponseCsv(rows, design.number, *design.simulation);
      return rows;
    }
    case OutputFormat::json: {
      std::string object = jsonObject(design);
      if (!extra.response || !design.simulation) return object;
      object.resize(object.size() - 2);  // the closing brace and the line end
      appendResponseJson(object, *design.simulation);
      object += "}\n";
      return object;
    }
    case OutputFormat::table: {
      std::string table = builderTable(design);
      if (!design.simulation) return table;
      // The response's rows as the text has them: they are already rounded.
      table += summaryTable(*design.simulation);
      if (extra.response) {
        table += '\n';
        appendResponseText(table, *design.simulation);
      }
      return table;
    }
    // formatted() has returned before it gets here with these two. With each format named and no
    // default, a compiler can warn when a new one lacks its case.
    case OutputFormat::frd:
    case OutputFormat::zma: break;
  }
  return {};
}

}  // namespace

// Prints through the printer's own code into a port that keeps each byte. The bytes are copied
// while the PrinterOutput still exists, so printReport must have sent everything by the time it
// returns.
std::string reportBytes(const DesignRecord& design) {
  Paper port;
  PrinterOutput paper(port);
  printReport(paper, design);
  return port.bytes;
}

}  // namespace dualreflex
