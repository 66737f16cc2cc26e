#pragma once
#include <vector>

#include "console/tone_player.h"

namespace dualreflex {

/// The screen's tones on the page's audio clock: each is scheduled to start
/// when the one before it ends, so they sound in order in the background
/// while the program goes on, and the end waits for them. Like TonePlayer,
/// it waits for room when 32 are waiting, and a wait for the end gives up
/// after the tones' length and TonePlayer::kEndMargin more (the tones are
/// dropped from then on). While the browser allows no sound (before a first
/// key, say) a tone is dropped at once.
class WebTones : public ToneSink {
 public:
  void play(const Tone& tone) override;
  bool waitForTones() override;

 private:
  /// Forgets the tones that have ended by audio time `now`.
  void forgetEnded(double now);

  std::vector<double> ends_;  // of the tones scheduled, in order, on the audio clock
  bool stuck_ = false;
};

}  // namespace dualreflex
