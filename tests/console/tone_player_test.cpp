#include "console/tone_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "fakes.h"

namespace dualreflex::testing {
namespace {

// A speaker that holds each tone until the test lets it go.
class GatedSpeaker : public Speaker {
 public:
  void sound(const Tone&) override {
    started.fetch_add(1);
    while (!open.load()) std::this_thread::yield();
    finished.fetch_add(1);
  }
  std::atomic<bool> open{false};
  std::atomic<int> started{0}, finished{0};
};

TEST(TonePlayer, TonesSoundInOrderInTheBackgroundAndTheEndWaitsForAll) {
  auto shared = std::make_shared<RecordingSpeaker>();
  RecordingSpeaker& speaker = *shared;
  TonePlayer player(shared);
  player.play(kBeepTone);
  player.play(Tone{100, 1, 0});
  player.waitForTones();
  ASSERT_EQ(speaker.count(), 2u);
  EXPECT_EQ(speaker.sounded[0].tone.divisor, 1492);
  EXPECT_EQ(speaker.sounded[1].tone.divisor, 100);
  EXPECT_LE(speaker.sounded[0].start, speaker.sounded[1].start);
  // The player starts again after it has gone idle.
  player.play(kBeepTone);
  player.waitForTones();
  EXPECT_EQ(speaker.count(), 3u);
}

TEST(TonePlayer, BeepReturnsAtOnceUntil32AreWaitingThenWaitsForRoom) {
  auto shared = std::make_shared<GatedSpeaker>();
  GatedSpeaker& speaker = *shared;
  TonePlayer player(shared);
  player.play(kBeepTone);
  while (speaker.started.load() == 0) std::this_thread::yield();
  for (int i = 0; i < 32; ++i) player.play(kBeepTone);  // none of these may block

  std::atomic<bool> thirtyThirdQueued{false};
  std::thread extra([&] {
    player.play(kBeepTone);
    thirtyThirdQueued = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(thirtyThirdQueued.load());
  speaker.open = true;
  extra.join();
  player.waitForTones();
  EXPECT_EQ(speaker.finished.load(), 34);
}

TEST(TonePlayer, TheEndDoesNotWaitForeverForASpeakerThatNeverReturns) {
  // Its thread stays in sound() to the end of the tests, and keeps the
  // speaker alive after the player and this test have let go of it.
  auto speaker = std::make_shared<GatedSpeaker>();
  const std::weak_ptr<GatedSpeaker> kept = speaker;
  const auto start = std::chrono::steady_clock::now();
  {
    TonePlayer player(speaker);
    player.play(kBeepTone);
    player.play(kBeepTone);
    EXPECT_FALSE(player.waitForTones());
  }
  // Two beeps' length and the margin, not forever.
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, TonePlayer::kEndMargin);
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(speaker->finished.load(), 0);
  speaker.reset();
  EXPECT_FALSE(kept.expired());
}

TEST(TonePlayer, BeepTimingIsThePcTimersDivisorAndTicks) {
  EXPECT_NEAR(kBeepTone.frequencyHz(), 799.7, 0.05);
  EXPECT_NEAR(kBeepTone.durationSeconds(), 0.247, 0.0005);
}

}  // namespace
}  // namespace dualreflex::testing
