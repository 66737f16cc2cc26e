#pragma once
#include <atomic>
#include <chrono>
#include <functional>

#include "console/speaker.h"

typedef struct _snd_pcm snd_pcm_t;

namespace dualreflex {

/// Sounds each tone as a square wave on ALSA's "default" PCM, opened when the
/// first tone sounds. Where no PCM can be opened it rings `bell` instead and
/// keeps the same timing. A PCM that has not opened within kOpenTimeout (a
/// configuration that never ends, a FIFO without writer) is given up for the
/// rest of the run.
class AlsaSpeaker : public Speaker {
 public:
  static constexpr unsigned kSampleRate = 48000;
  static constexpr std::chrono::milliseconds kOpenTimeout{500};

  explicit AlsaSpeaker(std::function<void()> bell) : bell_(std::move(bell)) {}
  ~AlsaSpeaker() override;

  void sound(const Tone& tone) override;

 private:
  bool open();

  std::function<void()> bell_;
  snd_pcm_t* pcm_ = nullptr;
  bool tried_ = false;
  bool givenUp_ = false;  // the sound library may be stuck inside; never call it again
  std::atomic<bool> sounding_{false};
};

}  // namespace dualreflex
