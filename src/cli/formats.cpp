#include "cli/formats.h"

#include <cstdio>
#include <memory>
#include <span>

#include "base/cp437.h"
#include "base/number_text.h"
#include "calculator/results.h"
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

// A name with a bell in it beeps nowhere.
class Silent : public Speaker {
 public:
  void sound(const Tone&) override {}
};

// The printer that keeps the report's bytes.
class Paper : public PrinterPort {
 public:
  std::uint8_t sendByte(std::uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    return 0;
  }
  std::string bytes;
};

const char* unitsName(UnitSystem units) {
  return units == UnitSystem::metric ? "metric" : "imperial";
}

// The quantities of the CSV and JSON forms, in their order.
struct Quantity {
  const char* name;
  float DesignRecord::*field;
};
constexpr Quantity kQuantities[] = {
    {"VB", &DesignRecord::VB}, {"V1", &DesignRecord::V1}, {"V2", &DesignRecord::V2},
    {"F1", &DesignRecord::F1}, {"F2", &DesignRecord::F2}, {"D", &DesignRecord::D},
    {"A", &DesignRecord::A},   {"FV", &DesignRecord::FV}, {"LVD", &DesignRecord::LVD},
};

}  // namespace

std::string resultsText(const DesignRecord& design) {
  static Offscreen display;
  static TonePlayer tones(std::make_shared<Silent>());
  static Screen screen(display, tones);
  showResults(screen, design);
  // The results end two lines above the print question's line.
  int last = screen.cursor().line - 1;
  const CellGrid& grid = screen.grid();
  auto blankLine = [&](int line) {
    for (const Cell& cell : grid[line - 1])
      if (cell.code != ' ' && cell.code != 0) return false;
    return true;
  };  // lines 1 to `last` are few: the heading, the name and the values
  while (last > 1 && blankLine(last)) --last;
  std::string text;
  text.reserve(last * 40);
  for (int line = 1; line <= last; ++line) {
    const auto& row = grid[line - 1];
    int end = kScreenColumns;
    while (end > 0 && (row[end - 1].code == ' ' || row[end - 1].code == 0)) --end;
    for (int column = 0; column < end; ++column) {
      const std::uint8_t code = row[column].code;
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

std::string jsonNumber(float value) {
  const auto text = formatNumber(value);
  if (!text) return "null";
  std::string number = text->substr(0, text->size() - 1);  // the trailing blank
  if (number[0] == ' ') number.erase(0, 1);
  const std::size_t digits = number[0] == '-' ? 1 : 0;
  if (number[digits] == '.') number.insert(digits, "0");
  return number;
}

std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string csvField(std::string_view text) {
  // Blanks at either end are dropped from a field that is not quoted.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const bool blankEnd = !text.empty() && (blank(text.front()) || blank(text.back()));
  if (!blankEnd && text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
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
  line += text ? *text : std::string(" ? ");
  line += suffix;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

// The choices beyond the dialogue's rule, in the order of the CSV columns.
struct Choice {
  const char* key;
  std::optional<float> ComputedDesign::*field;
};
constexpr Choice kEndCorrection[] = {{"K", &ComputedDesign::K}};
constexpr Choice kTemperature[] = {{"T", &ComputedDesign::T}, {"c", &ComputedDesign::c}};
constexpr Choice kSlot[] = {{"W", &ComputedDesign::W}, {"H", &ComputedDesign::H}};

std::string number(std::optional<float> value) { return value ? jsonNumber(*value) : ""; }

}  // namespace

std::string resultsText(const ComputedDesign& design) {
  std::string text = resultsText(design.record);
  if (design.K) text += valueLine("END CORRECTION = ", *design.K, "X D");
  if (design.T) {
    text += valueLine("TEMPERATURE = ", *design.T, " C");
    text += valueLine("SPEED OF SOUND = ", *design.c, " M/S");
  }
  if (design.W) {
    text += valueLine("SLOT W = ", *design.W);
    text += valueLine("SLOT H = ", *design.H);
    text += valueLine("DEQ = ", design.record.D, "(D OF THE SAME AREA)");
  }
  return text;
}

std::string csvHeader(const CsvColumns& extra) {
  std::string header = "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD";
  if (extra.K) header += ",K";
  if (extra.T) header += ",T,c";
  if (extra.slot) header += ",W,H,DEQ";
  return header + "\n";
}

std::string csvRow(const ComputedDesign& design, const CsvColumns& extra) {
  std::string row = csvField(design.name) + "," + unitsName(design.units);
  for (const Quantity& q : kQuantities) row += "," + jsonNumber(design.record.*q.field);
  if (extra.K) row += "," + number(design.K);
  if (extra.T) row += "," + number(design.T) + "," + number(design.c);
  if (extra.slot) {
    row += "," + number(design.W) + "," + number(design.H) + ",";
    if (design.W) row += jsonNumber(design.record.D);
  }
  return row + "\n";
}

std::string jsonObject(const ComputedDesign& design) {
  std::string object =
      "{\"name\":" + jsonString(design.name) + ",\"units\":\"" + unitsName(design.units) + "\"";
  auto add = [&](const char* key, const std::string& value) {
    object += ",\"";
    object += key;
    object += "\":" + value;
  };
  for (const Quantity& q : kQuantities) add(q.name, jsonNumber(design.record.*q.field));
  for (const auto& choices : {std::span<const Choice>(kEndCorrection),
                              std::span<const Choice>(kTemperature), std::span<const Choice>(kSlot)}) {
    for (const Choice& choice : choices)
      if (const auto value = design.*choice.field) add(choice.key, jsonNumber(*value));
  }
  if (design.W) add("DEQ", jsonNumber(design.record.D));
  std::string warnings = "[";
  for (const std::string& warning : design.warnings) {
    if (warnings.size() > 1) warnings += ",";
    warnings += jsonString(warning);
  }
  add("warnings", warnings + "]");
  return object + "}\n";
}

std::string formatted(OutputFormat format, const ComputedDesign& design, const CsvColumns& extra) {
  switch (format) {
    case OutputFormat::text: return resultsText(design);
    case OutputFormat::csv: return csvRow(design, extra);
    case OutputFormat::json: return jsonObject(design);
  }
  return {};
}

std::string reportBytes(const DesignRecord& design) {
  Paper port;
  PrinterOutput paper(port);
  printReport(paper, design);
  return port.bytes;
}

}  // namespace dualreflex
