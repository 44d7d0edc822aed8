/*
 * Checks the frame functions through tables of inputs and expected results, with no window or
 * display needed. The text tests cover writing and reading, the stored-frame test runs parsing,
 * size limits and screen choice together, and the last one covers centring.
 */
#include "ov_views/shell/frames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ov_views::shell {
namespace {

using panel_window::frame_text;
using panel_window::read_frame_text;
using panel_window::stored_frame;

// Each case runs both ways, so the text must also read back as an equal frame.
TEST(FrameText, WritesShortestNumbersWithoutExponent) {
  const struct {
    Frame frame;
    std::string text;
  } cases[] = {
      {{120, 64, 1040, 440}, "120,64,1040,440"},
      {{120.5f, 64, 1040, 440}, "120.5,64,1040,440"},
      {{-1440, -180.25f, 1920, 1080}, "-1440,-180.25,1920,1080"},
      {{0.1f, 0, 1e-7f, 3e9f}, "0.1,0,0.0000001,3000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frame_text(c.frame), c.text);
    EXPECT_EQ(read_frame_text(c.text), c.frame) << c.text;
  }
}

TEST(FrameText, ReadsFourFiniteNumbersAfterTheLastColon) {
  const struct {
    const char* entry;
    std::optional<Frame> frame;
  } cases[] = {
      {"modulation:200,150,1100,500", Frame{200, 150, 1100, 500}},
      {"a:b:1,2,3,4", Frame{1, 2, 3, 4}},
      {"+1,-2,3e2,4.5", Frame{1, -2, 300, 4.5f}},
      {"1,2,3", std::nullopt},
      {"1,2,3,4,5", std::nullopt},
      {"200,150,1100,500,", std::nullopt},
      {"200, 150,1100,500", std::nullopt},
      {" 200,150,1100,500", std::nullopt},
      {"200,150,inf,500", std::nullopt},
      {"200,150,nan,500", std::nullopt},
      {"200,150,1e39,500", std::nullopt},  // beyond single precision
      {"200,,1100,500", std::nullopt},
      {"200,150,1100,500:", std::nullopt},
      {"", std::nullopt},
      {"+-1,2,3,4", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_frame_text(c.entry), c.frame) << c.entry;
}

TEST(StoredFrame, FirstReadableEntryDecides) {
  // The screens share the edge at x 1920, and the second is 56 points shorter, so the bottom limit
  // depends on which screen wins.
  const std::vector<Frame> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  const struct {
    std::vector<std::string> entries;
    std::optional<Frame> chosen;
  } cases[] = {
      {{"modulation:200,150,1100,500"}, Frame{200, 150, 1100, 500}},
      {{"1,2,3", "200,150,1100,500"}, Frame{200, 150, 1100, 500}},
      // The first readable entry is too narrow: the default, not the second.
      {{"200,150,900,500", "200,150,1100,500"}, std::nullopt},
      {{"200,150,1100,299"}, std::nullopt},
      {{"200,150,976,300"}, Frame{200, 150, 976, 300}},
      {{"200,150,1100,500,"}, std::nullopt},
      {{"200, 150,1100,500"}, std::nullopt},
      {{}, std::nullopt},
      // On the second screen only.
      {{"2000,100,1100,500"}, Frame{2000, 100, 1100, 500}},
      // Off every screen: a display that has since gone.
      {{"3200,0,1100,500"}, std::nullopt},
      {{"-1100,0,1100,500"}, std::nullopt},
      // A frame partly off screen comes back whole onto the screen.
      {{"-1096,-496,1100,500"}, Frame{0, 0, 1100, 500}},
      {{"-830,300,1100,500"}, Frame{0, 300, 1100, 500}},
      // Across both screens: onto the one it overlaps most.
      {{"1700,800,1100,500"}, Frame{1920, 524, 1100, 500}},
      {{"1000,700,1100,500"}, Frame{820, 580, 1100, 500}},
      // Larger than that screen: its extent.
      {{"1900,0,1400,1100"}, Frame{1920, 0, 1280, 1024}},
  };
  // In the case at 1700,800 the first screen shares 220 × 280 = 61600 and the second 880 × 224 =
  // 197120, so the second wins and y drops to 1024 - 500 = 524. The case at -1096,-496 shares just
  // 4 × 4 points, yet that is enough to bring it back, while -1100 only touches the edge and
  // yields none.
  for (const auto& c : cases) {
    // front() on an empty vector is undefined, hence the "none" label for the case without
    // entries.
    EXPECT_EQ(stored_frame(c.entries, screens), c.chosen) << (c.entries.empty() ? "none" : c.entries.front());
  }
  // This frame reads and is large enough, so only the missing screens can make the result empty.
  EXPECT_EQ(stored_frame(std::vector<std::string>{"0,0,1100,500"}, {}), std::nullopt) << "no screens at all";
}

TEST(Centred, KeepsTheSizeUnlessTheDisplayIsSmaller) {
  EXPECT_EQ(centred(1280, 800, Frame{0, 0, 1920, 1080}), (Frame{320, 140, 1280, 800}));
  // A display away from the origin shows that its offset is added: 1920 + (1280 - 1040) / 2 = 2040
  // and -200 + (1024 - 440) / 2 = 92.
  EXPECT_EQ(centred(1040, 440, Frame{1920, -200, 1280, 1024}), (Frame{2040, 92, 1040, 440}));
  EXPECT_EQ(centred(1280, 800, Frame{0, 0, 1024, 768}), (Frame{0, 0, 1024, 768}));
  EXPECT_EQ(centred(780, 600, std::nullopt), (Frame{0, 0, 780, 600}));
}

}  // namespace
}  // namespace ov_views::shell
