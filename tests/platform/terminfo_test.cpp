#include "platform/terminfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/terminal_description.h"

namespace dualreflex {
namespace {

// Every description that the key and painter tests load.
const char* const kTerminals[] = {"xterm",  "xterm-256color", "xterm-mono", "linux", "rxvt-unicode",
                                  "screen", "tmux-256color",  "vt100",      "vt220", "ansi"};

TEST(InfocmpEntry, TheSourceFormsEscapesAreUndone) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\E[%i%p1%d;%p2%dH", "\x1b[%i%p1%d;%p2%dH"},
      {"\\e[H\\E[2J", "\x1b[H\x1b[2J"},
      {"^H^?^[", "\x08\x7f\x1b"},
      {"\\r\\n\\t\\b\\f\\s\\l", "\r\n\t\b\f \n"},
      {"\\\\\\,\\:\\^", "\\,:^"},
      {"\\E]104\\007", "\x1b]104\x07"},
      {"\\0x\\200^@", "\200x\200\200"},
      {"\\E[H\\E[J$<50>", "\x1b[H\x1b[J$<50>"},
  };
  for (const auto& [source, bytes] : cases)
    EXPECT_EQ(testing::terminfoBytes(source), bytes) << source;
}

// What the program reads of a description is what infocmp prints of it:
// each string as held, each number (but the window's size) and flag, and
// every key string, the description's own (kDC5, kpADD) among them.
TEST(Capabilities, TheTableHoldsWhatInfocmpPrints) {
  for (const char* terminal : kTerminals) {
    SCOPED_TRACE(terminal);
    const testing::InfocmpEntry entry = testing::infocmp(terminal);
    ASSERT_TRUE(entry.found) << "infocmp knows no " << terminal;
    const testing::TerminalDescription description(terminal);
    ASSERT_TRUE(description.loaded());
    const auto capabilities = terminfo::Capabilities::ofCurrentTerminal();
    for (std::size_t i = 0; i < std::size(terminfo::kStringNames); ++i) {
      const std::string name(terminfo::kStringNames[i]);
      const auto found = entry.strings.find(name);
      EXPECT_EQ(capabilities.held(static_cast<terminfo::Str>(i)),
                found == entry.strings.end() ? std::string() : found->second)
          << name;
    }
    for (std::size_t i = 0; i < std::size(terminfo::kNumberNames); ++i) {
      const std::string name(terminfo::kNumberNames[i]);
      // ncurses answers with the window's size (or LINES and COLUMNS, or 24
      // by 80) where it can: not the description's.
      if (name == "lines" || name == "cols") continue;
      const auto found = entry.numbers.find(name);
      EXPECT_EQ(capabilities.number(static_cast<terminfo::Num>(i)),
                found == entry.numbers.end() ? -1 : found->second)
          << name;
    }
    for (std::size_t i = 0; i < std::size(terminfo::kFlagNames); ++i) {
      const std::string name(terminfo::kFlagNames[i]);
      EXPECT_EQ(capabilities.flag(static_cast<terminfo::Flag>(i)), entry.flags.count(name) == 1)
          << name;
    }
    const std::map<std::string, std::string> keys(capabilities.keys().begin(),
                                                  capabilities.keys().end());
    EXPECT_EQ(keys.size(), capabilities.keys().size()) << "a key read twice";
    EXPECT_EQ(keys, entry.keys());
  }
}

// The strings as the terminal receives them: a padding marker is padding
// (none on these terminals, which have XON/XOFF or need none), never text.
TEST(Capabilities, PaddingIsPutOutAndTheRestKeptAsHeld) {
  const testing::TerminalDescription description("vt100");
  ASSERT_TRUE(description.loaded());
  const auto capabilities = terminfo::Capabilities::ofCurrentTerminal();
  EXPECT_EQ(capabilities.held(terminfo::Str::clear), "\x1b[H\x1b[J$<50>");
  EXPECT_EQ(capabilities.out(terminfo::Str::clear), "\x1b[H\x1b[J");
  EXPECT_EQ(capabilities.out(terminfo::Str::rev), "\x1b[7m");
  EXPECT_EQ(terminfo::withParameters(capabilities.held(terminfo::Str::cup), 4, 9), "\x1b[5;10H");
  EXPECT_EQ(capabilities.out(terminfo::Str::hpa), "");  // vt100 has none
}

}  // namespace
}  // namespace dualreflex
