#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "base/text.h"
#include "calculator/design.h"
#include "cli/options.h"

namespace dualreflex {

/// One design as the command line or a batch row gives it.
struct DesignRequest {
  Text name;  // code page 437 codes
  UnitSystem units = UnitSystem::metric;
  std::string VB, F1, D;  // as typed
};

/// A value that is not a number as a whole: what it was given for, and the text.
struct BadValue {
  std::string what;
  std::string text;
};

/// Reads the values with the dialogue's number reader and computes the
/// design with the dialogue's arithmetic. BadValue for a value that is not a
/// number as a whole; RunError 6 or 11 as the dialogue would stop.
DesignRecord computeRequest(const DesignRequest& request, const char* const names[3]);

/// The results screen's lines from the heading to "ALL 3 PORTS", as the
/// dialogue shows them, trailing blanks trimmed, each ended by LF.
std::string resultsText(const DesignRecord& design);
/// The header row and one row of the CSV form, each ended by LF.
std::string csvHeader();
std::string csvRow(const DesignRecord& design, UnitSystem units);
/// One JSON object on one line, ended by LF.
std::string jsonObject(const DesignRecord& design, UnitSystem units);
/// The bytes of the printed report, exactly as the printer gets them.
std::string reportBytes(const DesignRecord& design);
/// A value's number text as a JSON number: "-.5 " gives -0.5.
std::string jsonNumber(float value);

/// Runs the designs that `options` ask for, writing to `out` and `err`;
/// returns the exit status.
int runDesigns(const Options& options, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace dualreflex
