// The driver's parameters as a builder writes them: a driver file
// ("name = value" lines) and each value with or without its unit.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/atomic_file.h"
#include "cli/driver_input.h"
#include "fuzz_support.h"

using namespace dualreflex;
using dualreflex::fuzz::check;
using dualreflex::fuzz::checkNoControls;

namespace {

// Plain decimals of at most 15 digits ("123.45", ".5"): m x 10^-k with m
// and the power exact, so the value is the correctly rounded one that
// strtod gives.
bool plainShortDecimal(std::string_view text) {
  int digits = 0, points = 0;
  for (const char c : text) {
    if (c == '.')
      ++points;
    else if (c >= '0' && c <= '9')
      ++digits;
    else
      return false;
  }
  return digits >= 1 && digits <= 15 && points <= 1;
}

// The file's bytes as a file of their own, in memory.
std::string fileOf(std::string_view bytes, int& descriptor) {
  descriptor = ::memfd_create("driver", 0);
  check(descriptor >= 0, "memfd_create");
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    check(n > 0, "write");
    done += static_cast<std::size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(descriptor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The number alone: a short plain decimal is read as strtod reads it, and
  // a sign only turns it.
  const std::string text(bytes.substr(0, 64));
  if (const auto value = readDecimalDouble(text)) {
    if (!text.empty() && std::strchr("-+ \t", text[0]) == nullptr) {
      const auto negative = readDecimalDouble("-" + text);
      check(negative && (*negative == -*value || (std::isnan(*negative) && std::isnan(*value))),
            "a minus sign turns the value", text);
    }
    if (plainShortDecimal(text))
      check(*value == std::strtod(text.c_str(), nullptr), "a short decimal is rounded correctly",
            text);
  } else {
    check(!plainShortDecimal(text), "a plain decimal is a number", text);
  }

  // Each parameter's value: a number in SI units, or a reason that names the
  // value and shows the text safely.
  for (int p = 0; p < kDriverParameterCount; ++p) {
    const auto value = readDriverValue(static_cast<DriverParameter>(p), text, "--value");
    if (!value) {
      check(!value.failure().message.empty(), "a value or a reason", text);
      checkNoControls(value.failure().message);
    }
  }

  // The whole input as a driver file.
  int descriptor = -1;
  const std::string path = fileOf(bytes, descriptor);
  DiskFileSystem files;
  const auto file = readDriverFile(files, path);
  ::close(descriptor);
  if (!file) {
    check(!file.failure().message.empty(), "a driver or a reason", path);
    checkNoControls(file.failure().message);
    return 0;
  }
  const DriverTexts& texts = file->texts;
  for (int p = 0; p < kDriverParameterCount; ++p) {
    if (!texts[p]) continue;
    const std::string& given = *texts[p];
    check(given.find('\n') == std::string::npos && given.find('#') == std::string::npos,
          "a parameter's text is one line without its comment", given);
    const auto value =
        readDriverValue(static_cast<DriverParameter>(p), given, kDriverParameters[p].name);
    if (!value) checkNoControls(value.failure().message);
  }
  return 0;
}
