/*
 * Pins down the small rules behind the command palette: moving the selection, cycling scopes,
 * telling a real pointer move from a resting one, and the texts, widths and seeds it derives. They
 * are plain functions of their arguments, checked with tables of cases, except the hover gate,
 * which remembers where the pointer first rested until it is reset.
 */
#include "ov_views/shell/command_palette/palette_rules.h"

#include <gtest/gtest.h>

#include <limits>

namespace ov_views::shell::command_palette {
namespace {

TEST(PaletteRules, SelectionMovesWrapOrClamp) {
  struct Case {
    std::size_t from, count;
    std::int64_t step;
    bool wrap;
    std::size_t to;
  };
  // The selection is first brought into the list and then moved: 9 of 5 counts as 4, and one step
  // down wraps to 0. Without wrapping the result stops at the ends, so 2 − 8 gives 0 and 15 + 8
  // gives 19.
  for (const auto& c : std::vector<Case>{
           {0, 5, -1, true, 4},   // up on the first: the last
           {4, 5, 1, true, 0},    // down on the last: the first
           {9, 5, 1, true, 0},    // a selection past a shorter list counts as its last
           {2, 20, -8, false, 0}, // page up on the third
           {15, 20, 8, false, 19},
           {3, 20, 8, false, 11},
           {0, 1, 1, true, 0},
       }) {
    EXPECT_EQ(moved_selection(c.from, c.count, c.step, c.wrap), c.to) << c.from << " " << c.step;
  }
}

TEST(PaletteRules, TabCyclesTheScopes) {
  using search::Scope;
  // Going forward the order is All, Controls, Looks, Actions and then All again; the second
  // argument reverses it.
  EXPECT_EQ(next_scope(Scope::All, false), Scope::Controls);
  EXPECT_EQ(next_scope(Scope::Actions, false), Scope::All);
  EXPECT_EQ(next_scope(Scope::All, true), Scope::Actions);
  EXPECT_EQ(next_scope(Scope::Looks, true), Scope::Controls);
}

TEST(PaletteRules, HoverWaitsForARealMove) {
  HoverGate gate;
  EXPECT_FALSE(gate.move(100, 100));  // the first only records where the pointer rests
  EXPECT_FALSE(gate.move(103, 100));
  EXPECT_FALSE(gate.move(102.8, 102.8));  // 3.96 pt away
  // Distance is measured from the first recorded point, not from the last one: this is 5 away from
  // (100, 100) but only about 3.6 from the move before.
  EXPECT_TRUE(gate.move(105, 100));
  EXPECT_TRUE(gate.move(105, 101)) << "once moved, every move counts";
  gate.reset();
  EXPECT_FALSE(gate.move(105, 101));
}

TEST(PaletteRules, OnlyAltAlonePeeks) {
  EXPECT_TRUE(peek({.alt = true}));
  EXPECT_FALSE(peek({}));
  EXPECT_FALSE(peek({.alt = true, .shift = true}));
  EXPECT_FALSE(peek({.control = true, .alt = true}));
  EXPECT_FALSE(peek({.alt = true, .meta = true}));
}

TEST(PaletteRules, ValuesAsTheRowShowsThem) {
  ov_model::ParamDesc toggle;
  toggle.kind = ov_model::ParamKind::Toggle;
  ov_model::ParamDesc choice;
  choice.kind = ov_model::ParamKind::Choice;
  choice.options = {"Off", "Soft light", "Hard"};
  const auto number = [](double minimum, double maximum) {
    ov_model::ParamDesc desc;
    desc.minimum = minimum;
    desc.maximum = maximum;
    return desc;
  };
  struct Case {
    ov_model::ParamDesc desc;
    double value;
    std::string text;
  };
  // A toggle is on for a value other than 0, even 0.2. A choice cuts the value down to an index,
  // so 1.7 is option 1, and shows the plain number when no such option exists. Other values get
  // fewer decimals as the range grows: two for a span of 1.5, one for 99, none for 100.
  for (const auto& c : std::vector<Case>{
           {toggle, 1, "ON"},
           {toggle, 0, "OFF"},
           {toggle, 0.2, "ON"},
           {choice, 1.7, "SOFT LIGHT"},
           {choice, 5, "5"},
           {number(0, 1.5), 0.456, "0.46"},
           {number(-50, 49), 12.34, "12.3"},
           {number(0, 100), 12.34, "12"},
       }) {
    EXPECT_EQ(value_text(c.desc, c.value), c.text) << c.text;
  }
}

TEST(PaletteRules, TheCardFollowsTheLibrary) {
  // With the library hidden the card is 400 wide whatever the second argument says. Otherwise the
  // library's width is held between 380 and 520, and a missing or infinite width gives 380.
  EXPECT_EQ(card_width(false, 450), 400);
  EXPECT_EQ(card_width(true, 450), 450);
  EXPECT_EQ(card_width(true, 236), 380);
  EXPECT_EQ(card_width(true, 900), 520);
  EXPECT_EQ(card_width(true, std::nullopt), 380);
  EXPECT_EQ(card_width(true, std::numeric_limits<double>::infinity()), 380);
}

TEST(PaletteRules, SurpriseSeedsComeFromTheUuidsLastBytes) {
  std::array<std::uint8_t, 16> uuid{};
  for (std::size_t i = 0; i < 16; ++i) uuid[i] = static_cast<std::uint8_t>(i + 1);
  // The bytes are 1 to 16, so the last eight, 9 to 16, are read with the highest first. When those
  // are all zero the seed is 1, not 0.
  EXPECT_EQ(surprise_seed(uuid), 0x090A0B0C0D0E0F10u);
  for (std::size_t i = 8; i < 16; ++i) uuid[i] = 0;
  EXPECT_EQ(surprise_seed(uuid), 1u);
}

TEST(PaletteRules, TheEnterLegendNamesWhatEnterDoes) {
  ov_model::ParamDesc trigger;
  trigger.id = *ov_model::ParamId::from_index(4);
  trigger.kind = ov_model::ParamKind::TriggerTime;
  ov_model::ParamDesc knob;
  knob.id = *ov_model::ParamId::from_index(5);
  search::Source source;
  // The source holds pointers to these two descriptions, which must stay alive while it is used.
  // The label for a control depends on the kind found there under its id.
  source.controls = {&trigger, &knob};
  EXPECT_EQ(enter_label(std::nullopt, source), "—");
  EXPECT_EQ(enter_label(search::Item::of_look(0), source), "Apply");
  EXPECT_EQ(enter_label(search::Item::of_control(trigger.id), source), "Fire");
  EXPECT_EQ(enter_label(search::Item::of_control(knob.id), source), "Show in rack");
  EXPECT_EQ(enter_label(search::Item::of_action({search::Command::Fit}), source), "Run");
}

}  // namespace
}  // namespace ov_views::shell::command_palette
