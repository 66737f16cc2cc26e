// The batch reader and the runner's handling of its rows, through the
// program's own entry: a whole CSV on standard input (--batch -), results in
// every format. The first byte picks the options, the rest is the file; one
// choice simulates each design with a driver (the run's, or the row's driver
// columns over it) and writes its response as JSON.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/batch_reader.h"
#include "cli/memory_files.h"
#include "cli/options.h"
#include "cli/runner.h"
#include "fuzz_support.h"

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

// Blanks and tabs at either end dropped. The CSV writer leaves a name with
// blanks at either end unquoted, so the reader drops them: until it quotes
// them, names are compared without.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<BatchRecord> readAll(std::string_view bytes) {
  fuzz::InputStream in(bytes);
  BatchReader reader(in.get());
  std::vector<BatchRecord> records;
  for (;;) {
    auto next = reader.next();
    check(next.ok(), "reading a stream in memory does not fail");
    if (!*next) break;
    records.push_back(std::move(**next));
  }
  return records;
}

std::size_t occurrences(std::string_view text, std::string_view of) {
  std::size_t n = 0;
  for (auto at = text.find(of); at != std::string_view::npos; at = text.find(of, at + of.size()))
    ++n;
  return n;
}

// Every message is a line of its own after the program's name.
void checkMessages(const std::string& err) {
  if (err.empty()) return;
  check(err.rfind("dualreflex: ", 0) == 0, "a message begins with the program's name", err);
  check(err.back() == '\n', "a message ends its line", err);
  fuzz::checkNoControls(err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view csv(reinterpret_cast<const char*>(data + 1), size - 1);

  Options options;
  options.designMode = true;
  options.batch = "-";
  static constexpr OutputFormat kFormats[] = {OutputFormat::text, OutputFormat::csv,
                                              OutputFormat::json, OutputFormat::json};
  options.format = kFormats[choice & 3];
  const bool simulated = (choice & 3) == 3;
  if (simulated) {
    using P = DriverParameter;
    const std::pair<P, const char*> kWoofer[] = {
        {P::Fs, "38"},  {P::Qts, "0.38"}, {P::Qes, "0.45"}, {P::Vas, "95L"},
        {P::Re, "5.6"}, {P::Sd, "214"},   {P::Xmax, "6"}};
    for (const auto& [parameter, value] : kWoofer)
      options.driver[static_cast<int>(parameter)] = value;
    options.response = true;
    options.freq = "20:200";  // a short grid: 11 frequencies
    options.perOctave = "3";
  }
  if (choice & 4) options.report = "-";
  options.print = (choice & 8) != 0;
  static const char* const kEndCorrections[] = {nullptr, "free", "1.5", "mixed"};
  if (const char* K = kEndCorrections[(choice >> 4) & 3]) options.endCorrection = K;
  if (choice & 64) options.temperature = "20";
  if (choice & 128) options.temperature = (choice & 64) ? "-300" : "x";  // usage errors

  fuzz::InputStream in(csv);
  fuzz::OutputStream out, err;
  fuzz::PaperPort printer;
  MemoryFileSystem files;
  const int status =
      runDesigns(options, Outlets{in.get(), out.get(), err.get(), files, printer, {}});
  const std::string results = out.text(), messages = err.text();

  checkMessages(messages);
  if (choice & 128) {
    check(status == 2 && results.empty(), "a bad --temperature is a usage error", messages);
    return 0;
  }
  check(status == 0 || status == 1, "a batch ends with status 0 or 1", messages);

  // What the designs were asked by: the rows after the header.
  const std::vector<BatchRecord> input = readAll(csv);
  const std::size_t rows = input.empty() ? 0 : input.size() - 1;
  if (input.empty()) check(status == 1, "a batch without a header fails");

  // Each design is one of each: a report, a CSV row, a JSON line, a text
  // block; counted by what no name can write (no name holds a line end).
  std::size_t designs = 0;
  if (options.report) {
    designs = occurrences(results, "DOUBLE-CHAMBER REFLEX DESIGN\r\n\r\n");
  } else if (options.format == OutputFormat::text) {
    designs = occurrences(results, "DOUBLE-CHAMBER REFLEX DESIGN\n\n\n\n");
  } else if (options.format == OutputFormat::json) {
    std::size_t start = 0;
    while (start < results.size()) {
      const std::size_t end = results.find('\n', start);
      check(end != std::string::npos, "every JSON object ends its line", results);
      const std::string_view line(results.data() + start, end - start);
      check(line.size() >= 2 && line.front() == '{' && line.back() == '}',
            "a JSON line is one object", line);
      for (const char c : line)
        check(static_cast<unsigned char>(c) >= 0x20, "no control byte in a JSON line", line);
      // After the summary's key there are only keys and numbers (or null).
      const auto summary = line.find("\"summary\":{");
      check(!simulated || summary != std::string_view::npos,
            "with the run's driver every design is simulated", line);
      if (summary != std::string_view::npos) {
        std::string rest(line.substr(summary));
        for (char& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        check(rest.find("inf") == std::string::npos && rest.find("nan") == std::string::npos,
              "a simulated design's numbers are finite", line);
        check(!simulated || rest.find(",\"response\":[{") != std::string::npos,
              "a simulated design has its response", line);
      }
      ++designs;
      start = end + 1;
    }
  } else {
    // The program's CSV reads back: the header, then rows of as many fields.
    const std::vector<BatchRecord> output = readAll(results);
    if (!results.empty() || status == 0) {
      check(!output.empty() && output[0].fields.size() >= 3 && output[0].fields[0] == "name" &&
                output[0].fields[1] == "units",
            "the CSV output begins with its header", results);
    }
    for (const BatchRecord& record : output) {
      check(!record.broken && !record.overlong, "the CSV output's fields read back", results);
      check(record.fieldCount == output[0].fieldCount, "every CSV row has the header's fields",
            results);
    }
    designs = output.empty() ? 0 : output.size() - 1;
    // The names come out in the order of their rows.
    std::size_t nameColumn = SIZE_MAX;
    if (!input.empty())
      for (std::size_t i = 0; i < input[0].fields.size(); ++i)
        if (strcasecmp(input[0].fields[i].c_str(), "name") == 0 && nameColumn == SIZE_MAX)
          nameColumn = i;
    std::size_t row = 1;
    for (std::size_t d = 1; d < output.size(); ++d) {
      const std::string_view name = trimmed(output[d].fields[0]);
      while (row < input.size() && (nameColumn >= input[row].fields.size() ||
                                    trimmed(input[row].fields[nameColumn]) != name))
        ++row;
      check(row < input.size(), "each CSV row's name is the name of a row, in order", results);
      ++row;
    }
  }
  check(designs <= rows, "no more designs than rows");
  if (status == 0) check(designs == rows, "status 0: every row a design", messages);
  if (options.print)
    check(printer.jobs == static_cast<int>(designs), "one report printed for each design");
  return 0;
}
