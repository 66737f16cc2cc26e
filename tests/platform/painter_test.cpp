#include "platform/painter.h"

#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>

#include "platform/tty_terminal.h"

namespace dualreflex {
namespace {

std::string number(int n) { return std::to_string(n); }

// Every sequence as a short readable token, about as long as its real form.
TerminalSequences readable() {
  TerminalSequences seq;
  seq.moveTo = [](int line, int column) { return "<" + number(line) + "," + number(column) + ">"; };
  seq.columnTo = [](int column) { return "<G" + number(column) + ">"; };
  seq.lineTo = [](int line) { return "<d" + number(line) + ">"; };
  seq.forwardBy = [](int cells) { return "<C" + number(cells) + ">"; };
  seq.backBy = [](int cells) { return "<D" + number(cells) + ">"; };
  seq.forward = "<C>";
  seq.back = "\b";
  seq.up = "<A>";
  seq.down = "\n";
  seq.lineStart = "\r";
  seq.clear = "<CLR>";
  seq.eraseLine = "<EL>";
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
  EXPECT_EQ(painter.paint(grid), "<WB><CLR><C24>HEAD\r\nAB<REV> ");
  EXPECT_EQ(painter.paint(grid), "");  // nothing changed, nothing sent
}

// Writing cells over again is no way on while reverse is on: the jump past a
// blank after an inverted cell is a real move.
TEST_F(PainterTest, AJumpAfterAnInvertedCellIsAMove) {
  put(grid, 0, 0, "AB C");
  grid[0][1].inverted = true;
  EXPECT_EQ(painter.paint(grid), "<WB><CLR>A<REV>B<C><NOREV>C");
}

TEST_F(PainterTest, ATypedKeyCostsItsGlyphAndTheCursorCell) {
  put(grid, 3, 0, "P? ");
  grid[3][3].inverted = true;
  painter.paint(grid);
  put(grid, 3, 3, "1");
  grid[3][4].inverted = true;
  EXPECT_EQ(painter.paint(grid), "\b<NOREV>1<REV> ");
}

TEST_F(PainterTest, AScreenClearedOfMuchTextIsClearedAtOnce) {
  for (int line = 0; line < 5; ++line) put(grid, line, 0, std::string(30, 'X'));
  painter.paint(grid);
  CellGrid next{};
  put(next, 0, 15, "NEW");
  EXPECT_EQ(painter.paint(next), "<CLR><C15>NEW");
}

TEST_F(PainterTest, ABlankRestOfTheLineIsErased) {
  put(grid, 2, 0, "ABCDEF");
  painter.paint(grid);
  put(grid, 2, 2, "    ");
  EXPECT_EQ(painter.paint(grid), "\rAB<EL>");
}

// From the cell after one just painted to another changed cell, the jump is
// the shortest of the terminal's moves, or the unchanged cells written over.
TEST_F(PainterTest, EachJumpIsTheShortestWay) {
  struct Case {
    int fromLine, fromColumn, toLine, toColumn;
    const char* bytes;  // the move, then the changed glyph
  };
  const Case cases[] = {
      {3, 10, 3, 12, "Wz"},         // one unchanged cell written over
      {3, 10, 3, 15, "WWWWz"},      // four: as short as <C4>, and needs no sequence
      {3, 10, 3, 16, "<C5>z"},      // five: the count is shorter
      {3, 10, 4, 0, "\r\nz"},       // the next line's start
      {3, 10, 5, 11, "\n\nz"},      // straight down
      {3, 10, 20, 11, "<d20>z"},    // far down the same column
      {3, 10, 4, 1, "\r\nWz"},      // the next line's start, then over a cell
      {3, 10, 12, 40, "<12,40>z"},  // anywhere else
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Painter p(readable());
    p.forget(25, 80);
    CellGrid g{};
    for (int line = 0; line < 24; ++line) put(g, line, 0, std::string(79, 'W'));
    p.paint(g);
    g[c.fromLine][c.fromColumn].code = 'a';
    p.paint(g);  // the terminal's cursor is now after that cell
    g[c.toLine][c.toColumn].code = 'z';
    EXPECT_EQ(p.paint(g), c.bytes);
  }
}

TEST_F(PainterTest, BackwardsOnALineTheShortestWayIsTaken) {
  put(grid, 3, 0, std::string(60, 'W'));
  painter.paint(grid);  // the cursor ends after column 59
  grid[3][0].code = 'a';
  EXPECT_EQ(painter.paint(grid), "\ra");
  grid[3][0].code = 'b';
  EXPECT_EQ(painter.paint(grid), "\bb");
  grid[3][59].code = 'c';
  EXPECT_EQ(painter.paint(grid), "<C58>c");
  grid[3][5].code = 'd';
  EXPECT_EQ(painter.paint(grid), "<G5>d");  // shorter than <D55> or the line's start and WWWWW
  grid[3][2].code = 'e';
  EXPECT_EQ(painter.paint(grid), "\rbWe");  // the line's start and two cells written over
}

TEST_F(PainterTest, NothingBeyondASmallWindowIsPainted) {
  painter.forget(10, 40);
  put(grid, 0, 38, "ABCD");
  put(grid, 12, 0, "LOW");
  EXPECT_EQ(painter.paint(grid), "<WB><CLR><C38>AB");
}

// After each key the last cell painted is the inverted cursor: the terminal
// is in reverse. A resize must end it before the colours and the clear.
TEST_F(PainterTest, ARepaintAfterAKeyEndsReverseBeforeClearing) {
  put(grid, 0, 24, "HEAD");
  put(grid, 3, 0, "P? 1");
  grid[3][4].inverted = true;
  painter.paint(grid);
  painter.forget(20, 60);
  EXPECT_EQ(painter.repaint(), "<NOREV><WB><CLR><C24>HEAD\r\n\n\nP? 1<REV> ");
  painter.forget(25, 80);
  EXPECT_EQ(painter.repaint(), "<NOREV><WB><CLR><C24>HEAD\r\n\n\nP? 1<REV> ");
}

// In a 60-column window, a glyph in the last column leaves the terminal
// waiting to wrap: the next glyph goes to an absolute place, never after a
// step left from a place the terminal is not at.
TEST_F(PainterTest, AtTheWindowsLastColumnTheCursorIsUnknown) {
  painter.forget(25, 60);
  put(grid, 3, 0, std::string(58, 'x'));
  grid[3][58].inverted = true;
  painter.paint(grid);
  grid[3][58] = Cell{'d', false};
  grid[3][59].inverted = true;
  EXPECT_EQ(painter.paint(grid), "\b<NOREV>d<REV> ");
  grid[3][59] = Cell{'e', false};
  grid[3][60].inverted = true;
  EXPECT_EQ(painter.paint(grid), "<3,59><NOREV>e");
  grid[3][60] = Cell{'f', false};
  grid[3][61].inverted = true;
  EXPECT_EQ(painter.paint(grid), "");  // beyond the window
}

// A key without a character leaves a cell of code 0; erased with the rest of
// its line, it is blank like the others and not erased again by later keys.
TEST_F(PainterTest, ACodeZeroCellAtALinesEndIsErasedOnce) {
  put(grid, 4, 0, std::string(79, 'N'));
  grid[4][79].inverted = true;
  painter.paint(grid);
  grid[4][79] = Cell{0, false};  // the key; the cursor wraps to the next line
  grid[5][0].inverted = true;
  EXPECT_EQ(painter.paint(grid), "<4,79><NOREV><EL>\r\n<REV> ");
  grid[5][0] = Cell{'a', false};
  grid[5][1].inverted = true;
  EXPECT_EQ(painter.paint(grid), "\b<NOREV>a<REV> ");
  grid[5][1] = Cell{'b', false};
  grid[5][2].inverted = true;
  EXPECT_EQ(painter.paint(grid), "\b<NOREV>b<REV> ");
}

TEST_F(PainterTest, LeavingPutsTheCursorBelowTheLastLineWritten) {
  put(grid, 0, 24, "HEAD");
  put(grid, 6, 0, "SELECTION (1 - 2) >? 2");
  painter.paint(grid);
  EXPECT_EQ(painter.leave(), "\r\n");
  painter.forget(5, 80);
  painter.repaint();
  EXPECT_EQ(painter.leave(), "<4,0>");  // no lower than the window's last line
}

TEST_F(PainterTest, WithoutColouredErasingEveryCellIsPaintedAfterAClear) {
  TerminalSequences seq = readable();
  seq.erasesInColour = false;
  Painter plain(seq);
  plain.forget(25, 80);
  const std::string bytes = plain.paint(grid);
  // The colours, the clear, then 24 lines of 80 blanks.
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

// The sequences read from real terminal descriptions.
struct DescriptionTest : ::testing::Test {
  TERMINAL* loaded = nullptr;
  TerminalSequences load(const char* type) {
    int status = 0;
    EXPECT_EQ(setupterm(type, STDOUT_FILENO, &status), 0) << type;
    loaded = cur_term;
    return sequencesOfTerminal(terminfo::Capabilities::ofCurrentTerminal(), true);
  }
  void TearDown() override {
    if (loaded != nullptr) del_curterm(loaded);
  }
};

// vt100's entry pads its clear, moves and reverse ($<50>, $<5>, $<2>): the
// padding is put out (vt100 has XON/XOFF: none is needed), never shown.
TEST_F(DescriptionTest, PaddingIsNeverSentAsText) {
  Painter p(load("vt100"));
  p.forget(25, 80);
  CellGrid g{};
  put(g, 0, 24, "HEAD");
  g[1][0].inverted = true;
  EXPECT_EQ(p.paint(g), "\x1b[H\x1b[J\x1b[24CHEAD\r\n\x1b[7m ");
  g[1][0] = Cell{'1', false};
  g[1][1].inverted = true;
  EXPECT_EQ(p.paint(g),
            "\b\x1b[m\x0f"
            "1\x1b[7m ");
}

// Reverse ends alone only where the entry's standout is reverse and its end
// keeps the other attributes; elsewhere every attribute is reset and the
// colours are set again.
TEST_F(DescriptionTest, ReverseEndsAsTheEntrySays) {
  const struct {
    const char* type;
    const char* reverseOff;
  } cases[] = {
      {"xterm-256color", "\x1b[27m"},
      {"linux", "\x1b[27m"},
      {"ansi", "\x1b[0;10m\x1b[37m\x1b[40m"},    // its rmso is a reset
      {"screen", "\x1b[m\x0f\x1b[37m\x1b[40m"},  // its standout is italics
      {"xterm-mono", "\x1b[m"},                  // no colours to set again
  };
  for (const auto& c : cases) {
    const TerminalSequences seq = load(c.type);
    EXPECT_EQ(seq.reverseOff, c.reverseOff) << c.type;
    del_curterm(loaded);
    loaded = nullptr;
  }
}

}  // namespace
}  // namespace dualreflex
