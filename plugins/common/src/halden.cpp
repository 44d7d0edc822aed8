/*
 * Turns a small set of knobs, choices and group values into a complete CRTParameters record, and
 * supplies the tables and labels for showing those controls. haldenParameters runs the main path:
 * it picks a look, varies it, applies the knobs as macro amounts, then overwrites with the group
 * values and finally the feedback loop, so later stages win over earlier ones. Each knob is
 * measured from a home position that haldenHome reads from the look, and haldenAmount and
 * haldenKnob convert between position and offset. Many tables are joined by position alone, so
 * their order is part of the behaviour.
 */
#include "orvelune/plugin/halden.h"

#include <algorithm>
#include <cmath>

#include "orvelune/halden_home.h"
#include "orvelune/labels.h"
#include "orvelune/look_json.h"
#include "orvelune/modulation.h"
#include "orvelune/presets.h"
#include "orvelune/surprise.h"

namespace orvelune {

namespace {

// A row's position is its knob index. The same index is used for controls.knobs and for the homes
// array, so swapping rows would hand one knob's value to another macro.
constexpr std::array<HaldenKnob, 6> kKnobs{{
    {Macro::screen, "Screen"},
    {Macro::halo, "Glow"},
    {Macro::bloom, "Bloom"},
    {Macro::color, "Color"},
    {Macro::wear, "Wear"},
    {Macro::motion, "Motion"},
}};

// The row position must equal the number in its first column, because bendEntry indexes the table
// with the bend itself. Row 0 has no macros; the other rows need all three, since haldenHome and
// haldenParameters dereference them without a check.
const HaldenBendChoice kBends[] = {
    {0, "Off", "No bend: the look's own circuits as they are.", std::nullopt, std::nullopt,
     std::nullopt},
    {1, "Ring",
     "The enhancer cranked until every edge rings. Tune sets where it rings; Shape lets brightness "
     "retune it.",
     Macro::ringBend, Macro::ringTune, Macro::ringShape},
    {2, "FM",
     "The picture frequency-modulates waves drawn over every line. Tune sets how many; Shape how "
     "hard brightness bends them.",
     Macro::fmBend, Macro::fmTune, Macro::fmShape},
    {3, "Carrier",
     "A carrier across every line, pushed around by the picture. Tune sets its frequency; Shape "
     "how far brightness shifts it.",
     Macro::carrierBend, Macro::carrierTune, Macro::carrierShape},
    {4, "Glitch",
     "Crosstalk, echoes and tearing, then overdrive near the top. Tune sets where the echoes land; "
     "Shape the rainbow crosstalk.",
     Macro::chaos, Macro::glitchTune, Macro::glitchShape},
};

// The position is the look index that haldenLook falls back on, so inserting or moving a row
// changes what a stored index selects. Rows of one category need not be adjacent: "Tape" resumes
// after "Displays". The first column must match a preset name, or the row yields default
// parameters.
constexpr HaldenLook kLooks[] = {
    {"Orvelune", "Screens"},
    {"Signal Glow", "Screens"},
    {"Velvet CRT", "Screens"},
    {"Filmed CRT (Close-Up)", "Screens"},
    {"Arcade Cabinet", "Screens"},
    {"VHS Tape", "Tape"},
    {"Home Video '89", "Tape"},
    {"Bedroom TV (VHS)", "Tape"},
    {"Worn Dub", "Tape"},
    {"Neon Overdrive", "Chaos"},
    {"Rainbow Smear", "Chaos"},
    {"Signal Wreck", "Chaos"},
    {"LSD Feedback", "Chaos"},
    {"Living Room TV", "Displays"},
    {"Aperture-Grille TV", "Displays"},
    {"Pro Monitor", "Displays"},
    {"VGA Monitor", "Displays"},
    {"Green Terminal", "Displays"},
    {"Amber Terminal", "Displays"},
    {"Split Signal", "Displays"},
    {"Web Rip", "Displays"},
    {"Toy Camera", "Displays"},
    {"Screen Insert (Clean)", "Displays"},
    {"Dreamy Glow", "Displays"},
    {"Portable 5\" TV", "Displays"},
    {"CRT Composite", "Displays"},
    {"CRT S-Video", "Displays"},
    {"CRT RGB", "Displays"},
    {"CRT Monochrome", "Displays"},
    {"Cable '85", "Tape"},
    {"Low Light Tape", "Tape"},
    {"Camcorder Footage", "Tape"},
    {"DV Tape", "Tape"},
    {"Tape Capture (No TV)", "Tape"},
    {"Rental Tape (3rd Gen)", "Tape"},
    {"Hi8 Camcorder", "Tape"},
    {"S-VHS Master", "Tape"},
    {"VHS-C on CRT", "Tape"},
    {"VHS-C Low Light", "Tape"},
    {"Video8 on CRT", "Tape"},
    {"MiniDV on CRT", "Tape"},
    {"Pickup Tube on CRT", "Tape"},
    {"B&W TV", "Broadcast"},
    {"Broken Set", "Broadcast"},
    {"70s Studio Camera", "Broadcast"},
    {"Security Camera", "Broadcast"},
    {"Dead Channel", "Broadcast"},
    {"Emergency Broadcast", "Broadcast"},
    {"Late-Night Public Access", "Broadcast"},
    {"TV on Camera (Phone)", "Camera"},
    {"Filmed CRT", "Camera"},
    {"Filmed CRT (Grille)", "Camera"},
    {"TV on Camera (Film)", "Camera"},
    {"Hot Screen Fringes", "Camera"},
    {"Filmed CRT (Hot)", "Camera"},
    {"Filmed Monochrome", "Camera"},
    {"Filmed CRT (Mono)", "Camera"},
    {"Rainbow Crystal", "Circuit Bent"},
    {"Color Wheel", "Circuit Bent"},
    {"Killer Flicker", "Circuit Bent"},
    {"Archer Lines", "Circuit Bent"},
    {"Hot Wire", "Circuit Bent"},
    {"Neon Solarize", "Circuit Bent"},
    {"Lost H-Hold", "Circuit Bent"},
    {"Frame Sync Rot", "Circuit Bent"},
    {"Dream Smear", "Circuit Bent"},
    {"Echo Stack", "Circuit Bent"},
    {"Bad Cable", "Circuit Bent"},
    {"Beat Glitch", "Circuit Bent"},
    {"Ripple Hold", "Circuit Bent"},
    {"Sync Shred", "Circuit Bent"},
    {"Ridge Lines", "Circuit Bent"},
    {"Carrier Stipple", "Circuit Bent"},
    {"Outline Echo", "Circuit Bent"},
    {"Signal Loop", "Circuit Bent"},
    {"Ghost Signal", "Circuit Bent"},
    {"Neon Silhouette", "Circuit Bent"},
    {"Spectrum Contours", "Circuit Bent"},
    {"Circuit Interference", "Circuit Bent"},
    {"Enhancer Burn", "Circuit Bent"},
    {"Enhancer Titles", "Circuit Bent"},
    {"Wave Traces", "Circuit Bent"},
    {"Signal Bend", "Circuit Bent"},
    {"Signal Raster", "Circuit Bent"},
    {"Scan Portrait", "Circuit Bent"},
    {"FM Signal", "Circuit Bent"},
    {"FM Portrait", "Circuit Bent"},
    {"FM Lines", "Circuit Bent"},
    {"Dreamweapon-style", "Glitch"},
    {"Blob", "Glitch"},
    {"Sync Storm", "Glitch"},
    {"Degaussed Rainbow", "Glitch"},
    {"Synth Plasma", "Video Synth"},
    {"Iris Wipe", "Video Synth"},
    {"Key Bars", "Video Synth"},
    {"Mono Promo", "Music Video"},
    {"Ultraviolet Bars", "Music Video"},
    {"Neon Flip", "Music Video"},
    {"Burnout", "Music Video"},
    {"Signal Collapse", "Music Video"},
    {"Contour Decoder", "Music Video"},
    {"Retro Console (Composite)", "Gaming"},
    {"Retro Console (S-Video)", "Gaming"},
    {"Magnet TV", "Art History"},
    {"Wobbulator", "Art History"},
    {"Scan Processor", "Art History"},
    {"Image Processor", "Art History"},
    {"Solarize Colorizer", "Art History"},
    {"Feedback Tunnel", "Art History"},
    {"Scanimate Glow", "Art History"},
    {"Vertical Roll", "Art History"},
    {"Region Monitor", "Art"},
    {"Liquid Feedback", "Art"},
    {"Smoke Trails", "Art"},
    {"Soft Afterimage", "Art"},
    {"Newsprint TV", "Print"},
    {"Two-Ink Zine", "Print"},
    {"Stipple Study", "Print"},
    {"Pocket Dither", "Print"},
    {"Contour Dashes", "Print"},
    {"Reference Monitor", "Reference"},
    {"Clean Scanlines", "Reference"},
    {"Clean Slate", "Start"},
};
// The cache in haldenLookParameters is clamped with kHaldenLookCount, so a different table length
// would put rows out of reach or read past the end.
static_assert(std::size(kLooks) == kHaldenLookCount);

// In this and the following arrays the order is the order of the group's value list:
// haldenGroupValues reads in it and haldenParameters writes in it. Reordering would assign
// existing lists to the wrong parameters.
constexpr ParamId kScreen[] = {ParamId::curvature, ParamId::screenBorder, ParamId::maskType,
                               ParamId::flicker,   ParamId::flickerRate,  ParamId::hum};
constexpr ParamId kSignal[] = {ParamId::videoInput, ParamId::noise, ParamId::noiseColor, ParamId::snow};
constexpr ParamId kSource[] = {ParamId::footageCamera, ParamId::tapeFormat, ParamId::tapeGenerations,
                               ParamId::tracking,      ParamId::dubTracking, ParamId::dropouts};
constexpr ParamId kCamera[] = {ParamId::cameraZoom,   ParamId::cameraAimX,   ParamId::cameraAimY,
                               ParamId::cameraAngleX, ParamId::cameraAngleY, ParamId::sensorNoise,
                               ParamId::grainType,    ParamId::grainSize};
constexpr ParamId kFocus[] = {ParamId::lensBlur,       ParamId::lensBlurAccurate, ParamId::bokehHighlights,
                              ParamId::bokehAspect,    ParamId::lensFocusX,       ParamId::lensFocusY,
                              ParamId::lensFocusWidth, ParamId::lensFocusFalloff, ParamId::lensFieldCurve};
constexpr ParamId kShutter[] = {ParamId::camera, ParamId::bandStrength, ParamId::bandRoll,
                                ParamId::bandPosition};

struct GroupRow {
  std::span<const ParamId> params;
  std::string_view label;
  std::string_view key;
};

// Rows follow the numeric values of HaldenGroup, which groupRow uses as the index. Label and key
// are separate columns and differ for the camera row, "Camera" against "Filming".
constexpr GroupRow kGroups[kHaldenGroupCount] = {
    {kScreen, "Screen", "Screen"}, {kSignal, "Signal", "Signal"},   {kSource, "Source", "Source"},
    {kCamera, "Camera", "Filming"}, {kFocus, "Focus", "Focus"},     {kShutter, "Shutter", "Shutter"},
};

// Pairs with controls.feedback by position. Element 0 has to stay the feedback amount, because
// haldenParameters tests it to decide whether the loop is used at all.
constexpr std::array<ParamId, kHaldenFeedbackCount> kFeedback{
    ParamId::feedback,          ParamId::feedbackStyle,         ParamId::feedbackHue,
    ParamId::feedbackGain,      ParamId::feedbackZoom,          ParamId::feedbackRotate,
    ParamId::feedbackOffsetX,   ParamId::feedbackOffsetY,       ParamId::feedbackDriftDirection,
    ParamId::feedbackDriftSpeed, ParamId::feedbackFlow,         ParamId::feedbackEdge,
    ParamId::feedbackDiffuse,
};

constexpr std::int32_t kPlaybackOnly = 1;
constexpr std::int32_t kSimpleShutter = 1;
constexpr std::int32_t kContinuousFeedback = 1;
constexpr std::int32_t kEdgeFlow = 1;

// An out-of-range group gives null, which the accessors below turn into an empty result.
const GroupRow* groupRow(HaldenGroup group) {
  const auto i = static_cast<std::int32_t>(group);
  return i >= 0 && i < kHaldenGroupCount ? &kGroups[i] : nullptr;
}

// The upper bound is the last row of kBends and must grow with it; a bend of 7 gives row 4.
const HaldenBendChoice& bendEntry(HaldenBend bend) { return kBends[std::clamp(bend, 0, 4)]; }

// Uses floor rather than truncation, so negative input wraps upward: -0.25 gives 0.75.
double fractional(double x) { return x - std::floor(x); }

// Every Feedback parameter back at its default, and no modulator left aimed
// at one, so that the plug-in's own loop replaces the look's.
void clearLookFeedback(CRTParameters& look) {
  for (const ParamDescriptor& d : parameterDescriptors()) {
    if (d.group == "Feedback") setValue(look, d.id, d.defaultValue);
  }
  const auto destinations = modulationDestinations();
  for (const ParamDescriptor& d : parameterDescriptors()) {
    if (d.group != "Modulation" || !d.key.starts_with("mod") || !d.key.ends_with("Target")) continue;
    const double value = getValue(look, d.id);
    // The stored value is an index into the destinations. Writing the test in negated form skips
    // NaN along with values out of range, before the cast to an index.
    if (!(value >= 0.0 && value < static_cast<double>(destinations.size()))) continue;
    const auto& destination = destinations[static_cast<std::size_t>(value)];
    // Target 0 is "Off". The modulator's other settings stay as they were.
    if (destination && descriptor(*destination).group == "Feedback") setValue(look, d.id, 0.0);
  }
}

}  // namespace

const std::array<HaldenKnob, 6>& haldenKnobs() { return kKnobs; }
std::span<const HaldenBendChoice> haldenBends() { return kBends; }
std::span<const HaldenLook> haldenLooks() { return kLooks; }

// Indexes 0 to 5 have a fixed macro. Indexes 6, 7 and 8 are the bend, tune and shape of the
// current bend, and have none while the bend is 0.
std::optional<Macro> haldenKnobMacro(int knobIndex, HaldenBend bend) {
  if (knobIndex >= 0 && knobIndex < 6) return kKnobs[static_cast<std::size_t>(knobIndex)].macro;
  if (bend == 0 || knobIndex < 6 || knobIndex > 8) return std::nullopt;
  const HaldenBendChoice& entry = bendEntry(bend);
  return knobIndex == 6 ? entry.bendMacro : knobIndex == 7 ? entry.tuneMacro : entry.shapeMacro;
}

// Maps the knob to -1..1 with home at 0, using a separate straight line on each side. With home
// 0.25, a knob at 0.1 gives -0.15 / 0.25 = -0.6 and one at 0.7 gives 0.45 / 0.75 = 0.6. Non-finite
// input counts as no offset.
float haldenAmount(float knob, float home) {
  if (!std::isfinite(knob) || !std::isfinite(home)) return 0.0f;
  const float k = std::clamp(knob, 0.0f, 1.0f);
  // Keeps both divisors, h and 1 - h, away from zero. A home outside this range is moved to its
  // edge, so a knob resting exactly on such a home does not give 0.
  const float h = std::clamp(home, 0.05f, 0.9f);
  return k < h ? (k - h) / h : (k - h) / (1.0f - h);
}

// The inverse of haldenAmount: with home 0.25, -0.6 returns to 0.1 and 0.6 to 0.7. Home must be
// clamped to the same range in both functions or the round trip breaks. For non-finite input home
// is returned unclamped.
float haldenKnob(float amount, float home) {
  if (!std::isfinite(amount) || !std::isfinite(home)) return home;
  const float a = std::clamp(amount, -1.0f, 1.0f);
  const float h = std::clamp(home, 0.05f, 0.9f);
  return a < 0.0f ? h + a * h : h + a * (1.0f - h);
}

std::array<float, kHaldenKnobCount> haldenHome(const CRTParameters& look, HaldenBend bend) {
  std::array<float, kHaldenKnobCount> homes{};
  for (std::size_t i = 0; i < kKnobs.size(); ++i) homes[i] = haldenHome(look, kKnobs[i].macro);
  if (bend == 0) {
    // Without a bend these three knobs drive nothing, so they get the middle of the range.
    homes[6] = homes[7] = homes[8] = 0.5f;
  } else {
    const HaldenBendChoice& entry = bendEntry(bend);
    homes[6] = haldenHome(look, *entry.bendMacro);
    homes[7] = haldenHome(look, *entry.tuneMacro);
    homes[8] = haldenHome(look, *entry.shapeMacro);
  }
  return homes;
}

// Fills the whole table on the first call, and the returned reference stays valid afterwards. An
// index outside the table is clamped to the first or last look.
const CRTParameters& haldenLookParameters(int index) {
  static const std::vector<CRTParameters> table = [] {
    std::vector<CRTParameters> records;
    records.reserve(kHaldenLookCount);
    for (const HaldenLook& look : kLooks) {
      const DisplayPreset* preset = findPreset(look.name);
      // A missing preset still takes a slot, filled with default parameters, so that later indexes
      // do not shift.
      records.push_back(preset ? parametersFor(*preset) : CRTParameters{});
    }
    return records;
  }();
  return table[static_cast<std::size_t>(std::clamp(index, 0, kHaldenLookCount - 1))];
}

// Stored settings come first, then the name, then the index. Each step falls through to the next
// when it yields nothing.
CRTParameters haldenLook(const HaldenControls& controls) {
  if (!controls.lookSettings.empty()) {
    CRTParameters look;
    // The record is local to this block, so whatever a failed parse left in it is dropped.
    if (fromJson(controls.lookSettings, look).ok()) return look;
  }
  int index = controls.lookIndex;
  if (!controls.lookName.empty()) {
    for (std::size_t i = 0; i < std::size(kLooks); ++i) {
      // The name wins over the index, which keeps a selection correct when rows have moved. An
      // unknown name leaves the index in force.
      if (kLooks[i].name == controls.lookName) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  return haldenLookParameters(index);
}

CRTParameters haldenVariation(const CRTParameters& look, std::int32_t variation) {
  // Zero and negative numbers mean no variation. The test also matters for the cast below, where
  // -1 would turn into 18446744073709551615.
  if (variation < 1) return look;
  return mutateLook(look, static_cast<std::uint64_t>(variation), 0.5f);
}

// Puts the knobs at the home positions of the starting look, so for homes between 0.05 and 0.9 the
// macro amounts begin at 0.
HaldenControls haldenStart() {
  HaldenControls controls;
  controls.feedback = haldenFeedbackDefaults();
  controls.knobs = haldenHome(haldenLook(controls), 0);
  return controls;
}

CRTParameters haldenParameters(const HaldenControls& controls) {
  const CRTParameters look = haldenLook(controls);
  CRTParameters base = haldenVariation(look, controls.variation);
  // Set before applyMacros, so the macros work on a record that already holds the amount, the flat
  // screen choice and the mix.
  setValue(base, ParamId::lookAmount, controls.amount);
  setValue(base, ParamId::flatScreen, controls.flatScreen ? 1.0 : 0.0);
  setValue(base, ParamId::intensity, controls.mix);

  // Homes come from the look before its variation, so a variation does not
  // move the knobs' centres.
  const auto homes = haldenHome(look, controls.bend);
  // Starts at zero, so macros belonging to bends that are not selected have amount 0.
  MacroAmounts amounts{};
  for (std::size_t i = 0; i < kKnobs.size(); ++i) {
    amounts[static_cast<std::size_t>(kKnobs[i].macro)] = haldenAmount(controls.knobs[i], homes[i]);
  }
  if (controls.bend != 0) {
    const HaldenBendChoice& entry = bendEntry(controls.bend);
    // Listed in the order of knobs 6, 7 and 8, which the loop below relies on.
    const std::optional<Macro> macros[3] = {entry.bendMacro, entry.tuneMacro, entry.shapeMacro};
    for (std::size_t j = 0; j < 3; ++j) {
      amounts[static_cast<std::size_t>(*macros[j])] = haldenAmount(controls.knobs[6 + j], homes[6 + j]);
    }
  }
  CRTParameters result = applyMacros(base, amounts);
  // Must come after the macros and before the groups: the Source group contains dubTracking, so
  // its value, when present, replaces this one.
  result.dubTracking = kPlaybackOnly;

  for (HaldenGroup group : kHaldenGroups) {
    const auto& values = controls.groups[static_cast<std::size_t>(group)];
    if (!values) continue;
    const auto params = haldenGroupParams(group);
    // A list shorter than the group sets only the leading parameters and leaves the rest to the
    // look and macros; surplus values are ignored.
    const std::size_t n = std::min(params.size(), values->size());
    for (std::size_t i = 0; i < n; ++i) setValue(result, params[i], (*values)[i]);
    // The group's values describe a simple band, as haldenGroupValues returns them, so the timing
    // has to switch to that mode for them to fit.
    if (group == HaldenGroup::Shutter) result.shutterTiming = kSimpleShutter;
  }

  // At zero the look keeps its own feedback and the modulators aimed at it; the other feedback
  // values are then not used.
  if (controls.feedback[0] > 0.0) {
    // Has to run before the values are written, since it resets the whole Feedback group,
    // including those set in the loop below.
    clearLookFeedback(result);
    result.feedbackMode = kContinuousFeedback;
    for (std::size_t i = 0; i < kFeedback.size(); ++i) setValue(result, kFeedback[i], controls.feedback[i]);
    // Edge Flow gets neutral geometry: no scaling, rotation or offset. haldenFeedbackApplies
    // reports these four as not applying to this style, and values left in the controls would
    // otherwise still reach the result.
    if (result.feedbackStyle == kEdgeFlow) {
      result.feedbackZoom = 1.0f;
      result.feedbackRotate = 0.0f;
      result.feedbackOffsetX = 0.0f;
      result.feedbackOffsetY = 0.0f;
    }
  }
  return result;
}

// An unknown group gives an empty span, so a loop over it does nothing.
std::span<const ParamId> haldenGroupParams(HaldenGroup group) {
  const GroupRow* row = groupRow(group);
  return row ? row->params : std::span<const ParamId>{};
}

std::string_view haldenGroupLabel(HaldenGroup group) {
  const GroupRow* row = groupRow(group);
  return row ? row->label : std::string_view{};
}

std::string_view haldenGroupKey(HaldenGroup group) {
  const GroupRow* row = groupRow(group);
  return row ? row->key : std::string_view{};
}

// Three camera settings have their own wording here; other parameters use the shared control
// label.
std::string haldenSettingLabel(ParamId id) {
  switch (id) {
    case ParamId::sensorNoise:
      return "Grain";
    case ParamId::grainSize:
      return "Grain Size";
    case ParamId::grainType:
      return "Grain Type";
    default:
      return controlLabel(descriptor(id));
  }
}

// Reads a group out of a look in the order haldenParameters expects, so the result can be stored
// as that group's values. Changes go into a copy and the look stays untouched. The frame rate
// matters only for the Shutter group of a look with timing 0; zero, negative or NaN counts as 24.
std::vector<double> haldenGroupValues(HaldenGroup group, const CRTParameters& look, double frameRate) {
  const GroupRow* row = groupRow(group);
  if (!row) return {};
  CRTParameters read = look;
  if (group == HaldenGroup::Shutter && look.shutterTiming == 0) {
    // A physical shutter shows a band that rolls with the beat between the
    // exposure and the refresh; express it in the simple band's terms.
    const double r = frameRate > 0.0 ? frameRate : 24.0;
    // n is the number of refreshes per frame and e the number during the exposure. At 60 Hz, 24
    // frames and 180 degrees, n is 2.5 and e is 1.25.
    const double n = static_cast<double>(look.refreshRate) / r;
    const double e = static_cast<double>(look.shutterAngle) / 360.0 * n;
    const double whole = std::floor(e);
    const double part = e - whole;
    // Below one refresh the uncovered share counts: e = 0.625 gives 0.375, a strength of 0.375 /
    // 0.75 = 0.5. Above it, the distance to the nearest whole refresh is weighed against the
    // refreshes seen: e = 1.25 gives 0.25 / 2 = 0.125, a strength of about 0.17. A whole number of
    // refreshes gives no band.
    const double s = whole < 1.0 ? 1.0 - e : std::min(part, 1.0 - part) / (whole + 1.0);
    const ParamDescriptor& roll = descriptor(ParamId::bandRoll);
    read.bandStrength = static_cast<float>(std::clamp(s / 0.75, 0.0, 1.0));
    // The roll is the gap to the nearest whole number of refreshes per frame, times the frame
    // rate. At 60 Hz and 30 frames it is 0 and the band stands still; at 24 frames it is 24 * (2.5
    // - 3) = -12, before limiting to the parameter's range.
    read.bandRoll = static_cast<float>(std::clamp(r * (n - std::round(n)), roll.minimum, roll.maximum));
    // Only the part within one refresh matters for position: n = 2.5 with a phase of 0.5 gives
    // 1.25, so 0.25.
    read.bandPosition = static_cast<float>(fractional(n * static_cast<double>(look.shutterPhase)));
  }
  std::vector<double> values;
  values.reserve(row->params.size());
  for (ParamId id : row->params) values.push_back(getValue(read, id));
  return values;
}

std::span<const ParamId, kHaldenFeedbackCount> haldenFeedbackParams() { return kFeedback; }

// Same order as kFeedback, so the array can be assigned to controls.feedback directly, as
// haldenStart does.
std::array<double, kHaldenFeedbackCount> haldenFeedbackDefaults() {
  std::array<double, kHaldenFeedbackCount> defaults{};
  for (std::size_t i = 0; i < kFeedback.size(); ++i) defaults[i] = descriptor(kFeedback[i]).defaultValue;
  return defaults;
}

std::string haldenFeedbackLabel(ParamId id) {
  return id == ParamId::feedbackStyle ? std::string("Style") : std::string(descriptor(id).label);
}

// Tells whether a setting has a use in the given style. Edge, diffuse, flow and drift belong to
// Edge Flow, and zoom, rotation and offsets to style 0; for any other style neither set applies.
bool haldenFeedbackApplies(ParamId id, std::int32_t style) {
  switch (id) {
    case ParamId::feedbackEdge:
    case ParamId::feedbackDiffuse:
    case ParamId::feedbackFlow:
    case ParamId::feedbackDriftDirection:
    case ParamId::feedbackDriftSpeed:
      return style == kEdgeFlow;
    case ParamId::feedbackZoom:
    case ParamId::feedbackRotate:
    case ParamId::feedbackOffsetX:
    case ParamId::feedbackOffsetY:
      return style == 0;
    // Amount, style, hue and gain end up here and apply in each style, as does any id that is not
    // a feedback setting.
    default:
      return true;
  }
}

}  // namespace orvelune
