#include "base/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "base/printed_number.h"

namespace dualreflex {
namespace {

// Each kind of piece, and braces that are not holes.
TEST(Filled, FillsEachHoleWithTheNextPiece) {
  const Text name = "V1";
  const char* unit = "cm";
  const std::string_view within = std::string_view("12345").substr(1, 3);  // no '\0' after it
  const Text zero("a\0b", 3);                                              // a Text keeps its '\0'
  struct Case {
    Text got, want;
  };
  const Case cases[] = {
      {filled("no holes", {}), "no holes"},
      {filled("", {}), ""},
      {filled("{}", {name}), "V1"},
      {filled("{}{}", {name, unit}), "V1cm"},
      {filled("{} = {} {}", {name, Text("2.50"), unit}), "V1 = 2.50 cm"},
      {filled("[{}]", {within}), "[234]"},
      {filled("<{}>", {zero}), Text("<a\0b>", 5)},
      {filled("a{}b", {""}), "ab"},
      {filled("{\"key\":{}}", {name}), "{\"key\":V1}"},
      {filled("{{}}", {name}), "{V1}"},
      {filled("} { {}{", {name}), "} { V1{"},
      {filled("{ }", {}), "{ }"},
      // A piece's own braces are its text, never a hole.
      {filled("{} and {}", {"{}", Text("{}{}")}), "{} and {}{}"},
      {filled("{}={}", {std::string_view("{}"), fixed(1.5, 1)}), "{}=1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A number piece is written as fixedText writes it, "null" included.
TEST(Filled, WritesANumberAsFixedTextDoes) {
  struct Case {
    double x;
    int decimals;
  };
  const Case cases[] = {{2.5, 2},   {-0.001, 2}, {-1.25, 1}, {0, 0},    {123456.789, 3},
                        {1e300, 6}, {1e19, 0},   {-1e19, 0}, {1e-7, 6}, {0.125, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(filled("{}", {fixed(c.x, c.decimals)}), fixedText(c.x, c.decimals))
        << c.x << " " << c.decimals;
  }
  EXPECT_EQ(filled("at {} V, {} Hz", {fixed(2.83, 2), fixed(0.0, 1)}), "at 2.83 V, 0.0 Hz");
  EXPECT_EQ(filled("{}", {fixed(std::numeric_limits<double>::infinity(), 2)}), "null");
}

TEST(Filled, AppendsAfterWhatTheTextHolds) {
  Text text = "rows:";
  for (const char* row : {"1", "22", "333"}) appendFilled(text, " {};", {row});
  EXPECT_EQ(text, "rows: 1; 22; 333;");
  appendFilled(text, "", {});
  EXPECT_EQ(text, "rows: 1; 22; 333;");
  // Longer than any short-string buffer, so that the text grows as it is filled.
  const Text wide(100, 'x');
  Text grown = "a";
  appendFilled(grown, "{}-{}", {wide, wide});
  EXPECT_EQ(grown, "a" + wide + "-" + wide);
}

}  // namespace
}  // namespace dualreflex
