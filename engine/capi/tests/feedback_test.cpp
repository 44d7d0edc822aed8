// Feedback sounds, haptics and the support roots document across the
// interface.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "boundary.h"
#include "orvelune/ov_capi.h"
#include "orvelune/testing/pulse_server.h"

namespace orvelune {
namespace {

// Calls the feedback sound, haptic and support roots functions through the C interface and
// compares what they return with the text they leave in capi::lastError(). The sound tests come in
// two kinds: arguments judged before any output is needed, and a valid click sent while a
// NoPulseServer is in scope, which has to come back as unavailable. The last test works by
// changing XDG_DATA_HOME, which is state of the whole process.
TEST(FeedbackSounds, RefusalsComeInOrder) {
  const std::vector<float> valid(480, 0.1f);
  std::vector<float> nan = valid;
  // Only the last of the 480 samples is NaN, so a check that stopped early would let the buffer
  // through.
  nan.back() = std::numeric_limits<float>::quiet_NaN();
  // NULL is accepted with count 0 and refused with count 3. The fourth row claims 2^32 samples
  // over a buffer of 480, so the length has to be refused before the samples are read.
  const struct {
    const float* samples;
    std::uint64_t count;
    double rate;
    ov_status status;
    const char* message;
  } cases[] = {
      {nullptr, 0, 44100, OV_STATUS_OK, ""},
      {nullptr, 3, 44100, OV_STATUS_INVALID_ARGUMENT, "feedback samples are NULL"},
      {valid.data(), valid.size(), 44100, OV_STATUS_INVALID_ARGUMENT, "feedback samples must be 48000 Hz"},
      {valid.data(), std::uint64_t(1) << 32, 48000, OV_STATUS_INVALID_ARGUMENT, "feedback sound is too long"},
      {nan.data(), nan.size(), 48000, OV_STATUS_INVALID_ARGUMENT, "feedback samples contain a non-finite value"},
  };
  for (const auto& c : cases) {
    // The accepted row expects an empty text, so whatever an earlier call left has to be gone
    // first.
    capi::lastError() = "";
    EXPECT_EQ(ov_feedback_play_pcm(c.samples, c.count, c.rate), c.status) << c.message;
    EXPECT_EQ(capi::lastError(), c.message);
  }
}

TEST(FeedbackSounds, WithoutASoundServerTheOutputIsUnavailable) {
  orvelune::test_support::NoPulseServer nowhere;
  const std::vector<float> click(480, 0.1f);
  EXPECT_EQ(ov_feedback_play_pcm(click.data(), click.size(), 48000), OV_STATUS_UNAVAILABLE);
  EXPECT_FALSE(capi::lastError().empty());
}

TEST(Haptics, KnownPatternsDoNothing) {
  for (const std::uint32_t pattern : {OV_HAPTIC_GENERIC, OV_HAPTIC_ALIGNMENT, OV_HAPTIC_LEVEL_CHANGE}) {
    EXPECT_EQ(ov_feedback_haptic(pattern), OV_STATUS_OK);
  }
  // The message prints the pattern unsigned: the second value reads 4294967295, not -1.
  for (const std::uint32_t pattern : {3u, 4294967295u}) {
    EXPECT_EQ(ov_feedback_haptic(pattern), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(capi::lastError(), "unknown haptic pattern " + std::to_string(pattern));
  }
}

TEST(SupportRoots, SortedKeysAndPlainSlashes) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied, because the setenv below may invalidate the pointer that getenv returned.
  const std::string previous = saved != nullptr ? saved : "";
  ::setenv("XDG_DATA_HOME", "/srv/data \"home\"", 1);
  const ov_string text = ov_support_roots_json();
  ASSERT_NE(text.data, nullptr);
  EXPECT_EQ(std::string(text.data, text.length),
            "{\"looks_core\":\"/srv/data \\\"home\\\"/Orvelune/Looks\","
            "\"plugin_refresh_lock\":\"/srv/data \\\"home\\\"/Orvelune/.PluginRefresh.lock\"}");
  ov_string_free(text);
  if (saved != nullptr) {
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace orvelune
