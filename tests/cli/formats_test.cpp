/*
 * Checks the writers that turn a computed design into JSON, CSV, plain text and the printer's
 * bytes, from the single number or string up to whole outputs. The helpers worked() and computed()
 * build the input: the first calculates a DesignRecord, the second wraps it with the units and
 * name of a ComputedDesign. The CSV is also read back through BatchReader, which ties the writer's
 * quoting to the reader's rules, so a change to either has to keep that round trip.
 */
#include "cli/formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "base/printed_number.h"
#include "calculator/design.h"
#include "cli/batch_reader.h"

namespace dualreflex {
namespace {

// VB, F1 and D are the inputs; computeDesign fills in the other values of the record in place, so
// it has to run after they are set.
DesignRecord worked(const char* name, float VB, float F1, float D, UnitSystem units) {
  DesignRecord design;
  design.systemName = name;
  design.VB = VB;
  design.F1 = F1;
  design.D = D;
  computeDesign(design, units);
  return design;
}

struct NumberCase {
  float value;
  const char* json;
};

// clang-format off
const NumberCase kNumberCases[] = {
    {60, "60"},
    {-0.5f, "-0.5"},
    {0.5f, "0.5"},
    {2.0f / 3.0f, "0.6666666865348816"},
    {-2.0f / 3.0f, "-0.6666666865348816"},
    {0, "0"},
    {-0.0f, "0"},
    {1.5E20f, "1.500000030061316E+020"},
    {1.5E-5f, "1.499999962106813E-005"},
    {77.1999969482421875f, "77.19999694824219"},
    {std::numeric_limits<float>::infinity(), "null"},
    {std::nanf(""), "null"},
};
// clang-format on

TEST(JsonNumber, IsTheDialoguesDigitsWithoutBlanksAndWithALeadingZero) {
  // The digits are those of the float widened to a double: 2/3 as a float prints as
  // 0.6666666865348816, not as 0.6666667. JSON has no infinity and no NaN, so both become null,
  // and a negative zero loses its sign.
  for (const NumberCase& c : kNumberCases) EXPECT_EQ(jsonNumber(c.value), c.json) << c.value;
}

struct TextCase {
  const char* text;
  const char* encoded;
};

// Rounding works on the exact binary value, not on the decimal as typed. 1.25 is stored exactly,
// so it is a true tie and goes to the even digit, 1.2; 1.35 is stored a little above its half and
// becomes 1.4.
TEST(OutputDigits, RoundToTheirLastDigitAndAreAllWrittenForALargeValue) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {1.25, 1, "1.2"},  // ties to even
           {1.35, 1, "1.4"},
           {-0.001, 2, "0.00"},  // never "-0.00"
           {-2.5, 0, "-2"},
           {0.0005, 3, "0.001"},      // 0.000500000000000000010...: above the half
           {1965.215, 2, "1965.21"},  // 1965.2149999...: below it
           {0.125, 2, "0.12"},        // an exact half, to even
           {7, 3, "7.000"},
           {123456.789, 2, "123456.79"},
           {5683971366908.76, 2, "5683971366908.76"},  // 10^15 units of the last digit and more
           {1e17, 2, "100000000000000000.00"},
           {-1e17, 2, "-100000000000000000.00"},
           {1e20, 0, "100000000000000000000"},
           {0x1p70, 0, "1180591620717411303424"},
           {0x1p70, 2, "1180591620717411303424.00"},
           {inf, 2, "null"},
           {-inf, 0, "null"},
           {std::nan(""), 1, "null"},
       })
    EXPECT_EQ(fixedText(c.value, c.decimals), c.text) << c.value;
}

// U+2028 and U+2029 are escaped because JavaScript has treated them as line ends; their neighbours
// U+2027 and U+202A stay as they are. The last text stops after two bytes that could begin U+2028,
// and must be passed on without a third byte being looked for.
TEST(JsonString, EscapesQuoteBackslashAndControlCodes) {
  // clang-format off
  const TextCase cases[] = {
      {"TEST", "\"TEST\""},
      {"", "\"\""},
      {"Q\"B", "\"Q\\\"B\""},
      {"a\\b", "\"a\\\\b\""},
      {"\t\x1f\x7f", "\"\\u0009\\u001f\\u007f\""},
      {"\u263a\u00e9", "\"\u263a\u00e9\""},
      {"a\u2028b\u2029", "\"a\\u2028b\\u2029\""},
      {"\u2027\u202a\xe2\x80", "\"\u2027\u202a\xe2\x80\""},
  };
  // clang-format on
  for (const TextCase& c : cases) EXPECT_EQ(jsonString(c.text), c.encoded) << c.text;
}

// Blanks at either end force quotes because BatchReader drops blanks around an unquoted field.
// Blanks between words are kept by the reader and need none.
TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  // clang-format off
  const TextCase cases[] = {
      {"TEST", "TEST"},
      {"", ""},
      {"A, B", "\"A, B\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"\u263a", "\u263a"},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {"\ttab", "\"\ttab\""},
      {"in between", "in between"},
  };
  // clang-format on
  for (const TextCase& c : cases) EXPECT_EQ(csvField(c.text), c.encoded) << c.text;
}

// The choices (K, T, c, W, H) and the warnings stay unset, which the writers take as not given.
ComputedDesign computed(const DesignRecord& record, UnitSystem units, const char* name) {
  ComputedDesign design;
  design.record = record;
  design.units = units;
  design.name = name;
  return design;
}

TEST(Writers, GiveTheWorkedDesignInEachFormat) {
  const DesignRecord record = worked("TEST", 60, 40, 5, UnitSystem::metric);
  // The name here differs from the record's "TEST" on purpose: CSV and JSON write the design's
  // name, while the text output writes the record's systemName.
  const ComputedDesign design = computed(record, UnitSystem::metric, "A, B");
  EXPECT_EQ(csvHeader(), "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD\n");
  // A and FV are taken from the record, so this checks their place in the row and not their
  // values.
  EXPECT_EQ(csvRow(design), "\"A, B\",metric,60,40,20,40,77.19999694824219,5," +
                                jsonNumber(record.A) + "," + jsonNumber(record.FV) +
                                ",6.393235683441162\n");
  // The one key that JSON objects gain: the warnings, none here.
  EXPECT_EQ(jsonObject(computed(record, UnitSystem::metric, "TEST")),
            "{\"name\":\"TEST\",\"units\":\"metric\",\"VB\":60,\"V1\":40,\"V2\":20,\"F1\":40,"
            "\"F2\":77.19999694824219,\"D\":5,\"A\":" +
                jsonNumber(record.A) + ",\"FV\":" + jsonNumber(record.FV) +
                ",\"LVD\":6.393235683441162,\"warnings\":[]}\n");
  EXPECT_EQ(resultsText(record),
            "               DOUBLE-CHAMBER REFLEX DESIGN\n\n\n\nTEST\n\n"
            "V1 =  40\nV2 =  20\nF1 =  40  HZ\nF2 =  77.19999694824219  HZ\nD =  5\n"
            "LVD =  6.393235683441162 (DAMPED BOX)\n\nALL 3 PORTS\n");
  // With no choices given, the text of the design adds nothing to that of its record.
  EXPECT_EQ(resultsText(design), resultsText(record));
  EXPECT_EQ(formatted(OutputFormat::json, design), jsonObject(design));
  EXPECT_EQ(formatted(OutputFormat::text, design), resultsText(record));
  EXPECT_EQ(formatted(OutputFormat::csv, design), csvRow(design));
}

TEST(Writers, NameTheChoicesThatWereGivenOnly) {
  ComputedDesign design =
      computed(worked("S", 60, 40, 5, UnitSystem::metric), UnitSystem::metric, "S");
  design.K = 0.5f;
  design.T = 20;
  design.c = 343.25f;
  design.W = 10;
  design.H = 2.5f;
  design.warnings = {"a \"warning\""};
  const std::string D = jsonNumber(design.record.D);
  // DEQ repeats the record's D and is not worked out from the slot: 10 by 2.5 is an area of 25,
  // while a circle of diameter 5 has about 19.6. The text writes K as ".5", as the dialogue prints
  // numbers, where CSV and JSON write 0.5.
  const std::string text = resultsText(design);
  EXPECT_EQ(text.substr(text.find("ALL 3 PORTS\n")),
            "ALL 3 PORTS\nEND CORRECTION =  .5 X D\nTEMPERATURE =  20  C\n"
            "SPEED OF SOUND =  343.25  M/S\nSLOT W =  10\nSLOT H =  2.5\n"
            "DEQ =  5 (D OF THE SAME AREA)\n");
  const CsvColumns all{true, true, true};
  EXPECT_EQ(csvHeader(all), "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD,K,T,c,W,H,DEQ\n");
  const std::string row = csvRow(design, all);
  EXPECT_EQ(row.substr(row.find(",6.393235683441162,")),
            ",6.393235683441162,0.5,20,343.25,10,2.5," + D + "\n");
  const std::string object = jsonObject(design);
  EXPECT_EQ(
      object.substr(object.find(",\"LVD\":")),
      ",\"LVD\":6.393235683441162,\"K\":0.5,\"T\":20,\"c\":343.25,\"W\":10,\"H\":2.5,\"DEQ\":" + D +
          ",\"warnings\":[\"a \\\"warning\\\"\"]}\n");
  // A round-port row of a run with slot columns leaves them empty.
  ComputedDesign round = computed(design.record, UnitSystem::metric, "R");
  // The third flag alone adds W, H and DEQ. A design without a slot still writes their three
  // commas, so that the row keeps as many columns as the header.
  const std::string roundRow = csvRow(round, CsvColumns{false, false, true});
  EXPECT_EQ(roundRow.substr(roundRow.size() - 4), ",,,\n");
}

// Every row that the CSV writer gives reads back through the batch reader
// as the same fields: the name as it was, the units and the numbers.
TEST(Writers, CsvReadsBackThroughTheBatchReader) {
  // clang-format off
  const char* const names[] = {
      "TEST", "", " lead", "trail ", "  both  ", " ", "\tTab\t", "a,b", " a , b ", "q\"uote",
      "\"", "\"\"", " \"q\" ", "two\nlines", "cr\r\nlf", "\r", "\u263a \u00e9\u2302 ", "\u00a0",
      ",", "\",,\"",
  };
  // clang-format on
  ComputedDesign design =
      computed(worked("", 60, 40, 5, UnitSystem::metric), UnitSystem::imperial, "");
  design.W = 10;
  design.H = 2.5f;
  const CsvColumns slot{false, false, true};
  // All rows go into one input, so a name whose quotes or line ends were misread would also upset
  // the rows after it.
  std::string csv = csvHeader(slot);
  for (const char* name : names) {
    design.name = name;
    csv += csvRow(design, slot);
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs(csv.c_str(), file);
  // A stream that was written has to be repositioned before it is read; this also flushes the rows
  // and goes back to the header.
  std::rewind(file);
  BatchReader reader(file);
  const auto header = reader.next();
  ASSERT_TRUE(header && *header);
  EXPECT_EQ((*header)->fields,
            (std::vector<std::string>{"name", "units", "VB", "V1", "V2", "F1", "F2", "D", "A", "FV",
                                      "LVD", "W", "H", "DEQ"}));
  // The record was worked out in metric and labelled imperial: the writer puts down the label and
  // the numbers as they stand, without converting.
  const DesignRecord& r = design.record;
  for (const char* name : names) {
    const auto read = reader.next();
    ASSERT_TRUE(read && *read) << name;
    const BatchRecord& record = **read;
    EXPECT_FALSE(record.broken || record.overlong) << name;
    const std::vector<std::string> values = {name,
                                             "imperial",
                                             jsonNumber(r.VB),
                                             jsonNumber(r.V1),
                                             jsonNumber(r.V2),
                                             jsonNumber(r.F1),
                                             jsonNumber(r.F2),
                                             jsonNumber(r.D),
                                             jsonNumber(r.A),
                                             jsonNumber(r.FV),
                                             jsonNumber(r.LVD),
                                             "10",
                                             "2.5",
                                             jsonNumber(r.D)};
    // The fields must match byte for byte, so the blanks, quotes and line ends in the names have
    // to survive both ways.
    EXPECT_EQ(record.fields, values) << name;
  }
  // Success without a record: no name with a line end in it was split into an extra row.
  const auto end = reader.next();
  EXPECT_TRUE(end && !*end);
  std::fclose(file);
}

TEST(Writers, TextShowsTheNamesGlyphsAsTheScreenDraws) {
  DesignRecord design = worked("", 60, 40, 5, UnitSystem::metric);
  design.systemName = std::string("A\x01\x7f\x9b", 4);
  const std::string text = resultsText(design);
  EXPECT_NE(text.find("\nA\u263a\u2302\u00a2\n"), std::string::npos) << text;
}

TEST(Writers, ReportBytesAreThePrintersExactly) {
  const DesignRecord design = worked("TEST", 60, 40, 5, UnitSystem::metric);
  // Compared whole, because this layout differs from resultsText in small ways: lines end in CR
  // LF, a blank follows the numbers that have no unit, "D" is padded to the width of "V1", and
  // neither the name nor the line about the ports appears.
  EXPECT_EQ(reportBytes(design),
            "               DOUBLE-CHAMBER REFLEX DESIGN\r\n\r\n\r\n"
            "V1 =  40 \r\nV2 =  20 \r\nF1 =  40  HZ\r\nF2 =  77.19999694824219  HZ\r\n"
            "D  =  5 \r\nLVD =  6.393235683441162 (DAMPED BOX)\r\n");
}

}  // namespace
}  // namespace dualreflex
