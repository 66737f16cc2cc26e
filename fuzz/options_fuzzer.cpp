// The option parser: the input split at NUL bytes is the argument vector
// after the program's name. Each vector is parsed twice, the same each time
// (getopt starts afresh even after a parse that stopped half-way), and the
// designs that it asks for are run when they write no file and are few.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/frd_zma.h"
#include "cli/memory_files.h"
#include "cli/options.h"
#include "cli/runner.h"
#include "design_count.h"
#include "fuzz_support.h"

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

// The arguments as getopt may permute them: each in a buffer of its own.
class ArgumentVector {
 public:
  explicit ArgumentVector(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments) {
      buffers_.push_back(std::make_unique<char[]>(a.size() + 1));
      std::memcpy(buffers_.back().get(), a.c_str(), a.size() + 1);
      pointers_.push_back(buffers_.back().get());
    }
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(pointers_.size() - 1); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::unique_ptr<char[]>> buffers_;
  std::vector<char*> pointers_;
};

std::string shown(const std::optional<std::string>& value) { return value ? "=" + *value : "-"; }

// Everything that a parse gave, as one text.
std::string described(const ParsedCommandLine& parsed) {
  std::string text = std::to_string(parsed.exitStatus) + "|" + parsed.out + "|" + parsed.err + "|";
  if (const auto& o = parsed.options) {
    text +=
        std::to_string(o->designMode) + shown(o->VB) + shown(o->F1) + shown(o->D) +
        std::to_string(o->imperial) + "=" + o->name + std::to_string(static_cast<int>(o->format)) +
        shown(o->report) + std::to_string(o->print) + shown(o->batch) + "=" + o->printer +
        shown(o->endCorrection) + shown(o->temperature) + shown(o->slot) + shown(o->output) +
        shown(o->plot) + shown(o->align) + shown(o->ripple) + shown(o->upTo) + shown(o->maxPort);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments{"dualreflex"};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    arguments.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  if (size == 0) arguments.pop_back();

  // The first vector stays as it was while the second is parsed: a parser
  // that still held a place in it would go on from there.
  ArgumentVector vector(arguments), again(arguments);
  const ParsedCommandLine parsed = parseCommandLine(vector.argc(), vector.argv());
  const std::string first = described(parsed);
  check(described(parseCommandLine(again.argc(), again.argv())) == first,
        "the same arguments parse the same", first);

  if (parsed.options) {
    check(parsed.exitStatus == 0 && parsed.out.empty() && parsed.err.empty(),
          "options to run say nothing", first);
  } else if (parsed.exitStatus == 0) {
    check(!parsed.out.empty() && parsed.err.empty(), "help or version on standard output", first);
  } else {
    check(parsed.exitStatus == 2 && parsed.out.empty(), "a usage error has status 2", first);
    constexpr std::string_view kHint = "\nTry 'dualreflex --help'.\n";
    const std::string_view err = parsed.err;
    check(err.rfind("dualreflex: ", 0) == 0 && err.size() > kHint.size() + 12 &&
              err.substr(err.size() - kHint.size()) == kHint,
          "a usage error is the message and the hint", err);
    fuzz::checkNoControls(err);
  }
  if (!parsed.options || !parsed.options->designMode) return 0;
  const Options& o = *parsed.options;
  check(o.align || o.batch || (o.VB && o.F1 && (o.D || o.slot)), "a design has its values", first);

  // The designs, unless they are many; their files are memory. The search
  // for the design's box runs (a tenth of a second), the free one's (a
  // second and more) does not.
  if (o.align && *o.align == "free") return 0;
  if (!o.align && fuzz::designsOf(o) > 64) return 0;
  static const char kRows[] = "name,units,VB,F1,D\nA,metric,60,40,5\n";
  fuzz::InputStream in(kRows);
  fuzz::OutputStream out, err;
  fuzz::PaperPort printer;
  MemoryFileSystem files;
  const int status = runDesigns(o, Outlets{in.get(), out.get(), err.get(), files, printer, {}});
  const std::string messages = err.text();
  check(status >= 0 && status <= 2, "a run ends with status 0, 1 or 2", messages);
  if (!messages.empty())
    check(messages.rfind("dualreflex: ", 0) == 0 && messages.back() == '\n',
          "messages are lines after the program's name", messages);
  fuzz::checkNoControls(messages);
  if (status == 0) {
    // On standard output, or to a file that the run put in place.
    bool wrote = !out.text().empty();
    for (const auto* path : {&o.output, &o.report, &o.plot, &o.build.drawing}) {
      if (!*path || (*path)->empty() || **path == "-") continue;
      const auto bytes = files.take(**path);
      wrote = wrote || (bytes && !bytes->empty());
    }
    // FRD or ZMA files in -o DIR/, one a design.
    wrote = wrote || (writesFilePerDesign(o) && files.holdsFiles());
    check(wrote, "a design that ran wrote something", messages);
  }
  return 0;
}
