/*
 * Compares the two texts a parameter can carry: the short one beside its control and the longer
 * one in the list of modulation targets, which puts a group name and a middle dot in front. The
 * comparison is exact, so changing a label means changing this table too.
 */
#include <gtest/gtest.h>

#include "orvelune/labels.h"

namespace orvelune {
namespace {

TEST(Labels, ControlAndDestinationLabels) {
  struct Case {
    ParamId id;
    const char* control;
    const char* destination;
  } cases[] = {
      {ParamId::enhance, "Strength", "Ringing 1 \u00B7 Strength"},
      {ParamId::ring2Q, "Decay", "Ringing 2 \u00B7 Decay"},
      {ParamId::ringLumaFM, "Luma > Ring", "Ringing 1 \u00B7 Luma > Ring"},
      {ParamId::ring3Present, "Present", "Ringing 3 \u00B7 Present"},
      {ParamId::ring3HueNegative, "Negative Hue", "Ringing 3 \u00B7 Negative Hue"},
      {ParamId::blooming, "Beam Growth", "Beam \u00B7 Bloom"},
      {ParamId::phosphorSoftness, "Cell Edge", "Phosphor \u00B7 Softness"},
      {ParamId::feedbackKeyHue, "Key Hue (deg)", "Feedback \u00B7 Key Hue"},
      {ParamId::feedbackFlow, "Turbulence", "Feedback \u00B7 Flow"},
      {ParamId::feedbackOffsetX, "Offset X", "Feedback \u00B7 Off X"},
      {ParamId::mod8Enabled, "M8 Enabled", "Modulation \u00B7 M8 Enabled"},
      {ParamId::mod1Sensitivity, "M1 Sensitivity", "Modulation \u00B7 M1 Sensitivity"},
      {ParamId::mod1Target, "M1 Target", "Modulation \u00B7 M1 Target"},
      {ParamId::mod3Rate, "M3 Rate / Line Span", "Modulation \u00B7 M3 Rate / Line Span"},
      {ParamId::mod4Depth, "M4 Amount", "Modulation \u00B7 M4 Amount"},
      {ParamId::mod2TempoSource, "M2 Clock", "Modulation \u00B7 M2 Clock"},
      {ParamId::drive, "Drive", "Bent \u00B7 Drive"},
      {ParamId::sortSmooth, "Sort Smooth", "Frame Store \u00B7 Sort Smooth"},
      {ParamId::tubeShape, "Tube", "Glass \u00B7 Tube"},
  };
  for (const Case& c : cases) {
    const ParamDescriptor& d = descriptor(c.id);
    EXPECT_EQ(controlLabel(d), c.control) << d.key;
    // The target text cannot be built from the control text: Beam Growth becomes "Beam · Bloom"
    // and Offset X becomes "Off X". Other rows, such as Drive, do share their wording, so both
    // columns are spelled out.
    EXPECT_EQ(modulationTargetLabel(d), c.destination) << d.key;
  }
}

}  // namespace
}  // namespace orvelune
