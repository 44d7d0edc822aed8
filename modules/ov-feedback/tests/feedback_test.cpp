/*
 * Checks when a clip reaches the player and how the stored preference becomes the first on or off
 * state. The first test uses a fake player that records what it is given, and its steps build on
 * one another through the same Feedback object. The second opens real preference files in a
 * temporary directory.
 */
#include "ov_feedback/feedback.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ov_audio/fake_pcm_player.h"
#include "ov_prefs/native_prefs.h"

namespace ov_feedback {
namespace {

namespace fs = std::filesystem;

TEST(Feedback, PlaysOnlyWhileOnAndUntilTheOutputFails) {
  Feedback feedback(true);
  ov_audio::FakePcmPlayer player;
  feedback.play(1, player);
  // Index 9 is clamped to 6, which the comparison with a fresh render(6) confirms below.
  feedback.play(9, player);
  ASSERT_EQ(player.played.size(), 2u);
  EXPECT_EQ(player.played[0].samples, feedback.sound(1));
  EXPECT_EQ(player.played[0].format.sample_rate, 48000u);
  EXPECT_EQ(player.played[0].format.channels, 1u);
  EXPECT_EQ(player.played[1].samples, render(6));

  feedback.set_sound_on(false);
  feedback.play(0, player);
  EXPECT_EQ(player.played.size(), 2u);

  feedback.set_sound_on(true);
  player.failing = true;
  feedback.play(0, player);
  EXPECT_FALSE(feedback.output_working());
  // The player works again, but the earlier failure is remembered, so the count stays at 2.
  player.failing = false;
  feedback.play(0, player);
  EXPECT_EQ(player.played.size(), 2u);
}

TEST(Feedback, SoundIsOnUnlessThePreferenceSaysOff) {
  const char* base = std::getenv("ORVELUNE_TEST_TMP");
  const fs::path root = base ? base : fs::temp_directory_path();
  fs::create_directories(root);
  // mkdtemp overwrites the X characters in place, so it needs a writable string.
  std::string pattern = (root / "feedback-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  const fs::path file = dir / "prefs.json";

  const struct {
    const char* stored;  // the file, or nothing
    const char* override_text;
    // The object in the fourth row is no usable bool and falls back to on; in the last row the
    // override beats the stored true.
    bool on;
  } cases[] = {
      {nullptr, nullptr, true},
      {R"({"soundEnabled": false})", nullptr, false},
      {R"({"soundEnabled": "NO"})", nullptr, false},
      {R"({"soundEnabled": {"base64": "AA=="}})", nullptr, true},
      {R"({"soundEnabled": true})", "NO", false},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    if (c.stored) std::ofstream(file) << c.stored;
    ov_prefs::NativePrefs::Overrides overrides;
    if (c.override_text) overrides[ov_prefs::Key::soundEnabled] = c.override_text;
    const auto prefs = ov_prefs::NativePrefs::open(file, overrides);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(initial_sound_on(*prefs), c.on) << (c.stored ? c.stored : "nothing stored");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ov_feedback
