#include "cli/formats.h"

#include <cstdio>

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
  void show(const CellGrid&, const LineSet&) override {}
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
  static Silent speaker;
  static TonePlayer tones(speaker);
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
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csvHeader() { return "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD\n"; }

std::string csvRow(const DesignRecord& design, UnitSystem units, std::string_view name) {
  std::string row = csvField(name) + "," + unitsName(units);
  for (const Quantity& q : kQuantities) row += "," + jsonNumber(design.*q.field);
  return row + "\n";
}

std::string jsonObject(const DesignRecord& design, UnitSystem units, std::string_view name) {
  std::string object = "{\"name\":" + jsonString(name) + ",\"units\":\"" + unitsName(units) + "\"";
  for (const Quantity& q : kQuantities) {
    object += ",\"";
    object += q.name;
    object += "\":" + jsonNumber(design.*q.field);
  }
  return object + "}\n";
}

std::string formatted(OutputFormat format, const DesignRecord& design, UnitSystem units,
                      std::string_view name) {
  switch (format) {
    case OutputFormat::text: return resultsText(design);
    case OutputFormat::csv: return csvRow(design, units, name);
    case OutputFormat::json: return jsonObject(design, units, name);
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
