#pragma once
#include <functional>

#include "console/speaker.h"

typedef struct _snd_pcm snd_pcm_t;

namespace dualreflex {

/// Sounds each tone as a square wave on ALSA's "default" PCM, opened when the
/// first tone sounds. Where no PCM can be opened it rings `bell` instead and
/// keeps the same timing.
class AlsaSpeaker : public Speaker {
 public:
  static constexpr unsigned kSampleRate = 48000;

  explicit AlsaSpeaker(std::function<void()> bell) : bell_(std::move(bell)) {}
  ~AlsaSpeaker() override;

  void sound(const Tone& tone) override;

 private:
  bool open();

  std::function<void()> bell_;
  snd_pcm_t* pcm_ = nullptr;
  bool tried_ = false;
};

}  // namespace dualreflex
