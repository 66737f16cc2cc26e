// The web page's command line (web_command.cpp) as the builder's panel calls
// it: the input split at NUL bytes is the argument vector after the
// program's name, packed as the page packs it. Its files are memory; the
// designs run when they are few.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "design_count.h"
#include "fuzz_support.h"

extern "C" int dualreflex_command(const char* packed, int count);
extern "C" int dualreflex_take_file(const char* path);
extern "C" const char* dualreflex_kept(int which);
extern "C" int dualreflex_kept_size(int which);

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

std::string kept(int which) {
  return std::string(dualreflex_kept(which), dualreflex_kept_size(which));
}

// A file that the run named, which it wrote when it succeeded.
bool isFile(const std::optional<std::string>& name) {
  return name && !name->empty() && *name != "-";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  if (size > 0) {
    for (std::size_t start = 0; start <= input.size();) {
      const std::size_t end = std::min(input.find('\0', start), input.size());
      arguments.emplace_back(input.substr(start, end - start));
      start = end + 1;
    }
  }
  // The designs are parsed first only to leave out the many.
  std::vector<std::unique_ptr<char[]>> buffers;
  std::vector<char*> argv;
  for (const std::string& a : std::vector<std::string>{"dualreflex"}) {
    buffers.push_back(std::make_unique<char[]>(a.size() + 1));
    std::memcpy(buffers.back().get(), a.c_str(), a.size() + 1);
    argv.push_back(buffers.back().get());
  }
  for (const std::string& a : arguments) {
    buffers.push_back(std::make_unique<char[]>(a.size() + 1));
    std::memcpy(buffers.back().get(), a.c_str(), a.size() + 1);
    argv.push_back(buffers.back().get());
  }
  argv.push_back(nullptr);
  const ParsedCommandLine parsed = parseCommandLine(static_cast<int>(argv.size() - 1), argv.data());
  if (parsed.options && parsed.options->designMode && fuzz::designsOf(*parsed.options) > 64)
    return 0;
  // The free box's search takes a second and more: parsed, not run.
  if (parsed.options && parsed.options->align == "free") return 0;

  std::string packed;
  for (const std::string& a : arguments) packed += a + '\0';
  const int status = dualreflex_command(packed.data(), static_cast<int>(arguments.size()));
  const std::string out = kept(0), err = kept(1);
  check(status >= 0 && status <= 2, "the page's command ends with status 0, 1 or 2", err);
  if (!err.empty()) {
    check(err.rfind("dualreflex: ", 0) == 0 && err.back() == '\n',
          "messages are lines after the program's name", err);
  }
  fuzz::checkNoControls(err);
  if (!parsed.options) {
    check(status == parsed.exitStatus && out == parsed.out && err == parsed.err,
          "the page's command says what the parser says", err);
    return 0;
  }
  if (!parsed.options->designMode) {
    check(status == 2, "the page's command without a design is a usage error", err);
    return 0;
  }
  if (status != 0) return 0;
  const Options& o = *parsed.options;
  for (const auto& name : {o.output, o.report}) {
    if (isFile(name)) {
      check(dualreflex_take_file(name->c_str()) >= 0, "a file the run named is there", *name);
    }
  }
  return 0;
}
