// Qualifier windows: their weight curves, dragging their handles, reading
// them from the look and writing them back through the inspector intents.
#include <cmath>

#include "model_fixture.h"

namespace ov_model::testing {
namespace {

using Kind = QualifierSource::Kind;
namespace inspector_intent = intent::inspector;

// The softness is the full width of the fade, and the placement says where it lies against the
// edge. For a low edge of 0.3 and a softness of 0.1 the fade runs from 0.2 to 0.3 outside and from
// 0.3 to 0.4 inside. Centred on the high edge of 0.7 it would run from 0.65 to 0.75, hence a half
// at 0.7 itself.
TEST(QualifierRange, WeightsOfTheFeatherPlacements) {
  QualifierRange outside{0.3, 0.7, 0.1, 1, FeatherPlacement::Outside};
  QualifierRange inside{0.3, 0.7, 0.1, 1, FeatherPlacement::Inside};
  QualifierRange centred{0.3, 0.7, 0.1, 1, FeatherPlacement::Centred};
  // The last flag opens the ends: an edge lying on the limit of 0 or 1 loses its fade, and the
  // other edge keeps its own. Here 0.6 is past the upper fade, which ends at 0.55.
  QualifierRange open{0, 0.5, 0.1, 1, FeatherPlacement::Centred, false, false, true};
  QualifierRange open_top{0.4, 1, 0.1, 1, FeatherPlacement::Centred, false, false, true};
  // Strength scales how far the weight is pulled below 1, after inversion. The inverted window
  // gives 0 at 0.5, so half strength leaves 1 - 0.5 * (1 - 0) = 0.5, while at 0.9 it gives 1 and
  // stays 1.
  QualifierRange inverted_half{0.3, 0.7, 0, 0.5, FeatherPlacement::Centred, true};
  struct Case {
    const char* name;
    const QualifierRange& range;
    double x;
    double weight;
  };
  const Case cases[] = {
      {"outside: the fade ends at the edge", outside, 0.3, 1},
      {"outside: zero a softness below", outside, 0.2, 0},
      {"outside: half way up the fade", outside, 0.25, 0.5},
      {"inside: zero at the edge", inside, 0.3, 0},
      {"inside: full a softness within", inside, 0.4, 1},
      {"centred: half at the edge", centred, 0.7, 0.5},
      {"open: no lower fade", open, 0, 1},
      {"open: the upper fade stays", open, 0.6, 0},
      {"open top: no upper fade", open_top, 2, 1},
      {"inverted at half strength, inside", inverted_half, 0.5, 0.5},
      {"inverted at half strength, outside", inverted_half, 0.9, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.range.weight(c.x), c.weight, 1e-12) << c.name;
}

TEST(QualifierRange, HueWindowsWrapAroundTheCircle) {
  // A high edge above 1 means the window runs on past the top of the circle: this one covers 0.872
  // to 1 and then 0 to 0.072. Positions a whole turn apart must therefore weigh the same.
  const QualifierRange hue{0.872, 1.072, 0.05, 1, FeatherPlacement::Centred, false, true};
  EXPECT_NEAR(hue.weight(0.01), hue.weight(1.01), 1e-12);
  EXPECT_NEAR(hue.weight(0.972), 1, 1e-12);  // the centre
  EXPECT_NEAR(hue.weight(0.5), 0, 1e-12);
  // With no softness the edge is a plain step, which must come out as exactly 1 or 0 although the
  // fade has no width to divide by.
  const QualifierRange hard{0.2, 0.4, 0, 1, FeatherPlacement::Centred, false, true};
  EXPECT_EQ(hard.weight(0.39), 1);
  EXPECT_EQ(hard.weight(0.41), 0);
}

TEST(QualifierRange, HandlesStayWithinTheirBounds) {
  const QualifierRange range{0.3, 0.6, 0.1, 1, FeatherPlacement::Centred};
  const Bounds bounds{0, 1};
  using H = QualifierHandle;
  const auto moved = [&](const QualifierRange& r, H handle, double delta, double max_softness = 0.5) {
    return r.moving_within(handle, bounds, bounds, delta, max_softness);
  };
  EXPECT_EQ(moved(range, H::Lower, 0.5).low, 0.6);  // stops at high
  EXPECT_EQ(moved(range, H::Upper, -0.5).high, 0.3);
  // The band moves as a whole, so the limit applies to the shift and not to each edge: 0.9 is cut
  // to 0.4, which gives 0.7 to 1. Limiting the edges one by one would squeeze the width.
  const QualifierRange band = moved(range, H::Band, 0.9);
  EXPECT_DOUBLE_EQ(band.high, 1);
  EXPECT_DOUBLE_EQ(band.high - band.low, 0.3);  // the width stays
  // Dragging the lower feather up by 0.05 narrows a centred fade from 0.1 to 0.05. An inside fade
  // lies above the edge, so the same drag widens it to 0.15.
  EXPECT_DOUBLE_EQ(moved(range, H::LowerFeather, 0.05).softness, 0.05);
  QualifierRange inside = range;
  inside.placement = FeatherPlacement::Inside;
  EXPECT_DOUBLE_EQ(moved(inside, H::LowerFeather, 0.05).softness, 0.15);
  // Inside, pulling the upper feather down widens the fade, here by 1, so the softness is stopped
  // by the maximum passed in.
  EXPECT_EQ(moved(inside, H::UpperFeather, -1, 0.12).softness, 0.12);
  QualifierRange cyclic = range;
  cyclic.cyclic = true;
  EXPECT_DOUBLE_EQ(moved(cyclic, H::Band, 0.9).low, 1.2);  // no limit on the circle
}

TEST(QualifierSourceKeys, RingingBandsNameTheirOwnKeys) {
  // The first band's keys carry no number and later ones do, so a key built from the band number
  // alone would miss band 1.
  const QualifierSource first{Kind::RingingWindow, 1};
  EXPECT_EQ(first.keys(), (std::vector<std::string>{"ringWindowLow", "ringWindowHigh", "ringWindowSoftness",
                                                    "ringWindowInvert", "ringWindow"}));
  const QualifierSource third{Kind::RingingWindow, 3};
  EXPECT_EQ(third.fields()[1], "ring3WindowHigh");
  const QualifierSource carrier{Kind::CarrierWindow};
  EXPECT_EQ(carrier.fields()[0], "carrierGate");
  const QualifierSource key{Kind::FeedbackKey};
  EXPECT_EQ(key.keys().size(), 7u);
  // The names are put together at run time, so each is looked up to show that it belongs to a real
  // parameter.
  for (std::uint64_t band = 1; band <= 3; ++band)
    for (const std::string& key : QualifierSource{Kind::RingingWindow, band}.keys())
      EXPECT_TRUE(ParamId::from_key(key)) << key;
}

class QualifierTest : public ModelTest {
 protected:
  // Goes through the model like an edit by the user, so a change made here also adds an undo step.
  // Tests that count steps must allow for it.
  void set_base(std::string_view key, double value) {
    model->dispatch(intent::SetBaseParameter{find(key), value, std::nullopt});
  }
  double base(std::string_view key) const { return model->base_values[index(find(key))]; }
  void inspect(InspectorIntent intent) { model->dispatch(intent::Inspector{std::move(intent)}); }
  std::size_t steps() const { return model->undo.undo_steps.size(); }
};

TEST_F(QualifierTest, HueKeysReadAndWriteAroundTheCircle) {
  make();
  set_base("feedback", 0.5);
  set_base("feedbackKeyMode", 2);
  set_base("feedbackKeyHue", -10);  // 350 degrees
  set_base("feedbackKeyTolerance", 0.2);
  // The tolerance is the full width of the window: 350 / 360 is about 0.972, and 0.1 on either
  // side gives 0.872 to 1.072. The high edge is left above 1 so that low stays below high.
  const auto q = model->qualifier({Kind::FeedbackKey}, true);
  ASSERT_TRUE(q && q->active);
  EXPECT_EQ(q->activation, kHueKeying);
  EXPECT_NEAR(q->range.low, 350.0 / 360 - 0.1, 1e-12);
  EXPECT_NEAR(q->range.high, 350.0 / 360 + 0.1, 1e-12);
  EXPECT_FALSE(q->range.open_ends);

  // The hue is the centre of the window, brought into -180 to 180 degrees. From 0.9 to 1.3 the
  // centre is 1.1, one turn back is 0.1, or 36 degrees; from 0.6 to 0.8 it is 0.7, or 252 degrees,
  // written as -108.
  const struct {
    double from, to, hue;
  } cases[] = {{0.9, 1.3, 36}, {0.2, 0.4, 108}, {0.6, 0.8, -108}, {0.8, 1.0, -36}};
  for (const auto& c : cases) {
    inspect(inspector_intent::SetQualifierRange{{Kind::FeedbackKey}, c.from, c.to, 0.1, true});
    EXPECT_NEAR(base("feedbackKeyHue"), c.hue, 1e-9) << c.from;
    EXPECT_NEAR(base("feedbackKeyTolerance"), c.to - c.from, 1e-9);
    EXPECT_NEAR(base("feedbackKeySoftness"), 0.2, 1e-12);
  }
}

TEST_F(QualifierTest, WindowsReadInNormalisedUnitsAndWriteAsOneStep) {
  make();
  set_base("fmMod", 0.5);
  set_base("fmWindowLow", 0.9);  // above the high edge: read swapped
  set_base("fmWindowHigh", 0.3);
  auto q = model->qualifier({Kind::FmWindow}, true);
  ASSERT_TRUE(q && q->active);
  // The parameters run to 1.5 while the range is in units of that domain: 0.3 / 1.5 = 0.2 and 0.9
  // / 1.5 = 0.6.
  EXPECT_EQ(q->domain, (Bounds{0, 1.5}));
  EXPECT_DOUBLE_EQ(q->range.low, 0.2);
  EXPECT_DOUBLE_EQ(q->range.high, 0.6);
  EXPECT_EQ(q->range.placement, FeatherPlacement::Outside);
  EXPECT_EQ(q->activation, 1u);

  const std::size_t before = steps();
  // Inverted first so that the mode has something to clear. This edit is one of the two steps
  // counted below; the mode, which writes several parameters, is the other.
  set_base("fmWindowInvert", 1);
  inspect(inspector_intent::SetQualifierMode{{Kind::FmWindow}, 0, true});
  EXPECT_EQ(base("fmWindowLow"), 0);
  EXPECT_EQ(base("fmWindowHigh"), 1.5);
  EXPECT_EQ(base("fmWindowInvert"), 0);
  EXPECT_EQ(steps(), before + 2);
  inspect(inspector_intent::SetQualifierMode{{Kind::FmWindow}, 1, true});
  EXPECT_EQ(base("fmWindowLow"), 0.2);
  EXPECT_EQ(base("fmWindowHigh"), 0.8);
  EXPECT_EQ(model->undo.last_key, "");  // the edit is closed: the next is a step of its own

  // Edits that change nothing record nothing.
  inspect(inspector_intent::EditQualifier{{Kind::FmWindow}, {{"fmWindowLow", 0.2}, {"nope", 1}}, "drag", true});
  // NaN differs from every number, itself included, so a test for a changed value would let it
  // through; it has to be turned away on its own account.
  inspect(inspector_intent::EditQualifier{{Kind::FmWindow}, {{"fmWindowLow", NAN}}, "drag", true});
  EXPECT_EQ(steps(), before + 3);
  inspect(inspector_intent::ResetQualifier{{Kind::FmWindow}, true});
  EXPECT_EQ(base("fmWindowLow"), model->neutral_values[index(find("fmWindowLow"))]);

  // Without FM the window is inactive and takes no edits.
  set_base("fmMod", 0);
  // Counted after FM is switched off, because that edit takes a step too.
  const std::size_t now = steps();
  inspect(inspector_intent::SetQualifierRange{{Kind::FmWindow}, 0.1, 0.3, 0, true});
  EXPECT_EQ(steps(), now);
}

TEST_F(QualifierTest, BandsOutsideTheThreeRingingBandsChangeNothing) {
  make();
  const Bank values = model->values;
  // The numbers on either side of the valid 1 to 3, and the largest one, which would wrap around
  // to 0 if 1 were added to it.
  for (std::uint64_t band : {0ull, 4ull, ~0ull}) {
    const QualifierSource source{Kind::RingingWindow, band};
    EXPECT_FALSE(model->qualifier(source, false));
    inspect(inspector_intent::SetQualifierRange{source, 0.1, 0.9, 0.1, false});
    inspect(inspector_intent::SetQualifierMode{source, 1, false});
    inspect(inspector_intent::ResetQualifier{source, false});
    // This key belongs to the first band, so an edit that fell back to that band would show up in
    // the values.
    inspect(inspector_intent::EditQualifier{source, {{"ringWindow", 1}}, "x", false});
  }
  EXPECT_EQ(model->values, values);
  EXPECT_EQ(steps(), 0u);
}

}  // namespace
}  // namespace ov_model::testing
