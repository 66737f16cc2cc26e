/*
 * Turns the option texts into a BoxSettings and lays the free-box part of it over a design's box.
 * readBoxSettings takes the options one after another and returns at the first bad value, so a
 * caller gets either complete settings or one usage error. An option that was not given leaves its
 * default or an empty optional, which withFreeChoices reads as keeping the design's own value.
 */
#include "cli/box_options.h"

#include <cmath>
#include <string>

#include "base/ascii_case.h"
#include "base/text.h"
#include "cli/driver_input.h"
#include "cli/excerpt.h"
#include "cli/options.h"

namespace dualreflex {

namespace {

// The negated comparison also refuses NaN, for which every ordering test is false.
std::optional<double> positiveNumber(std::string_view text) {
  const auto value = readDecimalDouble(text);
  if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
  return value;
}

Failure invalid(const std::string& text, const char* option, const std::string& what) {
  return usageFailure("invalid value '{}' for {}: {}", {excerpt(text), option, what});
}

}  // namespace

Result<BoxSettings> readBoxSettings(const Options& options) {
  BoxSettings settings;
  if (options.highpass) {
    const std::string& text = *options.highpass;
    const std::size_t colon = text.find(':');
    // Without a colon the position is npos, so substr takes the whole text and the order stays 2.
    const auto F = positiveNumber(std::string_view(text).substr(0, colon));
    std::optional<double> order = 2;
    if (colon != std::string::npos)
      order = readDecimalDouble(std::string_view(text).substr(colon + 1));
    // NaN fails the floor comparison and infinity the upper bound, so the cast to int below only
    // sees a small whole number.
    if (!F || !order || *order != std::floor(*order) || *order < 1 ||
        *order > acoustics::kMostHighpassOrder)
      return invalid(
          text, "--highpass",
          filled("F[:ORDER], F in hertz and ORDER a whole number from 1 to {}, such as 25 or 25:4",
                 {std::to_string(acoustics::kMostHighpassOrder)}));
    settings.highpass = {*F, static_cast<int>(*order)};
  }
  if (options.qa && !equalInAnyCase(trimBlanks(*options.qa), "inf")) {
    const auto Q = positiveNumber(*options.qa);
    if (!Q) return invalid(*options.qa, "--qa", "a positive number, or inf for no absorption");
    settings.Qa = *Q;
  }
  if (options.share) {
    const auto S = readDecimalDouble(*options.share);
    if (!S || !(*S > 0 && *S < 1))
      return invalid(*options.share, "--share",
                     "V1's part of VB, a number between 0 and 1, such as 0.85");
    settings.share = *S;
  }
  if (options.tune) {
    const std::string& text = *options.tune;
    std::array<double, 3> tunings{};
    std::size_t start = 0;
    bool ok = true;
    for (int port = 0; port < 3 && ok; ++port) {
      const std::size_t comma = text.find(',', start);
      // The first two fields must end in a comma and the third must not: "40,19" fails at the
      // second field, "40,19,68,5" at the third.
      if ((port < 2) != (comma != std::string::npos)) ok = false;
      const auto F = positiveNumber(std::string_view(text).substr(
          start, comma == std::string::npos ? std::string::npos : comma - start));
      if (!F)
        ok = false;
      else
        tunings[port] = *F;
      // Stopping at text.size() keeps the next substr in range, as it throws for a start beyond
      // the end.
      start = comma == std::string::npos ? text.size() : comma + 1;
    }
    if (!ok)
      return invalid(text, "--tune",
                     "FP1,FP2,FP3, three positive frequencies in hertz, such as 40,19,68");
    settings.tune = tunings;
  }
  return settings;
}

acoustics::BoxDesign withFreeChoices(acoustics::BoxDesign box, const BoxSettings& settings) {
  if (settings.share) box.share = *settings.share;
  if (settings.tune) {
    box.FP1 = (*settings.tune)[0];
    box.FP2 = (*settings.tune)[1];
    box.FP3 = (*settings.tune)[2];
  }
  if (settings.freeBox()) box.Fr = 0;  // the losses referred to the box's own tuning
  return box;
}

}  // namespace dualreflex
