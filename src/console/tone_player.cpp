#include "console/tone_player.h"

namespace dualreflex {

TonePlayer::~TonePlayer() { waitForTones(); }

void TonePlayer::play(const Tone& tone) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !queue_.full(); });
  queue_.append(tone);
  if (running_) return;
  // The previous player thread has already left its loop; joining is quick.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  thread_ = std::thread(&TonePlayer::run, this);
}

void TonePlayer::waitForTones() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !running_; });
  if (thread_.joinable()) {
    std::thread finished = std::move(thread_);
    lock.unlock();
    finished.join();
  }
}

void TonePlayer::run() {
  std::unique_lock lock(mutex_);
  while (!queue_.empty()) {
    const Tone tone = queue_.takeOut();
    changed_.notify_all();  // room for a waiting beep
    lock.unlock();
    speaker_.sound(tone);
    lock.lock();
  }
  running_ = false;
  changed_.notify_all();
}

}  // namespace dualreflex
