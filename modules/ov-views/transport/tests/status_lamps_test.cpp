/*
 * Checks the status lamps first as plain rules and then as a widget. In the rule tests a map of
 * values becomes a lookup, section_state turns the lookups into a SectionState, and the lamps, the
 * modulation rate and the question of movement are read from that state. The widget tests drive a
 * StatusLamps row through a model host: they dispatch parameter changes or press lamps, then look
 * at the keys the row asked to reveal and at whether it is ticking.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <map>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/monitor/status_lamps.h"

namespace ov_views::shell::monitor::status_lamps {
namespace {

using Values = std::map<std::string, double, std::less<>>;

// The map is captured by value because callers pass temporaries that are gone before the lookup is
// used. A missing key gives nullopt rather than 0, so the rules can tell an absent value from a
// zero.
Lookup lookup(const Values& values) {
  return [values](std::string_view key) -> std::optional<double> {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// A calm picture: sync, colour and nothing else at work.
Values calm() {
  return {{"syncLevel", 1}, {"hHold", 0}, {"syncTear", 0}, {"jitter", 0}, {"signalSource", 0}, {"saturation", 1},
          {"videoInput", 0}, {"phosphors", 0}, {"burstLevel", 0.5}, {"killerThreshold", 0.15}, {"tapeFormat", 0},
          {"synthMix", 0}, {"keyMode", 0}};
}

// Lays the changes over the calm values, so a case names just what differs; keys that calm lacks,
// such as mod3Rate, are added. The global table is empty unless given.
SectionState state_of(const Values& changes, const Values& global = {}) {
  Values values = calm();
  for (const auto& [key, value] : changes) values[key] = value;
  LampInputs inputs;
  inputs.values = lookup(values);
  inputs.global = lookup(global);
  inputs.modulators = 8;
  return section_state(inputs);
}

// Lit at every sampled instant, dark at every one, or both (it flickers).
enum class Shown { Lit, Dark, Flickers };
// Samples the lamp at 400 times from 0 to 5.187 in steps of 0.013 and notes which states turned
// up. A blink that falls between two samples goes unnoticed.
Shown seen(const SectionState& state, std::size_t lamp) {
  bool lit = false;
  bool dark = false;
  for (int i = 0; i < 400; ++i) (lamps(state, i * 0.013)[lamp].lit ? lit : dark) = true;
  return lit && dark ? Shown::Flickers : lit ? Shown::Lit : Shown::Dark;
}

// Positions in what lamps returns; a new order there has to be matched here.
constexpr std::size_t kSync = 0, kColor = 1, kSynth = 4, kMod = 5;

TEST(StatusLampRules, SectionLampsFollowTheValues) {
  // Calm has a killer threshold of 0.15, so the composite rows take a burst on either side of it:
  // 0.2 flickers and 0.1 is dark. With videoInput 0 the same two bursts leave the lamp lit. In the
  // last row mod3 comes first, and its rate of 0 keeps the lamp dark although mod4 runs at 3.
  struct Case {
    const char* what;
    Values values;
    std::size_t lamp;
    Shown shown;
  } cases[] = {
      {"calm sync", {}, kSync, Shown::Lit},
      {"weak sync", {{"syncLevel", 0.69}}, kSync, Shown::Flickers},
      {"sync at the limit", {{"syncLevel", 0.7}}, kSync, Shown::Lit},
      {"horizontal hold off", {{"hHold", 0.1}}, kSync, Shown::Flickers},
      {"no signal", {{"signalSource", 3}}, kSync, Shown::Flickers},
      {"no saturation", {{"saturation", 0}, {"videoInput", 3}}, kColor, Shown::Dark},
      {"composite, weak burst", {{"videoInput", 3}, {"burstLevel", 0.2}}, kColor, Shown::Flickers},
      {"composite, burst under the killer", {{"videoInput", 3}, {"burstLevel", 0.1}}, kColor, Shown::Dark},
      {"RGB, weak burst", {{"burstLevel", 0.2}}, kColor, Shown::Lit},
      {"RGB, burst under the killer", {{"burstLevel", 0.1}}, kColor, Shown::Lit},
      {"P31 green tube", {{"phosphors", 5}}, kColor, Shown::Dark},
      {"luma key without synth", {{"keyMode", 1}}, kSynth, Shown::Lit},
      {"nothing synthesised", {}, kSynth, Shown::Dark},
      {"third modulator at 2 a second",
       {{"mod3Enabled", 1}, {"mod3Depth", 0.5}, {"mod3Target", 4}, {"mod3Rate", 2}},
       kMod,
       Shown::Flickers},
      {"first active modulator at rate 0",
       {{"mod3Enabled", 1}, {"mod3Depth", 0.5}, {"mod3Target", 4}, {"mod3Rate", 0}, {"mod4Enabled", 1},
        {"mod4Depth", 1}, {"mod4Target", 2}, {"mod4Rate", 3}},
       kMod,
       Shown::Dark},
  };
  for (const auto& c : cases) EXPECT_EQ(seen(state_of(c.values), c.lamp), c.shown) << c.what;
}

TEST(StatusLampRules, MissingKeysTakeTheirDefaults) {
  // A table without sync level counts as unstable; one without the hold,
  // tear, jitter or source keys skips those tests.
  LampInputs inputs;
  inputs.values = lookup({{"saturation", 1}});
  inputs.global = lookup({});
  const SectionState missing_sync = section_state(inputs);
  EXPECT_TRUE(missing_sync.sync_unstable);
  inputs.values = lookup({{"syncLevel", 1}});
  const SectionState bare = section_state(inputs);
  EXPECT_FALSE(bare.sync_unstable);
  EXPECT_TRUE(bare.colourless);  // no saturation at all
  // The same inputs were steady a moment ago, so the roll alone makes the difference.
  inputs.vertical_roll = 0.2;
  EXPECT_TRUE(section_state(inputs).sync_unstable);
}

// The look's own modulation wins: with both tables active the rate is 4, and the global 0.5 counts
// when the look has none on.
TEST(StatusLampRules, GlobalModulationLightsModWhenTheLooksOwnIsOff) {
  const Values global{{"mod2Enabled", 1}, {"mod2Depth", 1}, {"mod2Target", 3}, {"mod2Rate", 0.5}};
  EXPECT_EQ(state_of({}, global).mod_rate, 0.5);
  const Values own{{"mod1Enabled", 1}, {"mod1Depth", 1}, {"mod1Target", 3}, {"mod1Rate", 4}};
  EXPECT_EQ(state_of(own, global).mod_rate, 4);
}

TEST(StatusLampRules, TargetsAndMovement) {
  struct Case {
    const char* lamp;
    const char* text;
    const char* param;
  } cases[] = {{"SYNC", "the Sync stage", "syncLevel"},   {"COLOR", "the Analog stage", "burstLevel"},
               {"TAPE", "the Tape stage", "tapeFormat"},  {"BENT", "the Bent stage", "drive"},
               {"SYNTH", "the Synth stage", "synthMix"},  {"MOD", "the modulation drawer", nullptr}};
  for (const auto& c : cases) {
    EXPECT_EQ(target_text(c.lamp), c.text);
    const auto target = lamp_target(c.lamp);
    // A null param in the table marks a lamp without a parameter to reveal, as MOD is.
    EXPECT_EQ(target.has_value(), c.param != nullptr) << c.lamp;
    if (target) {
      EXPECT_STREQ(target->param, c.param);
    }
  }
  EXPECT_FALSE(moving(state_of({}), false));
  EXPECT_TRUE(moving(state_of({}), true));  // the OSC receiver is on
  EXPECT_TRUE(moving(state_of({{"syncLevel", 0.5}}), false));
}

class StatusLampsTest : public model_host::testing::ModelHostTest {
 public:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    // The row asks for the OSC state through a closure, so a test changes it by writing osc. Both
    // closures hold this, and TearDown drops the row while the fixture is still whole.
    row = std::make_unique<StatusLamps>(
        *model_host, [this] { return osc; }, [this](ov_schema::ParamId p) { revealed.push_back(std::string(p.key())); });
    ov_ui_testing::show_active(row.get());
  }
  void TearDown() override {
    row.reset();
    ModelHostTest::TearDown();
  }
  void set(const char* key, double value) {
    model_host->dispatch_system(ov_model::intent::SetBaseParameter{*ov_schema::ParamId::from_key(key), value, {}});
    QApplication::processEvents();
  }
  QWidget* lamp(const char* name) { return row->findChild<QWidget*>(QString("monitor/lamp/") + name); }

  OscState osc;
  std::unique_ptr<StatusLamps> row;
  std::vector<std::string> revealed;
};

TEST_F(StatusLampsTest, PressesOpenTheStageOrTheDrawer) {
  struct Case {
    const char* lamp;
    std::vector<std::string> revealed;
  } cases[] = {{"COLOR", {"burstLevel"}}, {"MOD", {}}, {"OSC", {}}, {"SYNC", {"syncLevel"}}};
  for (const auto& c : cases) {
    revealed.clear();
    QWidget* pressed = lamp(c.lamp);
    ASSERT_NE(pressed, nullptr) << c.lamp;
    ov_ui_testing::mouse_click(pressed, pressed->rect().center());
    EXPECT_EQ(revealed, c.revealed) << c.lamp;
  }
}

TEST_F(StatusLampsTest, TicksOnlyWhileSomethingMoves) {
  set("syncLevel", 1);
  EXPECT_FALSE(row->ticking());
  set("syncLevel", 0.5);
  EXPECT_TRUE(row->ticking());
  run_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(row->ticking());  // the redraw started the next one
  set("syncLevel", 1);
  EXPECT_FALSE(row->ticking());
  // Writing the field tells the row nothing by itself; the change of syncLevel after it makes the
  // row look again. 0.95 is above the 0.7 limit, so the ticking comes from OSC and not from weak
  // sync.
  osc.on = true;
  set("syncLevel", 0.95);
  EXPECT_TRUE(row->ticking());
}

}  // namespace
}  // namespace ov_views::shell::monitor::status_lamps
