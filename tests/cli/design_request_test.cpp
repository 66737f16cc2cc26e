/*
 * Checks how readName turns typed UTF-8 into the one-byte codes of code page 437, or refuses it
 * with a message. One table drives the test: each row gives the typed text and either the codes or
 * the exact words of the failure.
 */
#include "cli/design_request.h"

#include <gtest/gtest.h>

#include <string>

namespace dualreflex {
namespace {

struct NameCase {
  std::string typed;
  std::string codes;    // empty with a problem
  std::string problem;  // the words, or "" for a name
};

TEST(ReadName, TakesWhatTheDialogueWouldHoldAndNamesWhatItWouldNot) {
  // clang-format off
  const NameCase cases[] = {
      {"TEST", "TEST", ""},
      {"", "", ""},
      {"\u263a\u263b\u25ac\u2302\u00a0 ", "\x01\x02\x16\x7f\xff ", ""},
      {"\u00c7\u2588", "\x80\xdb", ""},
      {"A\u266aB", "", "the name holds '\u266a' at character 2, whose code (13) is the Enter key's"},
      {"\u25d8", "", "the name holds '\u25d8' at character 1, whose code (8) is the Backspace key's"},
      {"\u2190", "", "the name holds '\u2190' at character 1, whose code (27) is the Escape key's"},
      {"\u00e9\u00e9\t", "", "the name holds the control character U+0009 at character 3"},
      {std::string("a\0", 2), "", "the name holds the control character U+0000 at character 2"},
      {"a\x7f", "", "the name holds the control character U+007F at character 2"},
      {"a\u0080", "", "the name holds the control character U+0080 at character 2"},
      {"A\u0085B", "", "the name holds the control character U+0085 at character 2"},
      {"\u009b2J", "", "the name holds the control character U+009B at character 1"},
      {"\u009f", "", "the name holds the control character U+009F at character 1"},
      {"\u00a0\u00a1", "\xff\xad", ""},
      {"\u20ac", "", "the name holds '\u20ac', which has no code page 437 glyph"},
      {"ab\xe0\x80\xb1", "", "the name is not valid UTF-8 at byte 3"},
      {"\xed\xa0\x80", "", "the name is not valid UTF-8 at byte 1"},
      {std::string(255, 'x'), std::string(255, 'x'), ""},
      {std::string(256, 'x'), "", "the name is longer than 255 characters"},
  };
  // clang-format on
  for (const NameCase& c : cases) {
    const auto name = readName(c.typed);
    EXPECT_EQ(name ? std::string() : name.failure().message, c.problem) << c.typed;
    // Success is checked apart from the words, because "" stands for no problem in this table.
    EXPECT_EQ(name.ok(), c.problem.empty()) << c.typed;
    if (!name) {
      EXPECT_EQ(name.failure().kind, FailureKind::usage) << c.typed;
    }
    if (name) {
      EXPECT_EQ(name->codes, c.codes) << c.typed;
      // The typed text is kept unchanged beside the codes.
      EXPECT_EQ(name->utf8, c.typed);
    }
  }
}

}  // namespace
}  // namespace dualreflex
