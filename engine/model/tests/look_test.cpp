/*
 * Checks the look record itself: defaults taken from the parameter table, setValue bringing any
 * double into a parameter's range and kind, identifiers past the table, clamped() and operator==.
 * Stored values are compared exactly, after the same narrowing to float that the record applies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orvelune/look.h"

namespace orvelune {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Look, DefaultsComeFromTheTable) {
  const CRTParameters look;
  for (const ParamDescriptor& row : parameterDescriptors()) {
    // Table defaults are doubles; narrowing to float and widening again gives the value the record
    // can hold, such as 0.30000001192092896 for 0.3.
    EXPECT_EQ(getValue(look, row.id), static_cast<double>(static_cast<float>(row.defaultValue)))
        << row.key;
  }
  EXPECT_FALSE(look.carriesGlobalModulation);
  EXPECT_EQ(look.globalModulation[7][23], 0.0f);
  EXPECT_TRUE(look.mod1Enabled);
  EXPECT_TRUE(look.mod1Auto);
  EXPECT_FALSE(look.mod1Line);
  EXPECT_FALSE(look.ring2Present);
  EXPECT_TRUE(look.ring1Enabled);
  EXPECT_EQ(look.maskType, 2);
  EXPECT_EQ(look.phosphors, 1);
}

TEST(Look, SetValueBringsValuesIntoRangeAndKind) {
  // Non-finite input gives 2160 even for minus infinity, so it is replaced and not clamped to the
  // nearer end. Halves round up: 2.5 becomes 3 and 1.5 becomes 2, which rounding to even would not
  // both give. Limits are stored as floats too, hence 0.1f for blackLevel.
  struct Case {
    ParamId id;
    double value;
    double stored;
  } cases[] = {
      {ParamId::footageResolution, kNaN, 2160},
      {ParamId::footageResolution, kInf, 2160},
      {ParamId::footageResolution, -kInf, 2160},
      {ParamId::intensity, 7, 1},
      {ParamId::exposure, -3, -2},
      {ParamId::enabled, 0.5, 1},
      {ParamId::enabled, 0.4999, 0},
      {ParamId::enabled, -5, 0},
      {ParamId::enabled, 9, 1},
      {ParamId::footageCamera, 2.5, 3},
      {ParamId::footageCamera, 1.5, 2},
      {ParamId::footageCamera, 2.49, 2},
      {ParamId::footageCamera, -0.6, 0},
      {ParamId::footageCamera, 99, 10},
      {ParamId::degaussAt, 2e6, 1e6},
      {ParamId::degaussAt, -7, -1},
      {ParamId::degaussAt, 12.25, 12.25},
      {ParamId::feedbackResetAt, 1e6, 36000},
      {ParamId::blackLevel, 0.3, 0.1f},
      {ParamId::tapeWear, 0.3, 0.30000001192092896},
  };
  for (const Case& c : cases) {
    CRTParameters look;
    setValue(look, c.id, c.value);
    EXPECT_EQ(getValue(look, c.id), c.stored) << descriptor(c.id).key << " <- " << c.value;
  }
}

TEST(Look, IdentifiersPastTheTable) {
  CRTParameters look;
  const CRTParameters before = look;
  // Neither 709 nor the largest 32-bit value is a row: reads give 0 and writes leave the record
  // alone.
  EXPECT_EQ(getValue(look, ParamId{709}), 0.0);
  setValue(look, ParamId{709}, 5.0);
  setValue(look, ParamId{0xffffffffu}, 5.0);
  EXPECT_TRUE(look == before);
}

TEST(Look, ClampedRestoresRangesAndKeepsTheGlobalBlock) {
  const CRTParameters defaults;
  EXPECT_TRUE(clamped(defaults) == defaults);

  CRTParameters look;
  look.intensity = 7.0f;
  look.footageCamera = 42;
  look.scanlines = std::numeric_limits<float>::quiet_NaN();
  look.carriesGlobalModulation = true;
  look.globalModulation[2][5] = 1e9f;
  const CRTParameters result = clamped(look);
  EXPECT_EQ(result.intensity, 1.0f);
  EXPECT_EQ(result.footageCamera, 10);
  EXPECT_EQ(result.scanlines, 240.0f);
  EXPECT_TRUE(result.carriesGlobalModulation);
  EXPECT_EQ(result.globalModulation[2][5], 1e9f);
}

TEST(Look, EqualityIsFloatEquality) {
  CRTParameters a, b;
  EXPECT_TRUE(a == b);

  b.globalModulation[4][11] = 0.25f;
  EXPECT_FALSE(a == b);

  b = a;
  b.carriesGlobalModulation = true;
  EXPECT_FALSE(a == b);

  a.exposure = 0.0f;
  b = a;
  b.exposure = -0.0f;
  EXPECT_TRUE(a == b);

  // A record holding NaN is unequal even to itself, so operator== cannot confirm that such a
  // record is unchanged.
  a.exposure = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(a == a);
}

}  // namespace
}  // namespace orvelune
