// The program's own screen model for a typed session: each argument is the
// bytes of one key (or of keys typed at once), decoded as the terminal
// adapter decodes them, then run through the whole program against the
// in-memory display. Prints the 25 lines of the grid as the terminal is to
// show them (UTF-8 glyphs, 80 cells each), then the inverted cells as
// "line:column" items on one line.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "fakes.h"
#include "platform/key_decoder.h"

int main(int argc, char** argv) {
  using namespace dualreflex;
  testing::Harness h;
  KeyDecoder decoder(true);
  for (int i = 1; i < argc; ++i) {
    for (const char* byte = argv[i]; *byte != '\0'; ++byte) {
      decoder.feed(static_cast<std::uint8_t>(*byte));
    }
    decoder.expire();
    while (const auto key = decoder.take()) h.keyboard.press(*key);
  }
  h.run();
  std::string out;
  for (const auto& line : h.display.grid) {
    for (const Cell& cell : line) appendGlyphUtf8(out, cell.code);
    out += '\n';
  }
  for (const std::string& cell : testing::invertedCells(h.display.grid)) out += cell + ' ';
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
