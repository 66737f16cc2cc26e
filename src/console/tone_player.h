#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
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
  /// How long the waiting tones take to sound, gaps included.
  double totalSeconds() const {
    double total = 0;
    for (const Tone& t : tones_) total += t.durationSeconds() + t.gapSeconds();
    return total;
  }

 private:
  std::deque<Tone> tones_;
};

/// Where the screen's tones go: sounded in order in the background, and
/// waited for at the end. TonePlayer sounds them on a thread through a
/// Speaker; a host without threads brings its own.
class ToneSink {
 public:
  virtual ~ToneSink() = default;
  /// Queues `tone` and returns at once (or once there is room).
  virtual void play(const Tone& tone) = 0;
  /// Returns when the queued tones have sounded, true then; false when the
  /// wait was given up because they did not finish in time.
  virtual bool waitForTones() = 0;
};

/// Sounds queued tones one after another on a thread of its own, which runs
/// while there are tones and ends when the queue is empty. The speaker is
/// shared with that thread: a thread that outlives the player (a speaker that
/// never returned) keeps it alive, so nothing it uses is ever destroyed
/// under it.
class TonePlayer : public ToneSink {
 public:
  /// What the end allows a speaker beyond the length of the tones it waits for.
  static constexpr std::chrono::milliseconds kEndMargin{500};

  explicit TonePlayer(std::shared_ptr<Speaker> speaker)
      : state_(std::make_shared<State>(std::move(speaker))) {}
  ~TonePlayer() override;
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  /// Queues `tone` (waiting for room when 32 are waiting) and returns at once;
  /// drops it once waitForTones has given up on the speaker.
  void play(const Tone& tone) override;
  /// Returns when the queue is empty and the player has stopped, true then;
  /// or false once the tones waiting and sounding have had their length and
  /// kEndMargin more, and at once after that: a speaker that never finishes
  /// does not hold up the end.
  bool waitForTones() override;

 private:
  // Shared with the player thread, which may outlive a player that gave up on it.
  struct State {
    explicit State(std::shared_ptr<Speaker> s) : speaker(std::move(s)) {}
    const std::shared_ptr<Speaker> speaker;
    std::mutex mutex;
    std::condition_variable changed;
    ToneQueue queue;
    bool running = false;
    double soundingSeconds = 0;  // the length of the tone now sounding
  };
  static void run(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  std::thread thread_;
  bool stuck_ = false;
};

}  // namespace dualreflex
