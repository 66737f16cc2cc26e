#pragma once
// The calls between the program and the page that hosts it (page.js): the
// only place that talks to JavaScript.
#include <string>
#include <string_view>
#include <vector>

#include "web/screen_lines.h"

namespace dualreflex::page {

/// Puts screen line `line` (0 to 24) on the page as `runs`.
void showLine(int line, const std::vector<TextRun>& runs);
/// Returns once keysArrived has been called, letting the browser run meanwhile.
void waitForKeys();
/// Wakes waitForKeys.
void keysArrived();
/// The time of the page's audio clock in seconds; negative while the browser
/// allows no sound.
double audioTime();
/// Sounds a square wave of `frequencyHz` from `start` to `stop` on the audio clock.
void scheduleTone(double frequencyHz, double start, double stop);
/// Lets the browser run for `seconds`.
void sleep(double seconds);
/// A steady clock in seconds.
double clockSeconds();
/// Appends one printed report to the paper view: its bytes and its text.
void addToPaper(std::string_view bytes, std::string_view text);
/// The program has ended with `status`; after a run-time error the error
/// line and the reason in words, both empty after the orderly end.
void programEnded(int status, const std::string& errorLine, const std::string& reason);

}  // namespace dualreflex::page
