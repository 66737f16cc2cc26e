/*
 * Computes the one design of the command line or the rows of a batch file, and writes their
 * results, report and error messages. Each design goes from typed texts through computeRequest to
 * a record, and from there to complete strings in memory, which are delivered only if nothing
 * failed on the way. Run errors and bad values are thrown up to produce, which turns them into a
 * message and an empty result; the callers turn that into the exit status. The results text and
 * the report bytes come from the dialogue's own drawing and printing code, run against devices
 * that only keep or ignore what they get.
 */
#include "cli/designs.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/cp437.h"
#include "base/extended.h"
#include "base/fields.h"
#include "base/number_text.h"
#include "base/run_error.h"
#include "calculator/error_positions.h"
#include "calculator/program.h"
#include "calculator/results.h"
#include "console/screen.h"
#include "console/tone_player.h"
#include "platform/cups_printer_port.h"
#include "printer/printer_output.h"

namespace dualreflex {

namespace {

// Both name arrays follow the order in which computeRequest indexes them: VB, F1, D. Another order
// would blame the wrong option or column.
constexpr const char* kOptionNames[3] = {"--vb", "--f1", "--d"};
constexpr const char* kColumnNames[3] = {"VB", "F1", "D"};
// nameCodes spells this number out in its message, so the two have to change together.
constexpr std::size_t kLongestName = 255;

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
    // Bytes are kept just as they come, with no translation of line ends or codes.
    bytes.push_back(static_cast<char>(byte));
    return 0;
  }
  std::string bytes;
};

// A text that is not a number as a whole throws BadValue, which quotes it; a number that does not
// fit a single raises the overflow error at `position`.
float readValue(const std::string& text, const std::string& what, std::uint16_t position) {
  const auto value = readWholeNumber(text);
  if (!value) throw BadValue{what, text};
  const auto stored = storeSingle(*value);
  if (!stored) raiseRunError(error::kOverflow, position);
  return *stored;
}

std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    // Without the cast, bytes from 0x80 up could compare as negative and be escaped as controls;
    // as it is, multi-byte UTF-8 characters pass through whole.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // Two characters, four hex digits and the ending null take 7 of the 8 bytes; the byte is at
      // most 0x7F here, so it never needs more digits.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Quotes are added only where a comma, quote or line break needs them, and inner quotes are
// doubled: 5" box becomes "5"" box", which readCsv would turn back.
std::string csvField(std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

const char* unitsName(UnitSystem units) {
  return units == UnitSystem::metric ? "metric" : "imperial";
}

// The quantities of the CSV and JSON forms, in their order.
struct Quantity {
  const char* name;
  float DesignRecord::*field;
};
// csvHeader writes these names out by hand in the same order; a change here without one there puts
// values under the wrong headings.
constexpr Quantity kQuantities[] = {
    {"VB", &DesignRecord::VB}, {"V1", &DesignRecord::V1}, {"V2", &DesignRecord::V2},
    {"F1", &DesignRecord::F1}, {"F2", &DesignRecord::F2}, {"D", &DesignRecord::D},
    {"A", &DesignRecord::A},   {"FV", &DesignRecord::FV}, {"LVD", &DesignRecord::LVD},
};

std::string formatted(const DesignRecord& design, UnitSystem units, OutputFormat format) {
  switch (format) {
    case OutputFormat::text: return resultsText(design);
    case OutputFormat::csv: return csvRow(design, units);
    case OutputFormat::json: return jsonObject(design, units);
  }
  return {};
}

// Writes everything or reports why not.
bool writeAll(std::FILE* to, std::string_view bytes) {
  // Callers here drop the result: a failed write also sets the stream's error flag, which
  // runDesigns checks at the end.
  return std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size();
}

// Nothing is put between the two parts, so `where` is either empty or brings its own colon and
// blank.
void message(std::FILE* err, const std::string& where, const std::string& what) {
  std::fprintf(err, "dualreflex: %s%s\n", where.c_str(), what.c_str());
}

std::string describe(const RunError& e) {
  std::string words(describeRunError(e.number));
  // A timeout while the printing library is not loaded gets words that name the real cause; the
  // error number stays the same.
  if (e.number == error::kDeviceTimeout && !CupsPrinterPort::libraryLoaded()) {
    words = std::string("no spooler: the printing library ") + CupsPrinterPort::kLibrary +
            " cannot be loaded";
  }
  return "error " + std::to_string(e.number) + ": " + words;
}

std::string describe(const BadValue& bad) {
  return "invalid value '" + bad.text + "' for " + bad.what + ": not a number";
}

// A batch file: RFC 4180 records, each with the line it starts on.
struct Record {
  int line;
  std::vector<std::string> fields;
  bool broken = false;  // an unclosed quote
};

std::vector<Record> readCsv(const std::string& text) {
  std::vector<Record> records;
  std::size_t i = 0;
  int line = 1;
  while (i < text.size()) {
    // The line is noted before the fields are read, because line breaks inside quotes move `line`
    // on; messages then point to where the record starts.
    Record record{line, {}};
    std::string field;
    bool quoted = false;
    bool atFieldStart = true;
    for (;;) {
      // The end of the text also ends the last record, so a file without a final line end loses
      // nothing. With a quote still open the record is kept and marked, for runBatch to report.
      if (i >= text.size()) {
        if (quoted) record.broken = true;
        record.fields.push_back(field);
        break;
      }
      const char c = text[i++];
      if (quoted) {
        if (c == '"') {
          // Two quotes in a row inside a quoted field stand for one. A single quote ends the
          // quoted part, and what follows up to the comma still joins the field: "a"b gives ab.
          if (i < text.size() && text[i] == '"') {
            field += '"';
            ++i;
          } else {
            quoted = false;
          }
        } else {
          if (c == '\n') ++line;
          field += c;
        }
        continue;
      }
      // A quote opens a quoted field only as its first character; later on it is plain text, so
      // 5"x stays as it is.
      if (c == '"' && atFieldStart) {
        quoted = true;
        atFieldStart = false;
      } else if (c == ',') {
        // The field after a comma exists even if nothing follows it: "a," gives two fields, the
        // second empty.
        record.fields.push_back(field);
        field.clear();
        atFieldStart = true;
      } else if (c == '\n' || (c == '\r' && i < text.size() && text[i] == '\n')) {
        // CR LF counts as one line end, while a CR on its own is ordinary text.
        if (c == '\r') ++i;
        ++line;
        record.fields.push_back(field);
        break;
      } else {
        field += c;
        atFieldStart = false;
      }
    }
    // An empty line reads as one empty field and is dropped, though its number still counts. A
    // lone open quote at the end looks the same but is broken, so it is kept and reported.
    const bool empty = record.fields.size() == 1 && record.fields[0].empty() && !record.broken;
    if (!empty) records.push_back(std::move(record));
  }
  return records;
}

bool readAll(std::FILE* from, std::string& text) {
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0) text.append(buffer, n);
  // fread returns 0 both at the end and on an error; only the error flag tells them apart.
  return !std::ferror(from);
}

// One design: its results in the chosen format, its report's bytes, and the
// report on paper when asked. A failure goes to `err` after `where`; empty
// then, and nothing of the design is kept.
struct Produced {
  std::string results;
  std::string report;
};
// The report to its file (or standard output), the results to standard
// output unless the report took it.
void deliver(const Produced& produced, std::FILE* out, std::FILE* report) {
  if (report != nullptr) writeAll(report, produced.report);
  // The streams are equal only for a report to "-". The CSV header and the empty line between text
  // designs are held back by the same test, and all of them have to agree or stray text lands in
  // the report.
  if (report != out) writeAll(out, produced.results);
}

std::optional<Produced> produce(const DesignRequest& request, const char* const names[3],
                                const Options& options, std::FILE* err, const std::string& where) {
  try {
    const DesignRecord design = computeRequest(request, names);
    // Printing comes after the calculation, so a design that fails there never reaches the
    // printer, and before the results are formed, so a run error from printing leaves the design
    // without results too.
    if (options.print) {
      CupsPrinterPort port(options.printer);
      PrinterOutput paper(port);
      printReport(paper, design);
    }
    Produced produced;
    produced.results = formatted(design, request.units, options.format);
    if (options.report) produced.report = reportBytes(design);
    return produced;
  } catch (const RunError& e) {
    message(err, where, describe(e));
  } catch (const BadValue& bad) {
    message(err, where, describe(bad));
  }
  return std::nullopt;
}

}  // namespace

// `names` labels VB, F1 and D for BadValue. Because calculating and reading alternate, a run error
// from the chambers is raised before F1 is even looked at.
DesignRecord computeRequest(const DesignRequest& request, const char* const names[3]) {
  DesignRecord design;
  design.systemName = request.name;
  // Each step as soon as its inputs are read, as in the dialogue.
  design.VB = readValue(request.VB, names[0], position::kTotalVolume);
  computeChambers(design);
  design.F1 = readValue(request.F1, names[1], position::kLowerFrequency);
  computeUpperFrequency(design);
  design.D = readValue(request.D, names[2], position::kPortDiameter);
  computePort(design);
  computeVentLength(design, request.units);
  return design;
}

std::string resultsText(const DesignRecord& design) {
  // These live for the whole run, and each is built on the ones above it, so their order matters.
  // Every call shares one grid and relies on showResults to draw the new design over the last.
  static Offscreen display;
  static Silent speaker;
  static TonePlayer tones(speaker);
  static Screen screen(display, tones);
  showResults(screen, design);
  // The results end two lines above the print question's line.
  int last = screen.cursor().line - 1;
  const CellGrid& grid = screen.grid();
  auto blankLine = [&](int line) {
    // Screen lines count from 1 and the grid from 0. Codes 0 and 32 both show as nothing, so both
    // count as blank.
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
      // Printable ASCII is the same in UTF-8 and is copied; other codes, 127 included, go out as
      // the UTF-8 of their glyph.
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
  // A value without number text becomes null, which JSON accepts in a number's place; csvRow uses
  // this function too and then writes the word null in the column.
  if (!text) return "null";
  // The last character is cut without a look, so this depends on formatNumber ending its text with
  // exactly one blank.
  std::string number = text->substr(0, text->size() - 1);  // the trailing blank
  if (number[0] == ' ') number.erase(0, 1);
  // JSON wants a digit before the point, and after any sign: " .5 " becomes 0.5, and "-.5 " gets
  // its 0 at index 1 to become -0.5.
  const std::size_t digits = number[0] == '-' ? 1 : 0;
  if (number[digits] == '.') number.insert(digits, "0");
  return number;
}

std::string csvHeader() { return "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD\n"; }

std::string csvRow(const DesignRecord& design, UnitSystem units) {
  std::string row = csvField(utf8OfCodes(design.systemName)) + "," + unitsName(units);
  for (const Quantity& q : kQuantities) row += "," + jsonNumber(design.*q.field);
  return row + "\n";
}

// Each design is an object of its own, so a batch gives one object per line and not a JSON array.
std::string jsonObject(const DesignRecord& design, UnitSystem units) {
  std::string object = "{\"name\":" + jsonString(utf8OfCodes(design.systemName)) + ",\"units\":\"" +
                       unitsName(units) + "\"";
  for (const Quantity& q : kQuantities) {
    object += ",\"";
    object += q.name;
    object += "\":" + jsonNumber(design.*q.field);
  }
  return object + "}\n";
}

std::string reportBytes(const DesignRecord& design) {
  Paper port;
  PrinterOutput paper(port);
  // The same routine feeds the real printer in produce, so a change to the report shows in both
  // places.
  printReport(paper, design);
  return port.bytes;
}

namespace {

// The codes of a name, or why it cannot be one.
std::optional<Text> nameCodes(std::string_view utf8, std::string& problem) {
  std::string offending;
  const auto name = codesOfUtf8(utf8, &offending);
  // `problem` is written only on failure; runBatch depends on that, since it takes any words in it
  // as a bad row.
  if (!name) {
    problem = "the name holds '" + offending + "', which has no code page 437 glyph";
  } else if (name->size() > kLongestName) {
    problem = "the name is longer than 255 characters";
  } else {
    return name;
  }
  return std::nullopt;
}

// The one design of --vb, --f1 and --d: status 0, 1 or 2.
int runSingle(const Options& options, std::FILE* out, std::FILE* report, std::FILE* err) {
  std::string problem;
  const auto name = nameCodes(options.name, problem);
  if (!name) {
    message(err, "", problem);
    std::fputs("Try 'dualreflex --help'.\n", err);
    return 2;
  }
  // The three options are dereferenced without a test, so they must be set whenever there is no
  // --batch.
  DesignRequest request{*name, options.imperial ? UnitSystem::imperial : UnitSystem::metric,
                        *options.VB, *options.F1, *options.D};
  // Garbage on the command line is a usage error: read as 0 it would give
  // a plainly wrong design without a word.
  const std::string* values[] = {&request.VB, &request.F1, &request.D};
  // This is the reader that readValue uses, so produce no longer meets a BadValue after the loop.
  // A number that is too large passes here and ends with status 1, not 2.
  for (int i = 0; i < 3; ++i) {
    if (!readWholeNumber(*values[i])) {
      message(err, "", describe(BadValue{kOptionNames[i], *values[i]}));
      std::fputs("Try 'dualreflex --help'.\n", err);
      return 2;
    }
  }
  const auto produced = produce(request, kOptionNames, options, err, "");
  if (!produced) return 1;
  // The header waits until the design has succeeded, so a failed single run leaves the output
  // empty.
  if (options.format == OutputFormat::csv && report != out) writeAll(out, csvHeader());
  deliver(*produced, out, report);
  return 0;
}

// The rows of --batch: status 0, or 1 when a row or the file failed.
int runBatch(const Options& options, std::FILE* in, std::FILE* out, std::FILE* report,
             std::FILE* err) {
  const bool fromInput = *options.batch == "-";
  // Owns only a file opened here; `in` belongs to the caller and stays open.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, std::fclose);
  std::FILE* from = in;
  if (!fromInput) {
    file.reset(std::fopen(options.batch->c_str(), "rb"));
    if (!file) {
      message(err, "", "cannot read '" + *options.batch + "': " + std::strerror(errno));
      return 1;
    }
    from = file.get();
  }
  std::string text;
  // The whole input is read before any row is computed, so a read error gives no partial output.
  if (!readAll(from, text)) {
    message(err, "", "cannot read '" + *options.batch + "': " + std::strerror(errno));
    return 1;
  }
  const std::string source = fromInput ? "standard input" : *options.batch;
  const std::vector<Record> records = readCsv(text);
  // The test for no records has to come first, as there is then no records[0]. Names, order and
  // letter case must match exactly.
  if (records.empty() ||
      records[0].fields != std::vector<std::string>{"name", "units", "VB", "F1", "D"}) {
    message(err, source + ":1: ", "the first line must be the header name,units,VB,F1,D");
    return 1;
  }
  // Unlike in a single run, the header goes out before any row is computed and stays even if every
  // row fails.
  if (options.format == OutputFormat::csv && report != out) writeAll(out, csvHeader());
  bool failed = false;
  bool first = true;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const Record& record = records[r];
    const std::string where = source + ":" + std::to_string(record.line) + ": ";
    std::string problem;
    std::optional<Text> name;
    // The shape is tested before the content: fields 0 and 1 may be read only once the count is
    // known to be 5.
    if (record.broken) {
      problem = "a quoted field is not closed";
    } else if (record.fields.size() != 5) {
      problem =
          "expected 5 fields (name,units,VB,F1,D), found " + std::to_string(record.fields.size());
    } else if (name = nameCodes(record.fields[0], problem); !name) {
      // the problem is said
    } else if (record.fields[1] != "metric" && record.fields[1] != "imperial") {
      problem = "invalid units '" + record.fields[1] + "': metric or imperial";
    }
    // A bad row is reported and skipped, so one run tells of all of them; only the exit status
    // remembers the failure.
    if (!problem.empty()) {
      message(err, where, problem);
      failed = true;
      continue;
    }
    const DesignRequest request{
        *name, record.fields[1] == "metric" ? UnitSystem::metric : UnitSystem::imperial,
        record.fields[2], record.fields[3], record.fields[4]};
    const auto produced = produce(request, kColumnNames, options, err, where);
    if (!produced) {
      failed = true;
      continue;
    }
    // Text designs are separated by an empty line.
    if (options.format == OutputFormat::text && report != out && !first) writeAll(out, "\n");
    deliver(*produced, out, report);
    // Cleared only after a delivery, so failed rows add no empty line before the first design or
    // between later ones.
    first = false;
  }
  return failed ? 1 : 0;
}

}  // namespace

int runDesigns(const Options& options, std::FILE* in, std::FILE* out, std::FILE* err) {
  std::FILE* report = nullptr;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> reportFile(nullptr, std::fclose);
  if (options.report) {
    if (*options.report == "-") {
      report = out;
    } else {
      // Opened before any design is computed, so a path that cannot be written stops the run
      // before anything is printed. It stays open throughout, and the reports of a batch follow
      // one another in it.
      reportFile.reset(std::fopen(options.report->c_str(), "wb"));
      if (!reportFile) {
        message(err, "",
                "cannot write the report to '" + *options.report + "': " + std::strerror(errno));
        return 1;
      }
      report = reportFile.get();
    }
  }
  const int status = options.batch ? runBatch(options, in, out, report, err)
                                   : runSingle(options, out, report, err);
  // Buffered output may fail only when it is flushed, and the flags recall earlier failed writes,
  // so a full disk shows up here. Status 1 then replaces whatever the run returned.
  if (std::fflush(out) != 0 || std::ferror(out) ||
      (reportFile && (std::fflush(reportFile.get()) != 0 || std::ferror(reportFile.get())))) {
    message(err, "", std::string("write error: ") + std::strerror(errno));
    return 1;
  }
  return status;
}

}  // namespace dualreflex
