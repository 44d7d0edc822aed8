// The cell rules: kind, unit, decimals and the texts of readouts and
// comparison lines, for real descriptors and a few made-up ones.
#include <gtest/gtest.h>

#include <QLocale>

#include "model_fixture.h"
#include "ov_views/shell/inspector/cells.h"

namespace ov_views::shell::inspector {
namespace {

using ov_host::core::ParamDesc;
using ov_host::core::ParamKind;

// Fields not given here keep the descriptor's defaults. The default key stands for a control
// without a rule of its own, so tests of key rules pass a key.
ParamDesc made(ParamKind kind, double minimum, double maximum, std::vector<std::string> options = {},
               std::string key = "made") {
  ParamDesc desc;
  desc.key = std::move(key);
  desc.kind = kind;
  desc.minimum = minimum;
  desc.maximum = maximum;
  desc.options = std::move(options);
  return desc;
}

TEST(Cells, KindFollowsTheDescriptor) {
  struct Case {
    ParamDesc desc;
    CellKind kind;
  };
  // A choice becomes a toggle when it has exactly two options and the first is Off: the reversed
  // pair and the list of three both stay choices.
  const Case cases[] = {
      {made(ParamKind::Choice, 0, 3, {"1", "2", "3", "4"}, "tapeGenerations"), CellKind::SteppedKnob},
      {made(ParamKind::Choice, 0, 1, {"Off", "Soft"}), CellKind::Toggle},
      {made(ParamKind::Choice, 0, 1, {"Soft", "Off"}), CellKind::Choice},
      {made(ParamKind::Choice, 0, 2, {"Off", "A", "B"}), CellKind::Choice},
      {made(ParamKind::Toggle, 0, 1), CellKind::Toggle},
      {made(ParamKind::Number, 0, 1), CellKind::Knob},
      {made(ParamKind::TriggerTime, -1, 1e9), CellKind::Trigger},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_kind(c.desc), c.kind) << c.desc.key << " " << c.desc.options.size();
}

TEST(Cells, UnitsByKey) {
  // Near misses sit beside the matches: modRate and mod3Rate are in Hz but rateMod has no unit,
  // and ringHueNegative is in degrees while plain ringHue is not.
  const std::pair<const char*, const char*> cases[] = {
      {"mod3Rate", " Hz"},   {"modRate", " Hz"}, {"rateMod", ""},         {"lfoRate", " Hz"},        {"hue", "\u00b0"},
      {"ring2HuePositive", "\u00b0"}, {"ringHueNegative", "\u00b0"}, {"ringHue", ""}, {"scanlines", " lines"}, {"echoDelay", " \u00b5s"},
      {"screenSize", "\""},  {"feedbackDriftSpeed", " px/s"}, {"footageSharpenThreshold", " levels"},
      {"intensity", ""},
  };
  for (const auto& [key, suffix] : cases) EXPECT_EQ(unit(key), suffix) << key;
}

TEST(Cells, DecimalsByRange) {
  // The first number is the span, not the maximum, which is why the ranges start at 5. The limits
  // 100, 10 and 2 themselves take the coarser format: a span of 10 gives one decimal, 9.99 gives
  // two.
  const std::pair<double, int> cases[] = {{100, 0}, {99.9, 1}, {10, 1}, {9.99, 2}, {2, 2}, {1.99, 3}, {0, 3}};
  for (const auto& [range, digits] : cases) EXPECT_EQ(decimals(made(ParamKind::Number, 5, 5 + range)), digits) << range;
}

TEST(Cells, ValueTexts) {
  const ParamDesc number = made(ParamKind::Number, -1, 1);
  const ParamDesc choice = made(ParamKind::Choice, 0, 2, {"A", "", "C"});
  struct Case {
    const ParamDesc* desc;
    double value;
    const char* text;
  };
  const ParamDesc toggle = made(ParamKind::Toggle, 0, 1);
  // Numbers are not clamped, so 12 prints although the range ends at 1. Six decimals are kept, and
  // a smaller negative prints as 0 without a sign. Choices round to an index: 2.4 finds C, an
  // empty option stays empty, and 3 is past the end and gives a dash.
  const Case cases[] = {
      {&number, 0.5, "0.5"},   {&number, 12, "12"},     {&number, -1, "-1"}, {&number, -0.000001, "-0.000001"},
      {&number, -0.0000001, "0"}, {&toggle, 0, "Off"},  {&toggle, 0.2, "On"}, {&choice, 2.4, "C"},
      {&choice, 1, ""},        {&choice, 3, "\u2014"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_text(*c.desc, c.value), c.text) << c.value;
}

TEST(Cells, ReadoutTexts) {
  const ParamDesc hue = made(ParamKind::Number, -180, 180, {}, "hue");
  EXPECT_EQ(numeric_text(hue, 45), "45\u00b0");
  EXPECT_EQ(numeric_text(made(ParamKind::Number, 0, 20, {}, "subcarrierDetune"), 12.5), "12.5 kHz");
  const ParamDesc trigger = made(ParamKind::TriggerTime, -1, 1e9, {}, "syncKickAt");
  // A time of -1 means not fired, while 0 is a real time and prints as one. The feedbackResetAt
  // key shows its action even with a time set.
  EXPECT_EQ(trigger_text(trigger, -1), "Fire");
  EXPECT_EQ(trigger_text(trigger, 2.5), "@2.5s \u00d7");
  EXPECT_EQ(trigger_text(trigger, 0), "@0.0s \u00d7");
  EXPECT_EQ(trigger_text(made(ParamKind::TriggerTime, -1, 1e9, {}, "feedbackResetAt"), 3), "Reset");
  EXPECT_EQ(percent_text(0.25), "25%");
  EXPECT_EQ(percent_text(1), "100%");
}

TEST(Cells, KnobTextUsesTheLocaleWithGrouping) {
  // The default locale is shared by the whole process, so it is kept here and put back before the
  // test ends.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(knob_text(made(ParamKind::Number, 0, 1), 0.25), "0.250");
  // Three decimals even on a span of 5000, where decimals would give none.
  EXPECT_EQ(knob_text(made(ParamKind::Number, 0, 5000), 1234.5), "1,234.500");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(knob_text(made(ParamKind::Number, 0, 5000), 1234.5), "1.234,500");
  QLocale::setDefault(before);
  const ParamDesc generations = made(ParamKind::Choice, 0, 1, {"1st", "2nd"}, "tapeGenerations");
  EXPECT_EQ(knob_text(generations, 1.2), "2nd");
  // Past the last option this text is empty, where value_text gives a dash.
  EXPECT_EQ(knob_text(generations, 2), "");
}

TEST(Cells, GridColumnsGiveWayToALegendTheyWouldCut) {
  struct Case {
    const char* what;
    double available;
    std::vector<double> legends;
    GridColumns columns;
  };
  // The expected widths agree with gaps of 8 and rounding down: (420 - 16) / 3 is 134.67, so 134,
  // and (420 - 8) / 2 is 206. A legend of 150 does not fit 134, so one column goes; a legend of
  // 500 fits nowhere, and a single column remains.
  const Case cases[] = {
      {"short legends: as many columns as fit", 420, {60, 80, 90}, {3, 134}},
      {"one legend wider than a third", 420, {60, 150, 90}, {2, 206}},
      {"wider than the row itself", 420, {500}, {1, 420}},
      {"no cells", 420, {}, {3, 134}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(grid_columns(c.available, 120, c.legends), c.columns);
  }
}

}  // namespace
}  // namespace ov_views::shell::inspector
