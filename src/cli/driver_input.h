#pragma once
// The driver's Thiele-Small parameters as a builder types them: options
// (--fs 38), lines of a driver file (fs = 38), or batch columns (fs), each
// in datasheet units whatever the design's unit system, a value perhaps
// carrying its unit ("95L", "3.35ft3", "51in2", "0.3in", "0.9mH").
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/driver_parameters.h"
#include "cli/failure.h"
#include "cli/file_system.h"

namespace dualreflex {

/// A decimal number as typed (blanks around it taken), as a double made the
/// same way on every machine: correctly rounded where its digits and power
/// of ten are exact (every datasheet value: up to 15 digits, 10^-22 to
/// 10^22); empty when it is no decimal number as a whole. Only digits, a
/// point, a sign and an exponent E are taken.
std::optional<double> readDecimalDouble(std::string_view text);

/// The value of a parameter in SI units, a bare number in the datasheet
/// unit; a usage error (the value named `name`) when it is no number with
/// one of the parameter's units, or one past double's range.
Result<double> readDriverValue(DriverParameter parameter, std::string_view text,
                               const std::string& name);

/// Whether a decimal number as typed is too small for a double: digits that
/// are not all zeros, read as 0 (1E-400).
bool underflowsToZero(std::string_view text);

/// What each parameter is called in a message, where not by its option or
/// column: "fs at drv.txt:3" for a driver file's line; empty for the usual.
using DriverNames = std::array<std::string, kDriverParameterCount>;

/// A driver file's parameters as typed, and where each was given.
struct DriverFile {
  DriverTexts texts;
  DriverNames names;
};

/// Reads a driver file, or with "-" `standardInput`: "name = value" lines,
/// "#" to the end of a line a comment, blank lines skipped. A usage error
/// (with its line number) when a line is no such pair or names no
/// parameter, or the file cannot be read. The key vd (the driver's own
/// volume, which only the build plan takes) goes to `driverVolume` when
/// given, as typed.
Result<DriverFile> readDriverFile(FileSystem& files, const std::string& path,
                                  std::optional<std::string>* driverVolume = nullptr,
                                  std::FILE* standardInput = nullptr);

}  // namespace dualreflex
