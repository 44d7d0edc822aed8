// The service's parameter list in a fake host: the fixed identifiers, what
// each slot becomes, and the host refusing the list or a control in it.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "orvelune/ae/halden_slots.h"
#include "orvelune/fxplug/plugin.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/testing/log_capture.h"

namespace orvelune::fxplug {
namespace {

using testing::FakeHost;
using testing::FakeParam;

// Both ends are included, so a run of n identifiers stops at first + n - 1. That is why the calls
// below add 9 or 49 to a count, not 10 or 50.
void append(std::vector<ParameterId>& ids, ParameterId first, ParameterId last) {
  for (ParameterId id = first; id <= last; ++id) ids.push_back(id);
}

// The whole sequence is compared, order included, so a slot that is added, removed or moved fails
// here until the expected list is changed to match. A 0 names no control: it closes the topic
// opened before it.
TEST(FxParameterList, IdentifiersFollowTheSlots) {
  std::vector<ParameterId> expected{1, 2, 3, 19};
  append(expected, 20, 25);
  expected.insert(expected.end(), {0, 38, 39, 40, 41, 42, 0});
  // Source, Signal, Screen, Camera, Shutter, Focus: topic, Custom, settings, end.
  const std::pair<ParameterId, ParameterId> groups[] = {{12, 6}, {11, 4}, {10, 6}, {13, 8}, {15, 4}, {14, 9}};
  // Screen, {10, 6}, gives 1000 for the topic, 1001 for its Custom toggle, 1010 to 1015 for the
  // settings and then the closing 0. The rows stand in list order, which is not numeric order.
  for (const auto& [hundreds, count] : groups) {
    expected.insert(expected.end(), {hundreds * 100, hundreds * 100 + 1});
    append(expected, hundreds * 100 + 10, hundreds * 100 + 9 + count);
    expected.push_back(0);
  }
  expected.push_back(99);
  append(expected, 100, 112);
  expected.insert(expected.end(), {0, 4, 5, 6, 7});
  // The same counts serve again for the saved copies, which follow once the topics are closed:
  // Screen adds 1002 and 1050 to 1055. A setting added to a topic therefore needs a slot in both
  // runs.
  for (const auto& [hundreds, count] : groups) {
    expected.push_back(hundreds * 100 + 2);
    append(expected, hundreds * 100 + 50, hundreds * 100 + 49 + count);
  }
  expected.insert(expected.end(), {8, 9, 10});
  const auto ids = haldenParameterIds();
  EXPECT_EQ(std::vector<ParameterId>(ids.begin(), ids.end()), expected);
}

TEST(FxParameterList, EverySlotBecomesItsControl) {
  FakeHost host;
  OrveluneToviPlugIn plugIn(&host);
  FxError error;
  ASSERT_TRUE(plugIn.addParameters(&error));
  EXPECT_FALSE(host.has(7));  // Save Look makes nothing here
  // 137 slots, less nine topic ends and Save Look; topics are parameters.
  EXPECT_EQ(host.params.size(), 127u);
  // One end for each 0 in the list: Knobs, Bend, the six topics with a Custom toggle, and
  // Feedback.
  EXPECT_EQ(std::count(host.groups.begin(), host.groups.end(), "end"), 9);

  const FakeParam& look = host.param(1);
  EXPECT_EQ(look.kind, FakeParam::Popup);
  EXPECT_EQ(look.flags, kFlagNotAnimatable);
  EXPECT_EQ(look.entries.size(), haldenLookMenu().size() + 1);
  EXPECT_EQ(look.entries.front(), "My Looks: Night");
  EXPECT_EQ(look.entries.back(), "My Looks: Saved look not on this computer");
  EXPECT_EQ(look.integer, 1);  // built-in look 0, after the one user look

  // Flags are compared as a whole mask, so an extra bit fails a row just as a missing one does.
  struct Row {
    ParameterId id;
    FakeParam::Kind kind;
    std::uint32_t flags;
    const char* name;
  } rows[] = {
      {2, FakeParam::IntSlider, 0, "Variation"},    {19, FakeParam::Group, 0, "Knobs"},
      {38, FakeParam::Group, 0, "Bend"},            {1000, FakeParam::Group, 8, "Screen"},
      {99, FakeParam::Group, 8, "Feedback"},        {21, FakeParam::FloatSlider, 0, "Glow"},
      {42, FakeParam::FloatSlider, 0, "Shape"},     {39, FakeParam::Popup, 1, "Circuit"},
      {1201, FakeParam::Toggle, 1, "Custom Source"}, {1012, FakeParam::Popup, 4, "Mask"},
      {1411, FakeParam::Toggle, 4, "Accurate Lens Blur"}, {1316, FakeParam::Popup, 4, "Grain Type"},
      {101, FakeParam::Popup, 1, "Style"},          {102, FakeParam::FloatSlider, 0, "Hue Step"},
      {6, FakeParam::PushButton, 0, "Reset Knobs"}, {1402, FakeParam::Toggle, 3, "Saved Focus"},
      {1452, FakeParam::FloatSlider, 3, "Saved Bokeh Highlights"}, {8, FakeParam::Popup, 3, "Earlier Look"},
      {9, FakeParam::String, 3, "Look Name"},
  };
  for (const Row& row : rows) {
    const FakeParam& p = row.kind == FakeParam::Group ? *std::find_if(host.params.begin(), host.params.end(),
                                                                      [&](const FakeParam& q) { return q.id == row.id; })
                                                      : host.param(row.id);
    EXPECT_EQ(p.kind, row.kind) << row.id;
    EXPECT_EQ(p.flags, row.flags) << row.id;
    EXPECT_EQ(p.name, row.name) << row.id;
  }
  EXPECT_EQ(host.param(2).maximum, 99);
  EXPECT_EQ(host.param(3).maximum, 1.5);
  // Knob identifiers start at 20, so 21 takes element 1 of the home position of built-in look 0,
  // the look the menu starts on, multiplied by 100 for the slider.
  EXPECT_DOUBLE_EQ(host.param(21).number, 100.0 * haldenHome(haldenLookParameters(0), 0)[1]);
  EXPECT_EQ(host.param(40).number, 50.0);
  EXPECT_EQ(host.param(39).entries, (std::vector<std::string>{"Off", "Ring", "FM", "Carrier", "Glitch"}));
  EXPECT_EQ(host.param(39).integer, 0);
  EXPECT_EQ(host.param(101).entries, (std::vector<std::string>{"Camera", "Edge Flow"}));
  EXPECT_EQ(host.param(6).selector, "resetKnobs");
  EXPECT_EQ(host.param(8).entries.size(), 123u);
  EXPECT_EQ(host.param(8).entries.front(), "Orvelune");
  EXPECT_EQ(host.param(10).text, "");
  const ParamDescriptor& curve = descriptor(ParamId::curvature);
  // The slider's step is a hundredth of the descriptor's range, so it moves with the range.
  EXPECT_DOUBLE_EQ(host.param(1010).delta, (curve.maximum - curve.minimum) / 100.0);

  std::map<std::string, PropertyValue> properties;
  // Asked of the class, with no instance or host. A missing key or a value of another type throws
  // and fails the test, and the size check catches a property added without a look at this list.
  ASSERT_TRUE(OrveluneToviPlugIn::properties(&properties, nullptr));
  EXPECT_EQ(std::get<bool>(properties.at("NeedsFullBuffer")), true);
  EXPECT_EQ(std::get<std::int64_t>(properties.at("PixelTransformSupport")), 3);
  EXPECT_EQ(properties.size(), 6u);
}

TEST(FxParameterList, RefusalsStopTheList) {
  // Declared outside both blocks so that it also collects what is logged while each plug-in is in
  // use.
  orvelune::testing::LogCapture log;
  {
    FakeHost host;
    host.missing.insert("creation");
    OrveluneToviPlugIn plugIn(&host);
    FxError error;
    EXPECT_FALSE(plugIn.addParameters(&error));
    EXPECT_EQ(error.domain, "FxPlugErrorDomain");
    EXPECT_EQ(error.code, 100001);
    EXPECT_EQ(error.localizedDescription, "Final Cut didn't provide its parameter API.");
    EXPECT_TRUE(host.params.empty());
  }
  {
    FakeHost host;
    // Control 1 goes in before the refusal and nothing after 2 is tried, so exactly one parameter
    // is left in the host.
    host.refuseId = 2;
    OrveluneToviPlugIn plugIn(&host);
    FxError error;
    EXPECT_FALSE(plugIn.addParameters(&error));
    EXPECT_EQ(error.localizedDescription, "Final Cut refused one of ORVELUNE TOVI's controls.");
    ASSERT_EQ(host.params.size(), 1u);
    EXPECT_EQ(host.params[0].id, 1u);
    // Without an error to fill, the message still reaches the log.
    EXPECT_FALSE(plugIn.addParameters(nullptr));
  }
  // One line from the call with an error to fill and one from the call without.
  EXPECT_EQ(log.count("3 fxplug: ORVELUNE TOVI: Final Cut refused one of ORVELUNE TOVI's controls."), 2u);
}

}  // namespace
}  // namespace orvelune::fxplug
