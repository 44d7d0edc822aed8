/*
 * Turns the parameter descriptors into display structure: an ordered list of stages, families that
 * group those stages, and, for one stage, its essentials plus titled sections. The tables supply
 * order and grouping, while the descriptors decide whether a key in a layout row counts. What the
 * tables leave out is appended rather than dropped: an unknown group becomes a late stage, an
 * unlisted stage joins the last family, and an unnamed control joins its stage's essentials.
 * stageFamilies builds on stagesByImportance, and both lists are built once; stageControls starts
 * afresh on every call.
 */
#include "orvelune/stages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace orvelune {
namespace {

// The position here is the rank that stagesByImportance returns. Moving a name reorders the
// stages, while removing one sends its group to the end of the list, as long as a descriptor still
// uses it.
constexpr std::string_view kStages[] = {
    "Glass",    "Mask",          "Signal",     "Pre-Glow",    "Beam",    "Phosphor", "Tape",
    "Analog",   "Camera",        "Grain",      "Output",      "Print",   "Footage",  "Bent",
    "FM Link",  "Carrier",       "Distort",    "Frame Store", "Loop",    "Feedback", "Chroma",
    "Sync",     "Geometry",      "Input",      "Modulation",  "Synth",   "Keyer",    "Source",
    "Pixelate", "Blob Tracking", "Deflection", "Magnet",      "General", "",
};

// One row per essentials list or section: an empty title marks the stage's
// essentials. Keys are separated by single spaces.
struct LayoutRow {
  // Compared character for character with ParamDescriptor::group, so case and inner spaces count,
  // as in "Blob Tracking".
  std::string_view stage;
  // Copied into the section as its heading. Rows are not merged by title: two rows of one stage
  // with the same title make two sections.
  std::string_view title;
  // Long lists are split into adjacent string literals, which C++ joins with nothing between them.
  // Each piece but the last must therefore end in a space: without the one after "lensFocusWidth
  // ", the next piece would fuse with it into the single key "lensFocusWidthlensFocusFalloff".
  std::string_view keys;
};

// Row order within a stage is the order of its sections, and key order within a row is the order
// of its controls. Rows of different stages don't affect one another, so their relative order is
// free. Modulation has no rows because layOutModulation derives its layout from the key names.
// After an edit, misplacedLayoutKeys tells whether a key was misspelled or put under the wrong
// stage.
constexpr LayoutRow kLayouts[] = {
    {"Glass", "", "curvature bloom vignette"},
    {"Glass", "Framing", "flatScreen screenBorder screenZoom edgeBrightness edgeBlur"},
    {"Glass", "Shape", "tubeShape wideFit cornerRadius overscan"},
    {"Glass", "Bloom", "bloomThreshold bloomRadius bloomFalloff bloomHeat rolloff"},
    {"Glass", "Scatter",
     "halation edgeGlow diffusion halationRadius glowMask ambient screenSurface"},
    {"Glass", "Surface", "glassDust glassDustSize"},
    {"Mask", "", "maskType screenSize maskPitch maskStrength maskLens"},
    {"Mask", "Coating and wires", "maskGrain damperWires"},
    {"Signal", "", "scanlines resolution sharpness"},
    {"Signal", "Scan mode", "lineLock scanMode fieldOrder fieldFade pulldown rasterSampling"},
    {"Signal", "Picture", "saturation hue contrast brightness"},
    {"Signal", "Slice", "slice sliceLevel"},
    {"Signal", "Transfer", "sourceGamma"},
    {"Beam", "", "spotSize blooming convergence"},
    {"Beam", "Gun alignment and response", "convergenceRadial tubeGamma spotShape"},
    {"Phosphor", "", "phosphors whitePoint cellGlow persistence phosphorAge"},
    {"Phosphor", "Cell texture",
     "cellGlowRadius phosphorSoftness phosphorTexture cellIrregularity blackMatrix cellBloom"},
    {"Tape", "", "tapeFormat tapeGenerations tapeWear tracking dropouts"},
    {"Tape", "Playback timing", "headSwitch timebase timebaseSpeed timebaseDetail dubTracking"},
    {"Tape", "Color playback", "tapeChromaBlend chromaLoss"},
    {"Analog", "", "videoInput chromaBandwidth noise ghost"},
    {"Analog", "Noise", "noiseStreak noiseDetail noiseColor snow snowClumping"},
    {"Analog", "Encoder", "lumaPrefilter phaseSequence"},
    {"Analog", "Decoder", "colorStandard ycSeparation iqBandwidth chromaDelay"},
    {"Camera", "", "camera cameraExposure shutterAngle lensSoftness"},
    {"Camera", "Sensor", "sensorMosaic sensorResolution cameraSharpen sensorMoire"},
    {"Camera", "Lens", "lensFringe"},
    {"Camera", "Framing", "cameraZoom cameraAimX cameraAimY cameraAngleX cameraAngleY"},
    {"Camera", "Lens Warp", "lensBulge lensBulgeX lensBulgeY lensBulgeRadius"},
    {"Camera", "Depth of field",
     "lensBlur lensBlurAccurate bokehHighlights bokehAspect lensFocusX lensFocusY lensFocusWidth "
     "lensFocusFalloff lensFieldCurve"},
    {"Camera", "Timing",
     "shutterTiming refreshRate shutterPhase rollingReadout bandStrength bandRoll bandPosition"},
    {"Footage", "", "footageCamera footageFocus footageGrain footageChromaNoise"},
    {"Footage", "Detail",
     "footageResolution footageColorRes footageCompression footageSharpen footageSharpenRadius "
     "footageSharpenThreshold"},
    {"Footage", "Pixels", "footagePixelate footageBits"},
    {"Footage", "Camera behavior",
     "footageGain footageAutoExposure footageExposureMemory footageSmear footageLag"},
    {"Bent", "Ringing Band 1",
     "ring1Enabled enhance ringFrequency ringQ enhanceDirection enhanceProtect ringLumaFM "
     "ringExcite ringInstability ringWindow ringWindowLow ringWindowHigh ringWindowSoftness "
     "ringWindowInvert ringColor ringHuePositive ringHueNegative"},
    {"Bent", "Ringing Band 2",
     "ring2Present ring2Enabled ring2Strength ring2Frequency ring2Q ring2Direction ring2Protect "
     "ring2LumaFM ring2Excite ring2Instability ring2Window ring2WindowLow ring2WindowHigh "
     "ring2WindowSoftness ring2WindowInvert ring2Color ring2HuePositive ring2HueNegative"},
    {"Bent", "Ringing Band 3",
     "ring3Present ring3Enabled ring3Strength ring3Frequency ring3Q ring3Direction ring3Protect "
     "ring3LumaFM ring3Excite ring3Instability ring3Window ring3WindowLow ring3WindowHigh "
     "ring3WindowSoftness ring3WindowInvert ring3Color ring3HuePositive ring3HueNegative"},
    {"Bent", "Ringing Coupling", "ringCoupling"},
    {"Bent", "Overdrive", "drive bendBoost overload driveBias clipMode clipLow clipHigh"},
    {"Bent", "Echo", "echo echoDelay smear echoTaps echoTapDecay"},
    {"Bent", "Contours", "folds foldShift"},
    {"Bent", "Color interference", "crossColor burstJitter"},
    {"Bent", "Circuit motion", "lfoRate lfoDepth"},
    {"Bent", "Clarity", "clarity clarityLine claritySoft"},
    {"FM Link", "", "fmMod fmColorMode fmLines fmWaves fmOmega fmPhase"},
    {"FM Link", "Where", "fmWindowLow fmWindowHigh fmWindowSoftness fmWindowInvert"},
    {"FM Link", "Filters", "fmLowpass1 fmLowpass2 fmLowpass3 fmLowpass"},
    {"FM Link", "Direction", "fmOrientation fmDirection"},
    {"Carrier", "",
     "carrier carrierFrequency carrierLumaFM carrierPhase carrierWidth carrierLevel"},
    {"Carrier", "Where", "carrierGate carrierWindowHigh carrierWindowSoftness carrierWindowInvert"},
    {"Carrier", "Shape", "carrierBoost carrierRedraw carrierHalo carrierSpread carrierBandwidth"},
    {"Carrier", "Instability",
     "carrierFreqNoise carrierGrit carrierSyncLock carrierWobble carrierNoise carrierDrift"},
    {"Carrier", "Direction", "carrierDirection"},
    {"Grain", "", "sensorNoise grainType grainSize grainColor"},
    {"Grain", "Tones", "grainShadows grainMidtones grainHighlights"},
    {"Print", "", "printStyle printMix printSize"},
    {"Print", "Ink and paper", "printInk printInk2 printPaper printSourceColor"},
    {"Print", "Pattern", "printAngle printContrast printLevels printAlignment"},
    {"Print", "Texture", "printGrain printRegistration printSeed"},
    {"Pixelate", "", "pixelate pixelateSize pixelateAspect"},
    {"Pixelate", "Sampling and selection", "pixelateMask pixelateSampling"},
    {"Pixelate", "Edges", "pixelateEdgeLevel pixelateEdgeWidth"},
    {"Pixelate", "Mask", "pixelateCoverage pixelateSoftness"},
    {"Pixelate", "Noise", "pixelateNoiseFrequency pixelateNoiseDetail pixelateNoiseSpeed"},
    {"Blob Tracking", "", "regionStyle regionMix regionThreshold"},
    {"Blob Tracking", "Detection", "regionPolarity regionMinArea regionLimit"},
    {"Blob Tracking", "Marks", "regionWidth regionInk regionLinks regionCenters"},
    {"Blob Tracking", "Labels", "regionLabels regionLabelSize"},
    {"Pre-Glow", "", "preGlow preGlowThreshold preGlowSize preGlowFalloff"},
    {"Output", "", "outContrast outSaturation outTemperature outTint"},
    {"Output", "Highlight and shadow knees", "outSoftClipHigh outSoftClipLow"},
    {"Output", "Lift / Gamma / Gain", "outLift outGamma outGain"},
    {"Distort", "", "distort distortGrain distortContrast"},
    {"Distort", "Pattern", "distortShape distortPatches distortPatchSize"},
    {"Distort", "Motion", "distortDrift distortVertical"},
    {"Frame Store", "", "pixelSort sortPosition sortLevel sortSpan sortDirection"},
    {"Frame Store", "Sort", "sortPixelSize sortBy sortBlur sortSmooth"},
    {"Frame Store", "Memory faults", "adcBits bitRot frameHold"},
    {"Loop", "", "loopAmount loopShift loopHue"},
    {"Loop", "Recirculation", "loopTrips"},
    {"Feedback", "",
     "feedbackStyle feedbackBlendMode feedbackMode feedbackPath feedback feedbackFreeze "
     "feedbackKeyMode"},
    {"Feedback", "Loop key",
     "feedbackKeyLow feedbackKeyHigh feedbackKeyHue feedbackKeyTolerance feedbackKeySoftness "
     "feedbackKeyInvert"},
    {"Feedback", "Transform", "feedbackZoom feedbackRotate feedbackOffsetX feedbackOffsetY"},
    {"Feedback", "Loop image",
     "feedbackKey feedbackDepth feedbackGain feedbackHue feedbackFocus feedbackInputBlur "
     "feedbackInvert"},
    {"Feedback", "Drift", "feedbackDriftSpeed feedbackDriftDirection feedbackDriftSmooth"},
    {"Feedback", "Edge Flow", "feedbackEdge feedbackDiffuse feedbackFlow feedbackFade"},
    {"Feedback", "Frame blending", "feedbackMotion feedbackBlend"},
    {"Chroma", "", "subcarrierDetune burstPhase chromaDrive chromaClip"},
    {"Chroma", "Burst and separation", "burstLevel killerThreshold chromaTrap"},
    {"Chroma", "Chroma Lock", "burstSlip burstSlipRate burstSlipRecovery"},
    {"Sync", "", "jitter syncTear verticalRoll"},
    {"Sync", "Horizontal lock", "hHold syncLevel pllTime lumaBend"},
    {"Sync", "Power", "hum flicker flickerRate"},
    {"Geometry", "", "hSize vSize pincushion breathing"},
    {"Geometry", "Raster alignment and load", "linearity tilt abl"},
    {"Input", "",
     "posterizeTime inputFrameRate preExposure preContrast preSaturation preTemperature"},
    {"Input", "Tint and tonal range", "preTint preLift preGamma"},
    {"Synth", "", "synthMix synthShape synthFreq"},
    {"Synth", "Motion and response", "synthSpeed synthLumaFM synthBlend"},
    {"Synth", "Wave", "synthWave synthFold synthRotate"},
    {"Synth", "Color", "synthColor synthHue synthSaturation synthValue synthPalette"},
    {"Synth", "Custom gradient", "synthGradientCount synthGradientSpace"},
    {"Synth", "Gradient color 1",
     "synthGradient1Hue synthGradient1Saturation synthGradient1Value synthGradient1Position"},
    {"Synth", "Gradient color 2",
     "synthGradient2Hue synthGradient2Saturation synthGradient2Value synthGradient2Position"},
    {"Synth", "Gradient color 3",
     "synthGradient3Hue synthGradient3Saturation synthGradient3Value synthGradient3Position"},
    {"Synth", "Gradient color 4",
     "synthGradient4Hue synthGradient4Saturation synthGradient4Value synthGradient4Position"},
    {"Keyer", "", "keyMode keyLevel keySoft keyFill"},
    {"Keyer", "Fill and border",
     "keyInvert keyMatteHue keyMatteSaturation keyMatteValue keyChromaHue keyChromaMatch "
     "keyChromaSaturation keyChromaValue keyBorder keyBorderHue keyBorderSaturation "
     "keyBorderValue"},
    {"Source", "", "signalSource colorizer invert edge"},
    {"Source", "Colorizer",
     "colorBands bandSoftness colorizerHue colorizerHue2 colorizerMix colorizerSaturation "
     "colorizerValue colorizerGradientSaturation colorizerGradientValue colorizerDuotoneSaturation "
     "colorizerDuotoneValue colorizerDuotoneBSaturation colorizerDuotoneBValue"},
    {"Source", "Custom gradient", "colorizerGradientCount colorizerGradientSpace"},
    {"Source", "Gradient color 1",
     "colorizerGradient1Hue colorizerGradient1Saturation colorizerGradient1Value "
     "colorizerGradient1Position"},
    {"Source", "Gradient color 2",
     "colorizerGradient2Hue colorizerGradient2Saturation colorizerGradient2Value "
     "colorizerGradient2Position"},
    {"Source", "Gradient color 3",
     "colorizerGradient3Hue colorizerGradient3Saturation colorizerGradient3Value "
     "colorizerGradient3Position"},
    {"Source", "Gradient color 4",
     "colorizerGradient4Hue colorizerGradient4Saturation colorizerGradient4Value "
     "colorizerGradient4Position"},
    {"Deflection", "", "deflection lumaDeflect wobble"},
    {"Deflection", "Scan processor",
     "scanDirection lumaDeflectX lineSkip zThreshold zNoise rasterRotate"},
    {"Deflection", "Wobble", "wobbleFrequency wobbleSpeed"},
    {"Magnet", "", "magnet magnetX magnetY magnetSize"},
    {"Magnet", "Residual magnetization", "magnetization"},
    {"General", "", "enabled intensity lookAmount exposure blackLevel"},
    {"General", "Output precision", "dither"},
};

// Section titles of modulators 2 to 8, indexed by modulator number.
constexpr std::string_view kModulatorTitles[] = {"", "", "M2", "M3", "M4", "M5", "M6", "M7", "M8"};

// Calls `visit` with each piece between spaces, as a view into `keys` and without copying. For
// "hum flicker", find returns 3, so "hum" is visited and 4 characters are removed; "flicker" then
// has no space and is visited whole. An empty list visits nothing, and two spaces in a row would
// visit an empty key.
template <typename Visit>
void forEachKey(std::string_view keys, Visit&& visit) {
  while (!keys.empty()) {
    const std::size_t space = keys.find(' ');
    visit(keys.substr(0, space));
    // The last key has to leave the loop here: npos + 1 wraps to 0, so remove_prefix would take
    // nothing away and the same key would be visited without end.
    if (space == std::string_view::npos) break;
    keys.remove_prefix(space + 1);
  }
}

// Remembers which parameters a layout has already shown, one flag per parameter, all false at the
// start. stageControls creates one per call and passes it through the layout step, so that its
// final pass can tell which controls are still missing. It doesn't stop a layout from placing the
// same parameter twice.
class Placement {
 public:
  bool placed(const ParamDescriptor* d) const { return placed_[index(d->id)]; }
  void place(const ParamDescriptor* d) { placed_[index(d->id)] = true; }

 private:
  std::array<bool, kParamCount> placed_{};
};

// The descriptor of `key` when it belongs on `stage`.
const ParamDescriptor* qualifying(std::string_view key, std::string_view stage) {
  // An unknown key gives null instead of an error, so a layout with a misspelled key still works,
  // just without that control.
  const auto id = findParam(key);
  if (!id) return nullptr;
  const ParamDescriptor& d = descriptor(*id);
  // The group check keeps a control from appearing under a stage it doesn't belong to, even when a
  // row names it. TriggerTime parameters are refused here just as in the leftover pass of
  // stageControls; otherwise a row could bring one in.
  if (d.group != stage || d.type == ParamType::TriggerTime) return nullptr;
  return &d;
}

// Keys "mod" + digits of n, and nothing else that starts that way (modulator
// 1 never takes the keys of a modulator 10).
bool belongsToModulator(std::string_view key, int n) {
  // to_chars writes no terminating zero, so the length of the number comes from the returned end
  // pointer. The callers pass 1 to 8, which need one character of the four.
  char digits[4];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  std::string_view prefix = key;
  if (!prefix.starts_with("mod")) return false;
  prefix.remove_prefix(3);
  const std::string_view number(digits, static_cast<std::size_t>(end - digits));
  // The equal-size test rejects a key that ends right after the number, such as "mod2", and also
  // guarantees that the character read next exists.
  if (!prefix.starts_with(number) || prefix.size() == number.size()) return false;
  const char next = prefix[number.size()];
  // For n = 1, "mod12Rate" leaves "12Rate": it starts with "1", but the next character is '2', a
  // digit, so the key is refused. For "mod1Rate" the next character is 'R' and the key is
  // accepted.
  return next < '0' || next > '9';
}

// Makes one pass over the descriptors per modulator, so the controls of a modulator keep the order
// of the parameter table. Keys of the group that match none of the eight numbers stay unplaced and
// are picked up at the end of stageControls.
void layOutModulation(StageControls& result, Placement& placement) {
  for (int n = 1; n <= 8; ++n) {
    std::vector<const ParamDescriptor*> controls;
    for (const ParamDescriptor& d : parameterDescriptors()) {
      if (d.group == "Modulation" && belongsToModulator(d.key, n)) {
        controls.push_back(&d);
        placement.place(&d);
      }
    }
    // Modulator 1 becomes the essentials and the others become sections. A section is added even
    // if no key matched, so section i is modulator i + 2.
    if (n == 1) {
      result.essentials = std::move(controls);
    } else {
      // kModulatorTitles has nine entries, so 8 is the last valid index. A higher loop limit needs
      // more titles as well.
      result.sections.push_back({kModulatorTitles[n], std::move(controls)});
    }
  }
}

// Expects result.stage to be set already, since it selects the rows. A stage without rows passes
// through with nothing added, and all its controls then arrive through the leftover pass of
// stageControls.
void layOutFromTable(StageControls& result, Placement& placement) {
  for (const LayoutRow& row : kLayouts) {
    if (row.stage != result.stage) continue;
    std::vector<const ParamDescriptor*> controls;
    forEachKey(row.keys, [&](std::string_view key) {
      if (const ParamDescriptor* d = qualifying(key, result.stage)) {
        controls.push_back(d);
        placement.place(d);
      }
    });
    // Untitled rows are appended, so several of them for one stage would add up in table order. A
    // titled row whose keys all failed to qualify is dropped, so no heading appears without
    // controls.
    if (row.title.empty()) {
      result.essentials.insert(result.essentials.end(), controls.begin(), controls.end());
    } else if (!controls.empty()) {
      result.sections.push_back({row.title, std::move(controls)});
    }
  }
}

}  // namespace

// The list is built on the first call and kept in a function-local static, whose initialization
// C++ makes thread-safe. The returned span stays valid because the vector is never changed
// afterwards.
std::span<const std::string_view> stagesByImportance() {
  static const std::vector<std::string_view> stages = [] {
    std::vector<std::string_view> list;
    for (std::string_view s : kStages) {
      if (!s.empty()) list.push_back(s);
    }
    // A group the order table does not know still gets a place, at the end.
    for (const ParamDescriptor& d : parameterDescriptors()) {
      // A group that holds nothing but TriggerTime parameters would have no controls to show, so
      // it doesn't earn a place by itself.
      if (d.type == ParamType::TriggerTime) continue;
      // Searching the growing list adds a new group once, at its first descriptor, however many
      // descriptors share it.
      if (std::find(list.begin(), list.end(), d.group) == list.end()) list.push_back(d.group);
    }
    return list;
  }();
  return stages;
}

// Starts from a fixed grouping and then adds stages that no family names. Every name in kStages is
// already in one of the families, so what remains for the fallback are groups that
// stagesByImportance took from the descriptors. The result is built once, and the returned span
// refers to that static vector.
std::span<const StageFamily> stageFamilies() {
  static const std::vector<StageFamily> families = [] {
    std::vector<StageFamily> list = {
        {"master", "", {"General", "Modulation"}, false},
        {"source", "Source", {"Input", "Footage", "Source", "Blob Tracking"}, false},
        {"transmission", "Transmission", {"Tape", "Analog", "Chroma", "Sync"}, false},
        {"crt",
         "CRT",
         {"Pre-Glow", "Signal", "Beam", "Mask", "Phosphor", "Glass", "Geometry", "Magnet"},
         false},
        {"camera", "Camera & Finish", {"Camera", "Grain", "Output", "Print"}, false},
        {"creative",
         "Creative",
         {"Bent", "FM Link", "Carrier", "Loop", "Feedback", "Frame Store", "Distort", "Pixelate",
          "Deflection", "Synth", "Keyer"},
         true},
    };
    for (std::string_view stage : stagesByImportance()) {
      const bool listed = std::any_of(list.begin(), list.end(), [&](const StageFamily& f) {
        return std::find(f.stages.begin(), f.stages.end(), stage) != f.stages.end();
      });
      // The fallback goes to whichever family is last, currently "creative". A family added after
      // it would silently become the new home of unlisted stages.
      if (!listed) list.back().stages.push_back(stage);
    }
    return list;
  }();
  return families;
}

// A consistency check of kLayouts against the descriptors. It returns keys that are unknown,
// belong to another group or are of type TriggerTime, in table order, and an empty result means
// that every key qualifies. It reports neither a key listed twice nor a parameter that no row
// names. The views point into the constant table, so they outlive the call.
std::vector<std::string_view> misplacedLayoutKeys() {
  std::vector<std::string_view> keys;
  for (const LayoutRow& row : kLayouts) {
    forEachKey(row.keys, [&](std::string_view key) {
      if (!qualifying(key, row.stage)) keys.push_back(key);
    });
  }
  return keys;
}

// The layout runs first and records what it placed; the pass below then adds the rest of the
// group. A name that matches no row and no descriptor group gives back that name with no controls.
StageControls stageControls(std::string_view stage) {
  StageControls result;
  // Must come before the layout step, because layOutFromTable reads the stage from the result.
  result.stage = stage;
  Placement placement;
  if (stage == "Modulation") {
    layOutModulation(result, placement);
  } else {
    layOutFromTable(result, placement);
  }
  // Whatever no layout names still shows, after the essentials.
  for (const ParamDescriptor& d : parameterDescriptors()) {
    // Thanks to this pass, a parameter newly added to the descriptors shows up without a layout
    // row. For "Glass" it would follow the controls of the untitled row, ahead of the titled
    // sections, which are held separately.
    if (d.group == stage && d.type != ParamType::TriggerTime && !placement.placed(&d)) {
      result.essentials.push_back(&d);
    }
  }
  return result;
}

}  // namespace orvelune
