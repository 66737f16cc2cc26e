/*
 * Lines tones up on the audio clock by keeping the time when each scheduled one, its gap included,
 * is over. A new tone starts at the last of these times, and the final wait sleeps until it has
 * passed. Once that wait gives up, stuck_ stays set and both calls return at once.
 */
#include "web/web_tones.h"

#include <algorithm>
#include <chrono>

#include "web/page.h"

namespace dualreflex {

namespace {
constexpr double kEndMarginSeconds = std::chrono::duration<double>(TonePlayer::kEndMargin).count();
}  // namespace

void WebTones::forgetEnded(double now) {
  // The ends ascend, so the ended tones come first: from {1.0, 1.5, 2.0} at 1.5, only 2.0 stays.
  ends_.erase(ends_.begin(),
              std::find_if(ends_.begin(), ends_.end(), [now](double end) { return end > now; }));
}

void WebTones::play(const Tone& tone) {
  if (stuck_) return;
  double now = page::audioTime();
  if (now < 0) return;  // no sound allowed: dropped
  forgetEnded(now);
  // The tone sounding and 32 waiting: wait for the first to end.
  while (ends_.size() > ToneQueue::kCapacity) {
    page::sleep(ends_.front() - now);
    now = page::audioTime();
    if (now < 0) return;
    forgetEnded(now);
  }
  const double start = ends_.empty() ? now : std::max(now, ends_.back());
  const double stop = start + tone.durationSeconds();
  page::scheduleTone(tone.frequencyHz(), start, stop);
  ends_.push_back(stop + tone.gapSeconds());
}

bool WebTones::waitForTones() {
  if (stuck_) return false;
  double now = page::audioTime();
  if (now < 0 || ends_.empty() || ends_.back() <= now) {
    ends_.clear();
    return true;  // nothing left that could still sound
  }
  // Measured on the steady clock, since an audio clock that stalls would never reach the last end.
  const double deadline = page::clockSeconds() + (ends_.back() - now) + kEndMarginSeconds;
  while (true) {
    page::sleep(std::min(ends_.back() - now, deadline - page::clockSeconds()));
    now = page::audioTime();
    if (now < 0 || ends_.back() <= now) {
      ends_.clear();
      return true;
    }
    if (page::clockSeconds() >= deadline) {
      ends_.clear();
      stuck_ = true;
      return false;
    }
  }
}

}  // namespace dualreflex
