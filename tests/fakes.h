#pragma once
// Headless stand-ins for the terminal, keyboard, speaker and printer, and a
// harness that wires the whole program to them.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/codes.h"
#include "calculator/design.h"
#include "calculator/program.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/tone_player.h"
#include "printer/printer_output.h"

namespace dualreflex::testing {

/// An in-memory 80 x 25 grid.
class FakeDisplay : public Display {
 public:
  bool selectDisplayMode() override { return available; }
  std::string whyUnavailable() const override { return why; }
  void show(const CellGrid& g) override {
    ++shows;
    grid = g;
  }
  void restoreDisplay() override { restored = true; }

  bool available = true;
  std::string why;  // why it is not available
  bool restored = false;
  int shows = 0;
  CellGrid grid{};
};

/// Thrown when the program asks for a key after the script has run out: the
/// test looks at the program as it waits there.
struct KeysExhausted {};

/// Keys typed from a script. In a script text, every byte is a key with that
/// code; use the helpers below for keys without a character. With
/// `inputEnds` set, the end of the script is the end of the terminal's input.
class ScriptedKeyboard : public Keyboard {
 public:
  std::optional<KeyPress> nextKey() override {
    if (keys.empty()) {
      if (inputEnds) return std::nullopt;
      throw KeysExhausted{};
    }
    const KeyPress k = keys.front();
    keys.pop_front();
    return k;
  }
  void type(const std::string& text) {
    for (const char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0});
  }
  void press(KeyPress k) { keys.push_back(k); }

  std::deque<KeyPress> keys;
  bool inputEnds = false;
};

inline constexpr KeyPress kLeftArrow{code::kNone, scan::kLeft};
inline constexpr KeyPress kUpArrow{code::kNone, scan::kUp};
inline constexpr KeyPress kEnterKey{code::kCarriageReturn, scan::kEnter};
inline constexpr KeyPress kEscapeKey{code::kEscape, scan::kEscape};
inline constexpr KeyPress kBackspaceKey{code::kBackspace, scan::kBackspace};

/// Records every tone with its start time; sounds nothing and takes no time.
class RecordingSpeaker : public Speaker {
 public:
  struct Sounded {
    Tone tone;
    std::chrono::steady_clock::time_point start;
  };
  void sound(const Tone& tone) override {
    std::lock_guard lock(mutex);
    sounded.push_back({tone, std::chrono::steady_clock::now()});
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return sounded.size();
  }

  std::mutex mutex;
  std::vector<Sounded> sounded;
};

/// A printer that keeps every byte and can fail with a given status at a given byte.
class FakePrinterPort : public PrinterPort {
 public:
  std::uint8_t sendByte(std::uint8_t byte) override {
    ++attempts;
    if (faultAt && paper.size() == *faultAt) return faultStatus;
    paper.push_back(static_cast<char>(byte));
    return 0;
  }
  std::uint8_t endJob() override {
    ++jobs;
    return 0;
  }

  std::string paper;
  int jobs = 0;
  std::size_t attempts = 0;  // bytes offered, taken or not
  std::optional<std::size_t> faultAt;
  std::uint8_t faultStatus = 0;
};

/// A screen on an in-memory display with a recording speaker.
struct ScreenRig {
  FakeDisplay display;
  std::shared_ptr<RecordingSpeaker> sharedSpeaker = std::make_shared<RecordingSpeaker>();
  RecordingSpeaker& speaker = *sharedSpeaker;
  TonePlayer tones{sharedSpeaker};
  Screen screen{display, tones};
};

/// The whole program against the fakes.
struct Harness : ScreenRig {
  ScriptedKeyboard keyboard;
  LineInput input{screen, keyboard};
  FakePrinterPort port;
  PrinterOutput paper{port};
  Program program{screen, input, paper};

  /// Runs the program until it ends or the keys run out.
  std::optional<Outcome> run();
};

/// Makes the next allocation of this thread fail with std::bad_alloc.
void failNextAllocation();
/// The bytes that operator new handed out on this thread so far.
std::size_t bytesAllocated();

/// The worked metric design (VB 60, F1 40, D 5), computed.
DesignRecord workedDesign();

/// The grid as 25 lines of text, trailing blanks dropped, joined by newlines.
std::string screenText(const CellGrid& grid);
/// One line of the grid (1 to 25), trailing blanks dropped.
std::string lineText(const CellGrid& grid, int line);
/// The cells shown inverted, as "line:column" items.
std::vector<std::string> invertedCells(const CellGrid& grid);

}  // namespace dualreflex::testing
