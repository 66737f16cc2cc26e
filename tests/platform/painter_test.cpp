#include "platform/painter.h"

#include <gtest/gtest.h>

#include <string>

namespace dualreflex {
namespace {

TerminalSequences readable() {
  TerminalSequences seq;
  seq.moveTo = [](int line, int column) {
    return "<" + std::to_string(line) + "," + std::to_string(column) + ">";
  };
  seq.clear = "<CLR>";
  seq.eraseLine = "<EL>";
  seq.back = "<BS>";
  seq.colours = "<WB>";
  seq.reverseOn = "<REV>";
  seq.reverseOff = "<NOREV>";
  return seq;
}

void put(CellGrid& grid, int line, int column, const std::string& text) {
  for (const char c : text) grid[line][column++] = Cell{static_cast<std::uint8_t>(c), false};
}

struct PainterTest : ::testing::Test {
  Painter painter{readable()};
  CellGrid grid{};
  void SetUp() override { painter.forget(25, 80); }
};

TEST_F(PainterTest, FirstPaintSetsTheColoursClearsAndPlacesTheText) {
  put(grid, 0, 24, "HEAD");
  put(grid, 1, 0, "AB");
  grid[1][2].inverted = true;
  EXPECT_EQ(painter.paint(grid), "<WB><CLR><0,24>HEAD\r\nAB<REV> ");
  EXPECT_EQ(painter.paint(grid), "");  // nothing changed, nothing sent
}

TEST_F(PainterTest, ATypedKeyCostsItsGlyphAndTheCursorCell) {
  put(grid, 3, 0, "P? ");
  grid[3][3].inverted = true;
  painter.paint(grid);
  put(grid, 3, 3, "1");
  grid[3][4].inverted = true;
  EXPECT_EQ(painter.paint(grid), "<BS><NOREV>1<REV> ");
}

TEST_F(PainterTest, AScreenClearedOfMuchTextIsClearedAtOnce) {
  for (int line = 0; line < 5; ++line) put(grid, line, 0, std::string(30, 'X'));
  painter.paint(grid);
  CellGrid next{};
  put(next, 0, 15, "NEW");
  EXPECT_EQ(painter.paint(next), "<CLR><0,15>NEW");
}

TEST_F(PainterTest, ABlankRestOfTheLineIsErased) {
  put(grid, 2, 0, "ABCDEF");
  painter.paint(grid);
  put(grid, 2, 2, "    ");
  EXPECT_EQ(painter.paint(grid), "<2,2><EL>");
}

TEST_F(PainterTest, ShortGapsAreWrittenOverAndLongOnesJumped) {
  put(grid, 0, 0, "ABCDEFGHIJ");
  painter.paint(grid);
  grid[0][0].code = 'a';
  grid[0][3].code = 'd';
  grid[0][9].code = 'j';
  EXPECT_EQ(painter.paint(grid), "<0,0>aBCd<0,9>j");
}

TEST_F(PainterTest, NothingBeyondASmallWindowIsPainted) {
  painter.forget(10, 40);
  put(grid, 0, 38, "ABCD");
  put(grid, 12, 0, "LOW");
  EXPECT_EQ(painter.paint(grid), "<WB><CLR><0,38>AB");
}

TEST_F(PainterTest, WithoutColouredErasingEveryCellIsPaintedAfterAClear) {
  TerminalSequences seq = readable();
  seq.erasesInColour = false;
  Painter plain(seq);
  plain.forget(25, 80);
  const std::string bytes = plain.paint(grid);
  // The colours, the clear, then 24 lines of 80 blanks, each line after a move.
  EXPECT_EQ(bytes.substr(0, 9), "<WB><CLR>");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ' '), 24 * 80);
  EXPECT_EQ(plain.paint(grid), "");
}

TEST_F(PainterTest, GlyphsAreUtf8OrAsciiStandIns) {
  grid[0][0].code = 1;
  grid[0][1].code = 0xB0;
  EXPECT_EQ(painter.paint(grid), "<WB><CLR>\xe2\x98\xba\xe2\x96\x91");
  TerminalSequences seq = readable();
  seq.unicode = false;
  Painter ascii(seq);
  ascii.forget(25, 80);
  EXPECT_EQ(ascii.paint(grid), "<WB><CLR>@#");
}

}  // namespace
}  // namespace dualreflex
