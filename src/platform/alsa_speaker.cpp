#include "platform/alsa_speaker.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/shared_library.h"

namespace dualreflex {

namespace {

constexpr std::int16_t kAmplitude = 8000;
constexpr const char* kLibrary = "libasound.so.2";

// The few functions of the sound library that the speaker uses, looked up
// when the first tone sounds.
#define DUALREFLEX_ALSA_FUNCTIONS(X)            \
  X(setErrorHandler, snd_lib_error_set_handler) \
  X(open, snd_pcm_open)                         \
  X(nonblock, snd_pcm_nonblock)                 \
  X(setParams, snd_pcm_set_params)              \
  X(writei, snd_pcm_writei)                     \
  X(recover, snd_pcm_recover)                   \
  X(drain, snd_pcm_drain)                       \
  X(prepare, snd_pcm_prepare)                   \
  X(close, snd_pcm_close)                       \
  X(freeGlobal, snd_config_update_free_global)
struct Alsa {
  DUALREFLEX_ALSA_FUNCTIONS(DUALREFLEX_LIBRARY_MEMBER)
};

// Empty (nullptr) when the library or one of its functions cannot be had.
// Called from the tone player's thread only.
const Alsa* alsa() {
  static const SharedLibrary library(kLibrary);
  static Alsa table;
  static const bool complete = true DUALREFLEX_ALSA_FUNCTIONS(DUALREFLEX_LIBRARY_FIND);
  return complete ? &table : nullptr;
}

// ALSA reports trouble on standard error, which would land in the middle of
// the program's screen; a missing device only means the bell is used.
void quiet(const char*, int, const char*, int, const char*, ...) {}

std::vector<std::int16_t> squareWave(const Tone& tone, unsigned rate) {
  const auto sounding = static_cast<std::size_t>(std::lround(tone.durationSeconds() * rate));
  const auto silent = static_cast<std::size_t>(std::lround(tone.gapSeconds() * rate));
  std::vector<std::int16_t> samples(sounding + silent, 0);
  const double cycles = tone.frequencyHz() / rate;
  for (std::size_t i = 0; i < sounding; ++i) {
    const double phase = i * cycles - std::floor(i * cycles);
    samples[i] = phase < 0.5 ? kAmplitude : -kAmplitude;
  }
  return samples;
}

}  // namespace

AlsaSpeaker::~AlsaSpeaker() {
  // A tone still sounding (the end gave up waiting for it) or an opening
  // given up leaves the library to itself: the process is ending.
  if (givenUp_ || sounding_.load()) return;
  if (pcm_ != nullptr) alsa()->close(pcm_);
  if (tried_ && alsa() != nullptr) alsa()->freeGlobal();
}

namespace {

// The opening runs on a thread of its own so that it can be given up.
struct Opening {
  snd_pcm_t* pcm = nullptr;
};

void* openDefault(void* argument) {
  auto* opening = static_cast<Opening*>(argument);
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking, so that a device held by another program fails
  // at once instead of hanging the beep.
  const Alsa& a = *alsa();
  if (a.open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (a.nonblock(pcm, 0) < 0 ||
      a.setParams(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                  AlsaSpeaker::kSampleRate, 1, 100000) < 0) {
    a.close(pcm);
    return nullptr;
  }
  opening->pcm = pcm;
  return nullptr;
}

}  // namespace

bool AlsaSpeaker::open() {
  if (tried_) return pcm_ != nullptr;
  tried_ = true;
  if (alsa() == nullptr) return false;  // no sound library: the bell
  alsa()->setErrorHandler(quiet);
  auto* opening = new Opening;
  pthread_t opener;
  if (pthread_create(&opener, nullptr, openDefault, opening) != 0) {
    delete opening;
    return false;
  }
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  const auto timeout = std::chrono::duration_cast<std::chrono::nanoseconds>(kOpenTimeout).count();
  deadline.tv_nsec += timeout % 1000000000;
  deadline.tv_sec += timeout / 1000000000 + deadline.tv_nsec / 1000000000;
  deadline.tv_nsec %= 1000000000;
  if (pthread_timedjoin_np(opener, nullptr, &deadline) != 0) {
    // Stop it at its next read or open, so that it reads no further (a
    // configuration of endless zeros grows without bound); its few
    // allocations stay behind.
    pthread_cancel(opener);
    pthread_detach(opener);
    // The thread may still write to its opening: it stays, reachable.
    static auto* abandoned = new std::vector<Opening*>;  // never destroyed
    abandoned->push_back(opening);
    givenUp_ = true;
    return false;
  }
  pcm_ = opening->pcm;
  delete opening;
  return pcm_ != nullptr;
}

void AlsaSpeaker::sound(const Tone& tone) {
  sounding_ = true;
  const auto start = std::chrono::steady_clock::now();
  const auto length = std::chrono::duration<double>(tone.durationSeconds() + tone.gapSeconds());
  if (open()) {
    const std::vector<std::int16_t> samples = squareWave(tone, kSampleRate);
    std::size_t done = 0;
    while (done < samples.size()) {
      const snd_pcm_sframes_t n =
          alsa()->writei(pcm_, samples.data() + done, samples.size() - done);
      if (n >= 0) {
        done += static_cast<std::size_t>(n);
      } else if (alsa()->recover(pcm_, static_cast<int>(n), 1) < 0) {
        break;
      }
    }
    alsa()->drain(pcm_);
    alsa()->prepare(pcm_);
  } else {
    bell_();
  }
  // A device that takes samples faster than it plays them still keeps the
  // tone's length.
  std::this_thread::sleep_until(
      start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(length));
  sounding_ = false;
}

}  // namespace dualreflex
