#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/file_system.h"
#include "cli/options.h"
#include "printer/printer_port.h"

namespace dualreflex {

/// What the designs are read from, written to and printed on; main.cpp
/// wires them.
struct Outlets {
  std::FILE* in;         // for --batch -
  std::FILE* out;        // the results
  std::FILE* err;        // the messages
  FileSystem& files;     // -o, --report, --plot=FILE, --batch FILE, --driver FILE
  PrinterPort& printer;  // for --print
  /// Words for run-time error `number` when the printer knows more than the
  /// number says (its library missing, say); empty for the usual words.
  std::function<std::string(std::uint16_t number)> printerWords;
};

/// Runs the designs that `options` ask for (one, or a batch); returns the
/// exit status: 0, 1 when a design, the printer or a file failed, 2 on a
/// usage error.
int runDesigns(const Options& options, const Outlets& outlets);

}  // namespace dualreflex
