/*
 * Checks how a bank of parameter values is turned into stored modulator settings: target numbers
 * become destination keys, and one slot's parameters are listed under names without the slot's
 * prefix.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine_core.h"
#include "ov_model/model/modulator_params.h"

namespace ov_model {
namespace {

TEST(ModulatorParams, TargetsAreStoredAsDestinationKeys) {
  const testing::EngineCore core;
  const auto& destinations = core.schema().modulation_destination_keys;
  // Keeps destinations[2], read below, within the list.
  ASSERT_GT(destinations.size(), 3u);
  ASSERT_EQ(destinations[0], "");
  Bank values{};
  values[index(*ParamId::from_key("mod1Target"))] = 2.4;  // rounds to 2
  values[index(*ParamId::from_key("mod2Target"))] = -1;   // names nothing
  // One past the last valid index, so it must be left out like the negative number and the NaN.
  values[index(*ParamId::from_key("mod3Target"))] = static_cast<double>(destinations.size());
  values[index(*ParamId::from_key("mod4Target"))] = std::nan("");

  const auto targets = modulation_targets(values, core);
  EXPECT_EQ(targets.at("mod1Target"), destinations[2]);
  EXPECT_FALSE(targets.contains("mod2Target"));
  EXPECT_FALSE(targets.contains("mod3Target"));
  EXPECT_FALSE(targets.contains("mod4Target"));
  EXPECT_EQ(targets.at("mod5Target"), "");  // off
  // Eight slots less the three whose targets name nothing.
  EXPECT_EQ(targets.size(), 5u);            // mod1, mod5 … mod8
}

TEST(ModulatorParams, SlotSettingsDropTheSlotPrefix) {
  Bank values{};
  const ParamId depth = *ParamId::from_key("mod3Depth");
  values[index(depth)] = 0.7;
  const auto settings = slot_parameters(ParamId::all(), "mod3", values);
  ASSERT_FALSE(settings.empty());
  bool found = false;
  for (const auto& [suffix, value] : settings) {
    // Putting the prefix back must give a real parameter key, so nothing from another slot or with
    // a mangled name can slip in.
    EXPECT_EQ(ParamId::from_key("mod3" + suffix).has_value(), true);
    if (suffix == "Depth") {
      found = true;
      EXPECT_EQ(value, 0.7);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace ov_model
