/*
 * Checks the text shown for each kind of binding target, with two parameters described in a
 * FakeCore so that their groups and labels are known.
 */
#include <gtest/gtest.h>

#include "fake_core.h"
#include "ov_midi/label.h"

namespace ov_midi::model {
namespace {

using namespace binding::target;

TEST(TargetLabel, NamesEachKindOfTarget) {
  testing::FakeCore core;
  core.describe("bloom", ov_host::core::ParamKind::Number, 0, 6, "Bloom", "Glass");
  core.describe("degaussAt", ov_host::core::ParamKind::TriggerTime, 0, 1, "Degauss", "Tube");
  // A key the core does not know is shown as it is. Pad names drop three characters, not bytes:
  // "xy" leaves nothing, and three two-byte letters before the 7 leave just the 7.
  const std::vector<std::pair<binding::Target, std::string>> cases = {
      {Parameter{"bloom"}, "Glass: Bloom"},
      {Parameter{"Bloom"}, "Bloom"},  // keys are compared exactly
      {Trigger{"degaussAt"}, "Degauss"},
      {Trigger{"nothing"}, "nothing"},
      {Macro{"glitch"}, "Shape: Glitch"},
      {Macro{"GLITCH"}, "GLITCH"},
      {GlitchHold{}, "Glitch hold"},
      {Perform{"tap"}, "Perform: Tap tempo"},
      {Perform{"restartBar"}, "Perform: Restart bar"},
      {Perform{"sensitivity"}, "Perform: Hit sensitivity"},
      {Perform{"pad3"}, "Perform: Pad 3"},
      {Perform{"pad12"}, "Perform: Pad 12"},
      {Perform{"xy"}, "Perform: Pad "},
      {Perform{"\u00E9\u00E9\u00E97"}, "Perform: Pad 7"},
  };
  for (const auto& [target, text] : cases) EXPECT_EQ(label(core, target), text);
}

}  // namespace
}  // namespace ov_midi::model
