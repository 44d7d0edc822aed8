// The categories built from the engine's schema, their descriptions, and
// the cell rules that read only a descriptor.
#include <gtest/gtest.h>

#include <numeric>

#include "model_fixture.h"
#include "ov_views/shell/inspector/navigation.h"

namespace ov_views::shell::inspector::navigation {
namespace {

// Pins the category list built from the shared core to a fixed table, row by row, then checks the
// description lookups, both for names that have a text and for names that fall back. The table is
// compared by position, so a category that moves fails just as one that changes does.
TEST(Categories, TheChainGroupsIntoThirtyCategoriesInDefaultOrder) {
  struct Row {
    const char* id;
    const char* label;
    std::size_t family;
    std::size_t params;
  };
  // Each row holds id, label, family index and parameter count. A parameter added to the schema
  // has to be counted in its row here.
  const Row expected[] = {
      {"general", "General", 0, 6},          {"modulation", "Modulation", 0, 192}, {"input", "Input", 1, 9},
      {"footage", "Footage", 1, 17},         {"source", "Source", 1, 35},         {"region-marks", "Blob Tracking", 1, 12},
      {"tape", "Tape", 2, 12},               {"analog", "Analog", 2, 25},         {"sync", "Sync", 2, 11},
      {"pre-glow", "Pre-Glow", 3, 4},        {"signal", "Signal", 3, 16},         {"beam", "Beam", 3, 6},
      {"screen", "Screen", 3, 18},           {"glass", "Glass", 3, 26},           {"geometry", "Geometry", 3, 8},
      {"magnet", "Magnet", 3, 6},            {"camera", "Camera", 4, 41},         {"output", "Output", 4, 9},
      {"print", "Print", 4, 14},             {"bent", "Bent", 5, 75},             {"fm-link", "FM Link", 5, 16},
      {"carrier", "Carrier", 5, 22},         {"loop", "Loop", 5, 4},              {"feedback", "Feedback", 5, 34},
      {"frame-store", "Frame Store", 5, 12}, {"distort", "Distort", 5, 8},        {"pixelate", "Pixelate", 5, 12},
      {"deflection", "Deflection", 5, 11},   {"synth", "Synth", 5, 32},           {"keyer", "Keyer", 5, 16},
  };
  const auto categories = build_categories(*ov_model::testing::shared_core());
  // Stops the test on a mismatch, because the loop uses the same index for both lists.
  ASSERT_EQ(categories.size(), std::size(expected));
  std::size_t total = 0;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    EXPECT_EQ(categories[i].id, expected[i].id) << i;
    EXPECT_EQ(categories[i].label, expected[i].label) << i;
    EXPECT_EQ(categories[i].family, expected[i].family) << expected[i].label;
    EXPECT_EQ(categories[i].params.size(), expected[i].params) << expected[i].label;
    EXPECT_TRUE(std::is_sorted(categories[i].params.begin(), categories[i].params.end())) << expected[i].label;
    total += categories[i].params.size();
  }
  // The rows add up to 709, so a parameter left out of the categories shows up here even if its
  // row was adjusted to match.
  EXPECT_EQ(total, ov_schema::kParamCount);
}

TEST(Categories, DescriptionsFallBackToTheirNames) {
  EXPECT_EQ(category_description("Screen"), "The screen\u2019s cells, phosphor colors, texture and afterglow.");
  // Has no text of its own, so the name comes back unchanged.
  EXPECT_EQ(category_description("Modulation"), "Modulation");
  ov_host::core::StageFamily family{"elsewhere", "Elsewhere", {}, false};
  EXPECT_EQ(family_description(family), "Elsewhere");
  // Only the identifier changes and the label stays "Elsewhere", which shows that the text is
  // looked up by identifier and the label is just the fallback.
  family.identifier = "crt";
  EXPECT_EQ(family_description(family), "The television itself: amplifier, beam, screen, glass and raster.");
}

}  // namespace
}  // namespace ov_views::shell::inspector::navigation
