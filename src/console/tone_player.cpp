#include "console/tone_player.h"

namespace dualreflex {

TonePlayer::~TonePlayer() {
  if (!stuck_) waitForTones();
  // A speaker that never returned keeps its thread, which keeps the state
  // and the speaker alive: nothing here is destroyed under it.
  if (thread_.joinable()) thread_.detach();
}

void TonePlayer::play(const Tone& tone) {
  if (stuck_) return;  // the speaker never came back: nothing more can sound
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [this] { return !state_->queue.full(); });
  state_->queue.append(tone);
  if (state_->running) return;
  // The previous player thread has already left its loop; joining is quick.
  if (thread_.joinable()) thread_.join();
  state_->running = true;
  thread_ = std::thread(&TonePlayer::run, state_);
}

bool TonePlayer::waitForTones() {
  if (stuck_) return false;  // given up once, for good
  std::unique_lock lock(state_->mutex);
  const double seconds = state_->soundingSeconds + state_->queue.totalSeconds();
  const auto deadline = std::chrono::steady_clock::now() + kEndMargin +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
  if (!state_->changed.wait_until(lock, deadline, [this] { return !state_->running; })) {
    stuck_ = true;
    return false;
  }
  if (thread_.joinable()) {
    std::thread finished = std::move(thread_);
    lock.unlock();
    finished.join();
  }
  return true;
}

void TonePlayer::run(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  while (!state->queue.empty()) {
    const Tone tone = state->queue.takeOut();
    state->soundingSeconds = tone.durationSeconds() + tone.gapSeconds();
    state->changed.notify_all();  // room for a waiting beep
    lock.unlock();
    state->speaker->sound(tone);
    lock.lock();
    state->soundingSeconds = 0;
  }
  state->running = false;
  state->changed.notify_all();
}

}  // namespace dualreflex
