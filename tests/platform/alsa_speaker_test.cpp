/*
 * Sounds beeps through AlsaSpeaker under ALSA setups chosen by an environment variable: a PCM that
 * writes to a file, a card that is not there, and configurations that never finish loading. A
 * counter in the bell callback tells whether the speaker fell back, and the sample count or the
 * elapsed time tells whether the beep kept its length. The variable holds for the whole process
 * and is not put back, so each test sets it before it builds a speaker.
 */
#include "platform/alsa_speaker.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace dualreflex {
namespace {

// Points ALSA's "default" PCM at a file and sounds one beep into it.
TEST(AlsaSpeaker, BeepIsASquareWaveOf800HzFor0_247Seconds) {
  // A writable array, because mkdtemp replaces the X's in place.
  char dir[] = "/tmp/dualreflex-alsa-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string samplesPath = std::string(dir) + "/beep.raw";
  const std::string configPath = std::string(dir) + "/asound.conf";
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // ALSA reads it.
  std::ofstream(configPath) << "pcm.!default {\n"
                               "  type file\n"
                               "  slave { pcm { type null } }\n"
                               "  file \""
                            << samplesPath
                            << "\"\n"
                               "  format \"raw\"\n"
                               "}\n";
  setenv("ALSA_CONFIG_PATH", configPath.c_str(), 1);

  int bells = 0;
  {
    // The inner block destroys the speaker before the sample file is read.
    AlsaSpeaker speaker([&bells] { ++bells; });
    speaker.sound(kBeepTone);
  }
  EXPECT_EQ(bells, 0);

  std::ifstream in(samplesPath, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  const double seconds = static_cast<double>(samples.size()) / AlsaSpeaker::kSampleRate;
  EXPECT_NEAR(seconds, 0.247, 0.01);

  int rises = 0;
  std::size_t levels = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // A sample counts if it is not zero and is as far from zero as the first one, so a ramp or a
    // silent gap makes the count fall short.
    if (samples[i] != 0 && std::abs(samples[i]) == std::abs(samples[0])) ++levels;
    // Counts one rise per period: 799.7 Hz over 0.247 seconds gives about 197.
    if (i > 0 && samples[i - 1] < 0 && samples[i] > 0) ++rises;
  }
  EXPECT_EQ(levels, samples.size()) << "two levels only: a square wave";
  // The tolerance of 8 Hz is about two rises in 0.247 seconds.
  EXPECT_NEAR(rises / seconds, 799.7, 8);

  unlink(samplesPath.c_str());
  unlink(configPath.c_str());
  rmdir(dir);
}

TEST(AlsaSpeaker, WithoutASoundDeviceTheBellRingsAndTheTimingStays) {
  char dir[] = "/tmp/dualreflex-alsa-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string configPath = std::string(dir) + "/asound.conf";
  std::ofstream(configPath) << "pcm.!default { type hw card 99 }\n";
  setenv("ALSA_CONFIG_PATH", configPath.c_str(), 1);

  int bells = 0;
  AlsaSpeaker speaker([&bells] { ++bells; });
  const auto start = std::chrono::steady_clock::now();
  speaker.sound(kBeepTone);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(bells, 1);
  // Only a lower bound, as a busy machine may take longer; an earlier return would mean that the
  // fallback skipped the beep's length.
  EXPECT_GE(took.count(), 0.247);
  unlink(configPath.c_str());
  rmdir(dir);
}

// Last in this file: the sound library is left stuck for the rest of the
// process (each test runs in a process of its own under CTest).
TEST(AlsaSpeaker, ADeviceThatNeverOpensIsGivenUpForTheBell) {
  // The first gives bytes without end; opening the second for reading blocks until a writer comes.
  for (const char* config : {"/dev/zero", "fifo"}) {
    SCOPED_TRACE(config);
    char dir[] = "/tmp/dualreflex-alsa-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = config;
    if (path == "fifo") {
      path = std::string(dir) + "/asound.fifo";
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);  // never opened for writing
    }
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    int bells = 0;
    auto* speaker = new AlsaSpeaker([&bells] { ++bells; });
    const auto start = std::chrono::steady_clock::now();
    speaker->sound(kBeepTone);
    speaker->sound(kBeepTone);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(bells, 2);
    // The first tone waits for the opening at most; the second not at all.
    EXPECT_LT(took.count(), 2 * 0.247 + 1.5);
    delete speaker;
    // Only the FIFO was made here; /dev/zero belongs to the system.
    if (path != config) unlink(path.c_str());
    rmdir(dir);
  }
}

}  // namespace
}  // namespace dualreflex
