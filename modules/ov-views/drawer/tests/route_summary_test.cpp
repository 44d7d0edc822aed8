/*
 * Checks the texts and flags that RouteSummary::read derives from a route, its destination and the
 * destination's base value. Each test writes base, route and single parameters into the fixture's
 * model and then reads a new summary, because a summary taken earlier does not follow later
 * writes. The expected numbers rest on a destination with the range 0..1, where a depth is also
 * the distance it covers.
 */
#include "ov_views/shell/modulation/route_summary.h"

#include "drawer_fixture.h"
#include "ov_views/shell/modulation/units.h"

namespace ov_views::shell::modulation {
namespace {

class RouteSummaryRead : public testing::DrawerTest {
 protected:
  RouteSummary read(std::uint32_t slot = 0, bool global = false) { return RouteSummary::read(*model, slot, global); }
  // A destination over 0..1 without a unit.
  const ov_model::ParamDesc& unit_fraction() {
    // Flicker is kept out because its swing follows a rule of its own, tested separately below.
    return destination_where([](const ov_model::ParamDesc& d) {
      return d.minimum == 0 && d.maximum == 1 && units::suffix(d.key).empty() && d.key != "flicker";
    });
  }
};

TEST_F(RouteSummaryRead, WithoutDestinationOnlyThePercentAmount) {
  route(0, false, "", 0, 0.5);
  auto r = read();
  EXPECT_FALSE(r.target);
  EXPECT_FALSE(r.value);
  EXPECT_FALSE(r.sweep);
  EXPECT_FALSE(r.active);
  EXPECT_TRUE(r.enabled);
  // Without a destination there is no range to scale by, so the depth itself is shown: 0.5 reads
  // +50%.
  EXPECT_EQ(r.amount, "+50%");
  set(0, false, "Depth", -0.25);
  EXPECT_EQ(read().amount, "-25%");
  set(0, false, "Target", 100000);
  EXPECT_FALSE(read().target) << "a target beyond the destination list is no destination";
  set(0, false, "Target", -3);
  EXPECT_FALSE(read().target);
}

TEST_F(RouteSummaryRead, AmountInTheDestinationsUnits) {
  const auto& d = unit_fraction();
  set_base(d.key, 0.5);
  route(0, false, d.key, 0, 0.5);
  auto wave = read();
  // A wave swings to both sides of the base by half of depth times range: 0.5 × 1 / 2 = 0.25, so
  // 0.5 sweeps 0.25 to 0.75.
  EXPECT_EQ(wave.amount, "\u00b10.250");
  EXPECT_EQ(wave.target, d.target_label);
  EXPECT_EQ(wave.value, "0.500");
  EXPECT_EQ(wave.sweep, "0.250 \u2192 0.750");
  EXPECT_TRUE(wave.active);

  set(0, false, "Shape", 6);
  auto sound = read();
  // Shape 6 listens to sound and pushes one way by the full depth: from 0.5 up by 0.5 to 1.
  EXPECT_EQ(sound.amount, "+0.500");
  EXPECT_EQ(sound.sweep, "0.500 \u2192 1.000");

  set(0, false, "Depth", -0.5);
  EXPECT_EQ(read().amount, "\u22120.500");
  EXPECT_EQ(read().sweep, "0.000 \u2192 0.500") << "a negative sound route sweeps down from the base";
  set(0, false, "Shape", 0);
  EXPECT_EQ(read().amount, "\u22120.250");
}

TEST_F(RouteSummaryRead, SweepStaysWithinTheRange) {
  const auto& d = unit_fraction();
  set_base(d.key, d.minimum);
  route(0, false, d.key, 1, 1);
  // Half of depth 1 would sweep -0.5 to 0.5 around a base of 0; the part below the minimum is cut.
  EXPECT_EQ(read().sweep, "0.000 \u2192 0.500");
  set(0, false, "Shape", 6);
  set_base(d.key, 0.8);
  EXPECT_EQ(read().sweep, "0.800 \u2192 1.000");
}

TEST_F(RouteSummaryRead, InactiveRoutesKeepTheirTexts) {
  const auto& d = unit_fraction();
  // A depth of 0 makes a route inactive although it is still enabled; target and value stay
  // readable.
  route(0, false, d.key, 0, 0);
  auto still = read();
  EXPECT_TRUE(still.target);
  EXPECT_TRUE(still.value);
  EXPECT_FALSE(still.sweep);
  EXPECT_FALSE(still.active);

  route(1, false, d.key, 0, 0.5);
  set(1, false, "Enabled", 0);
  auto bypassed = read(1);
  EXPECT_FALSE(bypassed.enabled);
  EXPECT_FALSE(bypassed.active);
  EXPECT_FALSE(bypassed.sweep);
  EXPECT_EQ(bypassed.amount, "\u00b10.250");
  EXPECT_TRUE(bypassed.value);
}

TEST_F(RouteSummaryRead, FlickerSwingsThreeTenths) {
  const auto& flicker = model->core->descriptor(find("flicker"));
  ASSERT_EQ(flicker.maximum - flicker.minimum, 2);
  set_base("flicker", 1);
  route(0, false, "flicker", 0, 1);
  auto r = read();
  // The general rule would give ±1 here (depth 1, range 2, halved). Flicker covers 0.3 in all
  // instead, 0.15 to either side.
  EXPECT_EQ(r.amount, "\u00b10.15");
  EXPECT_EQ(r.sweep, "0.85 \u2192 1.15");
}

TEST_F(RouteSummaryRead, SourceTexts) {
  // Out-of-range choices have to give a text too: shape -2 reads as Sine, listen -1 as Level, 12
  // as Beat sync, and division 9 as the default beat. 999.6 still counts as Hz and rounds to 1000
  // Hz; kHz begins at 1000.
  const struct {
    double shape;
    double listen;
    double freq;
    double division;
    const char* name;
    const char* source;
  } cases[] = {
      {0, 0, 100, 3, "Sine", "Sine"},
      {4, 0, 100, 3, "Sample & hold", "Sample & hold"},
      {7, 0, 100, 3, "Drift", "Drift"},
      {-2, 0, 100, 3, "Sine", "Sine"},
      {6, 1, 100, 3, "Bass", "Bass"},
      {6, 4.5, 100, 3, "Frequency", "100 Hz"},
      {6, 5, 999.6, 3, "Frequency", "1000 Hz"},
      {6, 5, 1000, 3, "Frequency", "1.0 kHz"},
      {6, 5, 8000, 3, "Frequency", "8.0 kHz"},
      {6, 7, 100, 3, "Beat sync", "Every beat"},
      {6, 7, 100, 0, "Beat sync", "Every 2 bars"},
      {6, 7, 100, 9, "Beat sync", "Every beat"},
      {6, 12, 100, 3, "Beat sync", "Beat sync"},
      {6, -1, 100, 3, "Level", "Level"},
  };
  for (const auto& c : cases) {
    route(2, false, "", c.shape, 0.5);
    set(2, false, "Audio", c.listen);
    set(2, false, "Freq", c.freq);
    // Writing the bank directly passes what the model would clamp.
    model->values[ov_model::index(find("mod3Division"))] = c.division;
    const auto r = read(2);
    EXPECT_EQ(r.source_name, c.name) << c.shape << "/" << c.listen;
    EXPECT_EQ(r.source, c.source) << c.shape << "/" << c.listen << "/" << c.freq << "/" << c.division;
  }
}

TEST_F(RouteSummaryRead, EveryLookRoutesReadTheirOwnBankAroundThisLooksValue) {
  const auto& d = unit_fraction();
  set_base(d.key, 0.25);
  route(3, true, d.key, 0, 0.5);
  // The same index exists in both banks; the second argument picks which one is read.
  const auto global = read(3, true);
  EXPECT_EQ(global.amount, "\u00b10.250");
  EXPECT_EQ(global.value, "0.250");
  EXPECT_EQ(global.sweep, "0.000 \u2192 0.500");
  EXPECT_FALSE(read(3, false).target) << "this look's slot 4 is untouched";
}

}  // namespace
}  // namespace ov_views::shell::modulation
