#include "ov_ui/deck/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ov_ui::deck {
namespace {

struct InstanceCase {
  std::uint16_t width;
  std::uint16_t weight;
  std::string_view expected;
};

TEST(DeckFontInstance, NearestWidthThenNearestWeightWithTies) {
  const InstanceCase cases[] = {
      {100, 900, "Archivo W100 650"},                                      // heaviest of its width
      {120, 100, "Archivo W115 600"},                                      // beyond the widest, lightest of it
      {112, 100, "Archivo W112 850"},                                      // the only instance of 112
      {112, 900, "Archivo W112 850"},     {85, 500, "Archivo W100 500"},   // width tie goes to 100
      {84, 500, "Archivo W70 500"},       {106, 400, "Archivo W100 400"},  // 100 and 112 tie: 100 is earlier
      {113, 800, "Archivo W112 850"},     {114, 800, "Archivo W115 800"},  // 112 and 115 tie: 115 is earlier
      {70, 550, "Archivo W70 500"},                                        // weight tie goes to the lighter
      {100, 450, "Archivo W100 400"},     {115, 625, "Archivo W115 600"}, {115, 725, "Archivo W115 650"},
      {100, 480, "Archivo W100 500"},     {0, 0, "Archivo W70 500"},  // out of the usual ranges, same rule
      {65535, 65535, "Archivo W115 800"},
  };
  for (const auto& c : cases) {
    const DeckFont font{10, c.weight, c.width, false};
    EXPECT_EQ(font.instance().name, c.expected) << "width " << c.width << " weight " << c.weight;
  }
}

TEST(DeckFontInstance, TableNamesFollowWidthAndWeight) {
  for (const DeckFontInstance& entry : DECK_FONT_INSTANCES) {
    EXPECT_EQ(entry.name, "Archivo W" + std::to_string(entry.width) + " " + std::to_string(entry.weight));
    EXPECT_EQ(entry.file, "Archivo-W" + std::to_string(entry.width) + "-" + std::to_string(entry.weight) + ".ttf");
    // Asking for an instance's own width and weight finds it.
    EXPECT_EQ(&DeckFont({10, entry.weight, entry.width, false}).instance(), &entry);
  }
}

TEST(DeckFont, TabularAsksForTnumOnly) {
  EXPECT_EQ(DeckFont({8.5f, 650, 115, true}).features(), (FontFeatures{{"tnum", 1}}));
  EXPECT_TRUE(DeckFont({8.5f, 650, 115, false}).features().empty());
}

TEST(DeckFont, LineHeightIsSizeTimes1088) {
  // Computed in 32-bit floating point, as the text system takes it.
  EXPECT_EQ(deck_line_height(10), 10.0f * 1.088f);
  EXPECT_FLOAT_EQ(deck_line_height(10), 10.88f);
}

}  // namespace
}  // namespace ov_ui::deck
