/*
 * Checks how warnings that differ only in their numbers fold into one text, with each varying
 * number shown as a range. A text goes in through WarningKind::of, sameKind decides whether two
 * belong together, merge widens the ranges and words writes the result.
 */
#include "cli/warning_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dualreflex {
namespace {

// The words of warnings of one kind, merged.
std::string merged(const std::vector<std::string>& warnings) {
  // The list must not be empty, since front() needs an element. The loop then merges the first
  // warning with itself, which must change nothing.
  WarningKind kind = WarningKind::of(warnings.front());
  for (const std::string& words : warnings) {
    const WarningKind other = WarningKind::of(words);
    // Compares with the kind as merged so far, so a range that has already widened must still
    // match a single number.
    EXPECT_TRUE(kind.sameKind(other)) << words;
    kind.merge(other);
  }
  return kind.words();
}

// The last strings only resemble numbers in part, such as 1e or 2E+, and must also come back
// character for character.
TEST(WarningKind, AWarningAloneKeepsItsWords) {
  for (const char* words :
       {"LVD = -2.343696169555187E-002 cm: the vent length is not positive, so this port cannot be "
        "built; ports of more than 1.023999452590942 cm in diameter give a positive length",
        "the three ports' own air (3 x A x LVD = 6.74 l) takes more than a quarter of V2 "
        "(16.66666603088379 l): the chambers are smaller than the design assumes",
        "VB = -5 l is negative: a box has a positive volume",
        "at 2.83 V the air in port 1 reaches 27.56 m/s at 14.98 Hz, more than 5 % of the speed",
        "no number at all", "", "-", "1.", "x-1 1e 2E+ .5"})
    EXPECT_EQ(WarningKind::of(words).words(), words);
}

// Ends are ordered by value but keep their spelling: -2.343696169555187E-002 is about -0.023,
// above -0.5 and -0.9997, so it closes the range.
TEST(WarningKind, TheNumbersThatVaryBecomeRanges) {
  struct Case {
    const char* what;
    std::vector<std::string> warnings;
    std::string words;
  };
  const Case cases[] = {
      {"a vent length and the port that would do, by value not by text",
       {"LVD = -2.343696169555187E-002 cm: ports of more than 1.02 cm",
        "LVD = -0.9997265338897705 cm: ports of more than 3657.140625 cm",
        "LVD = -0.5 cm: ports of more than 20 cm"},
       "LVD = -0.9997265338897705 to -2.343696169555187E-002 cm: ports of more than 1.02 to "
       "3657.140625 cm"},
      {"what does not vary stays one number",
       {"the three ports' own air (3 x A x LVD = 6.74 l) takes more than a quarter of V2 (16.6 l)",
        "the three ports' own air (3 x A x LVD = 22.65 l) takes more than a quarter of V2 (16.6 "
        "l)"},
       "the three ports' own air (3 x A x LVD = 6.74 to 22.65 l) takes more than a quarter of V2 "
       "(16.6 l)"},
      {"a name's digits are no number",
       {"V2 = 1 l, F1 = 30 Hz", "V2 = 2 l, F1 = 30 Hz"},
       "V2 = 1 to 2 l, F1 = 30 Hz"},
  };
  for (const Case& c : cases) EXPECT_EQ(merged(c.warnings), c.words) << c.what;
}

// A port number tells warnings apart and must not become a range such as port 1 to 2.
TEST(WarningKind, OtherWordsOrAnotherPortAreAnotherKind) {
  const auto kind = [](const char* words) { return WarningKind::of(words); };
  EXPECT_FALSE(
      kind("the air in port 1 reaches 20 m/s").sameKind(kind("the air in port 2 reaches 20 m/s")));
  EXPECT_FALSE(kind("so this port cannot be built; no port gives")
                   .sameKind(kind("so this port cannot be built; ports of more than 2 cm")));
  // The number is the same in both, so only the name and the unit separate them.
  EXPECT_FALSE(kind("VB = -1 l is negative").sameKind(kind("F1 = -1 Hz is negative")));
  EXPECT_TRUE(kind("VB = -1 l is negative").sameKind(kind("VB = -2.5E-003 l is negative")));
}

}  // namespace
}  // namespace dualreflex
