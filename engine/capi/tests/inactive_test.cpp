// Inactive controls across the interface, with and without the session's
// global modulators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "orvelune/activation.h"
#include "orvelune/modulation.h"
#include "orvelune/ov_capi.h"
#include "orvelune/parameter_schema.h"

namespace orvelune {
namespace {

// The first call passes no buffer and only measures the message. The extra byte leaves room for
// the terminator, and resizing to the second call's result drops it again: "values is NULL" is
// read into 15 characters and returned as 14.
std::string lastErrorText() {
  std::string text(ov_last_error(nullptr, 0) + 1, '\0');
  text.resize(ov_last_error(text.data(), text.size()));
  return text;
}

std::vector<double> defaults() { return OVLValuesFromParameters(CRTParameters{}); }

// A modulator's target is stored as a position in the destination list, not as a parameter id. A
// parameter that is not a destination yields the list's size, one past the last valid position.
int destinationOf(ParamId p) {
  const auto list = modulationDestinations();
  const auto found = std::find(list.begin(), list.end(), std::optional<ParamId>(p));
  return static_cast<int>(found - list.begin());
}

TEST(InactiveControls, FlagsFollowTheActivationRules) {
  const std::vector<double> values = OVLValuesFromParameters(parametersFor("Living Room TV"));
  // The filler 7 is neither 0 nor 1, so a flag the call left unwritten fails the comparison below.
  std::vector<std::uint8_t> flags(OV_PARAM_COUNT, 7);
  ASSERT_EQ(ov_inactive_indices(values.data(), values.size(), nullptr, flags.data()), OV_STATUS_OK);
  const CRTParameters look = OVLParametersFromValues(values);
  for (const ParamDescriptor& row : parameterDescriptors()) {
    ASSERT_EQ(flags[index(row.id)], isParameterActive(row.id, look) ? 0 : 1) << row.key;
  }
  // Without this, a look in which every control is active would pass the loop and prove nothing
  // about the 1 flags.
  EXPECT_TRUE(std::count(flags.begin(), flags.end(), 1) > 0);
}

TEST(InactiveControls, GlobalModulatorsWakeAModulatedControl) {
  // Synth Blend works only while Synth Mix is up or modulated.
  std::vector<double> values = defaults();
  // The rest depends on this default: with the mix at 0 and no modulator, Synth Blend has to start
  // out inactive.
  ASSERT_EQ(values[index(ParamId::synthMix)], 0);
  std::vector<std::uint8_t> flags(OV_PARAM_COUNT);
  ASSERT_EQ(ov_inactive_indices(values.data(), values.size(), nullptr, flags.data()), OV_STATUS_OK);
  EXPECT_EQ(flags[index(ParamId::synthBlend)], 1);

  std::vector<double> global = defaults();
  global[index(ParamId::mod1Enabled)] = 1;
  global[index(ParamId::mod1Target)] = destinationOf(ParamId::synthMix);
  global[index(ParamId::mod1Depth)] = 0.5;
  // The values are the same as in the first call, so the change from 1 to 0 comes from the global
  // array alone: its first modulator is on, aimed at Synth Mix, with depth 0.5.
  ASSERT_EQ(ov_inactive_indices(values.data(), values.size(), global.data(), flags.data()), OV_STATUS_OK);
  EXPECT_EQ(flags[index(ParamId::synthBlend)], 0);

}

TEST(InactiveControls, Refusals) {
  // [values | global values | spare flags], so that overlaps stay inside.
  std::vector<double> block(OV_PARAM_COUNT * 2 + OV_PARAM_COUNT / 8 + 1, 0.0);
  double* values = block.data();
  double* global = values + OV_PARAM_COUNT;
  const std::vector<double> start = defaults();
  std::copy(start.begin(), start.end(), values);
  std::copy(start.begin(), start.end(), global);
  // Flags written from here would share exactly one byte with the values, the smallest overlap
  // from that side.
  auto* lastValueByte = reinterpret_cast<std::uint8_t*>(global) - 1;
  // The spare part is 709 / 8 + 1 = 89 doubles, or 712 bytes, enough for 709 one-byte flags.
  auto* spare = reinterpret_cast<std::uint8_t*>(global + OV_PARAM_COUNT);

  std::vector<double> nanGlobal = start;
  nanGlobal[3] = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> nanValues = start;
  // The bad number sits at the last index, so a scan that stops early would miss it.
  nanValues[708] = std::numeric_limits<double>::infinity();
  // Each row but one breaks a single rule. The row with a NaN in the global values also has no
  // output, and its message shows that the inputs are checked first.
  const struct {
    const char* name;
    const double* values;
    std::uint64_t count;
    const double* global;
    std::uint8_t* out;
    std::string message;
  } cases[] = {
      {"no values", nullptr, 709, nullptr, spare, "values is NULL"},
      {"708 values", values, 708, nullptr, spare, "values count 708 is not the parameter count 709"},
      {"non-finite values", nanValues.data(), 709, nullptr, spare, "values has a non-finite value"},
      {"non-finite global before the output", values, 709, nanGlobal.data(), nullptr,
       "global modulation values has a non-finite value"},
      {"no output", values, 709, nullptr, nullptr, "inactive flags output is NULL"},
      {"one byte into the last value", values, 709, nullptr, lastValueByte,
       "inactive flags output overlaps an input"},
      {"over the global values", values, 709, global, spare - 1, "inactive flags output overlaps an input"},
  };
  for (const auto& c : cases) {
    const std::vector<double> before = block;
    EXPECT_EQ(ov_inactive_indices(c.values, c.count, c.global, c.out), OV_STATUS_INVALID_ARGUMENT) << c.name;
    EXPECT_EQ(lastErrorText(), c.message) << c.name;
    // Comparing bytes catches any stray flag written into the block, even one that would leave a
    // double equal by value.
    EXPECT_TRUE(std::memcmp(block.data(), before.data(), block.size() * sizeof(double)) == 0) << c.name;
  }
}

}  // namespace
}  // namespace orvelune
