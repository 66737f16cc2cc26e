#pragma once
#include <string>
#include <string_view>

#include "calculator/design.h"
#include "cli/options.h"

namespace dualreflex {

/// The results screen's lines from the heading to "ALL 3 PORTS", as the
/// dialogue shows them, trailing blanks trimmed, each ended by LF.
std::string resultsText(const DesignRecord& design);

/// The header row of the CSV form, ended by LF.
std::string csvHeader();
/// One row of the CSV form, ended by LF; `name` is the UTF-8 name.
std::string csvRow(const DesignRecord& design, UnitSystem units, std::string_view name);
/// One JSON object on one line, ended by LF; `name` is the UTF-8 name.
std::string jsonObject(const DesignRecord& design, UnitSystem units, std::string_view name);
/// The design in `format`: resultsText, csvRow or jsonObject.
std::string formatted(OutputFormat format, const DesignRecord& design, UnitSystem units,
                      std::string_view name);

/// A value's number text as a JSON number: the dialogue's digits, without
/// its blanks, with a 0 before a leading point ("-.5 " gives -0.5); null for
/// a value without a number text.
std::string jsonNumber(float value);
/// A UTF-8 text as a JSON string: quote, backslash and control codes escaped.
std::string jsonString(std::string_view utf8);
/// A CSV field (RFC 4180): quoted when it holds a comma, quote or line end.
std::string csvField(std::string_view text);

/// The bytes of the printed report, exactly as the printer gets them.
std::string reportBytes(const DesignRecord& design);

}  // namespace dualreflex
