#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "console/speaker.h"
#include "console/tone.h"

namespace dualreflex {

/// The tones waiting to be sounded, first in first out, at most 32. Not
/// locked by itself: the TonePlayer appends and takes out under its own lock.
class ToneQueue {
 public:
  static constexpr std::size_t kCapacity = 32;
  bool full() const { return tones_.size() >= kCapacity; }
  bool empty() const { return tones_.empty(); }
  void append(const Tone& tone) { tones_.push_back(tone); }
  Tone takeOut() {
    Tone t = tones_.front();
    tones_.pop_front();
    return t;
  }

 private:
  std::deque<Tone> tones_;
};

/// Sounds queued tones one after another on a thread of its own, which runs
/// while there are tones and ends when the queue is empty.
class TonePlayer {
 public:
  explicit TonePlayer(Speaker& speaker) : speaker_(speaker) {}
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  /// Queues `tone` (waiting for room when 32 are waiting) and returns at once.
  void play(const Tone& tone);
  /// Returns when the queue is empty and the player has stopped.
  void waitForTones();

 private:
  void run();

  Speaker& speaker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ToneQueue queue_;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace dualreflex
