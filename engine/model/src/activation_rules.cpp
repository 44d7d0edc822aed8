/*
 * Builds the table of conditions under which parameters take effect. Each rule pairs a group of
 * parameters with alternatives and a hint: one alternative is enough, but all checks within it
 * must hold, so an either-or inside a condition has to be spelled out as separate alternatives.
 * The stage rules come first, then the modulator rules repeated for each slot. The parameter
 * lookup keeps pointers to the finished rules, so the table must not change after it is built.
 */
#include "activation_rules.h"

#include <initializer_list>

#include "orvelune/modulation.h"

namespace orvelune::detail {
namespace {

using P = ParamId;
using Alternative = std::vector<Check>;

// The 0 is a filler that a Set check never reads. Set accepts a nonzero value or a modulated one,
// with a test of its own for footageResolution, so it is not the same as ne(p, 0): at 0.5 Set
// holds, while ne(p, 0) fails because 0.5 truncates to 0.
Check set(ParamId p) { return {p, Check::Set, 0}; }
// Compares after truncation and ignores modulation, so eq(p, 1) holds from 1 up to but not
// including 2.
Check eq(ParamId p, std::int32_t v) { return {p, Check::Equals, v}; }
Check ne(ParamId p, std::int32_t v) { return {p, Check::Differs, v}; }

struct Table {
  std::vector<Rule> rules;

  // The lists of one call become one rule, so its parameters share the same conditions and hint; a
  // parameter that needs another condition or text needs its own call. Rules can move in memory
  // while the vector grows, so take no pointer to one before the table is complete.
  void add(std::initializer_list<ParamId> params, std::initializer_list<Alternative> alternatives,
           std::string_view hint) {
    rules.push_back(Rule{params, alternatives, hint});
  }
};

// The rules of the stages, in table order.
void addStageRules(Table& t) {
  t.add({P::inputFrameRate}, {{set(P::posterizeTime)}}, "Turn on Posterize Time");
  // Bands (1) and Duotone (4) both activate the band count, while the next rule keeps softness for
  // Bands alone.
  t.add({P::colorBands}, {{eq(P::colorizer, 1)}, {eq(P::colorizer, 4)}},
        "Set Colorizer to Bands or Duotone");
  t.add({P::bandSoftness}, {{eq(P::colorizer, 1)}}, "Set Colorizer to Bands");
  t.add({P::colorizerHue}, {{eq(P::colorizer, 1)}, {eq(P::colorizer, 3)}, {eq(P::colorizer, 4)}},
        "Set Colorizer to Bands, Gradient or Duotone");
  t.add({P::colorizerHue2}, {{eq(P::colorizer, 4)}}, "Set Colorizer to Duotone");
  t.add({P::colorizerMix}, {{set(P::colorizer)}}, "Turn on the Colorizer");
  // The synth can be in use in three ways: mixed in, chosen as the key (keyMode 7), or chosen as
  // the fill (keyFill 1). The fill alone is not enough: with keyMode 0 and not modulated, the
  // third alternative fails at its first check even if keyFill is 1.
  t.add({P::synthShape, P::synthWave, P::synthFreq, P::synthSpeed, P::synthRotate, P::synthFold,
         P::synthColor, P::synthLumaFM},
        {{set(P::synthMix)}, {eq(P::keyMode, 7)}, {set(P::keyMode), eq(P::keyFill, 1)}},
        "Turn up Synth Mix, or set Key or Fill to Synth");
  // Blend needs the mix itself; a synth that only serves the key or the fill leaves it inactive.
  t.add({P::synthBlend}, {{set(P::synthMix)}}, "Turn up Synth Mix");
  t.add({P::keyLevel, P::keySoft, P::keyInvert, P::keyFill, P::keyBorder}, {{set(P::keyMode)}},
        "Pick a Key mode");
  // A look can hold keyFill 2 while keyMode is 0, so both are checked; otherwise the matte color
  // would seem active with the key off.
  t.add({P::keyMatteHue}, {{set(P::keyMode), eq(P::keyFill, 2)}}, "Set Fill to Matte");
  t.add({P::keyChromaHue}, {{eq(P::keyMode, 2)}}, "Set Key to Chroma");
  t.add({P::keyBorderHue}, {{set(P::keyMode), set(P::keyBorder)}}, "Turn up Border");
  t.add({P::keyMatteSaturation, P::keyMatteValue}, {{set(P::keyMode), eq(P::keyFill, 2)}},
        "Set Fill to Matte");
  t.add({P::keyBorderSaturation, P::keyBorderValue}, {{set(P::keyMode), set(P::keyBorder)}},
        "Turn up Border");
  t.add({P::keyChromaMatch}, {{eq(P::keyMode, 2)}}, "Set Key to Chroma");
  t.add({P::keyChromaSaturation, P::keyChromaValue},
        {{eq(P::keyMode, 2), eq(P::keyChromaMatch, 1)}}, "Set Color Match to Color");
  t.add({P::colorizerSaturation, P::colorizerValue}, {{eq(P::colorizer, 1)}},
        "Set Colorizer to Bands");
  t.add({P::colorizerGradientSaturation, P::colorizerGradientValue}, {{eq(P::colorizer, 3)}},
        "Set Colorizer to Gradient");
  t.add({P::colorizerDuotoneSaturation, P::colorizerDuotoneValue, P::colorizerDuotoneBSaturation,
         P::colorizerDuotoneBValue},
        {{eq(P::colorizer, 4)}}, "Set Colorizer to Duotone");
  // The three synth uses from the synthShape rule return here, each with the palette check added,
  // because a rule has no place for a shared condition. Palette 0 activates these controls and
  // palette 1 the custom gradient further down. A new way to use the synth has to be added to all
  // of these lists.
  t.add({P::synthHue, P::synthSaturation, P::synthValue},
        {{set(P::synthMix), eq(P::synthPalette, 0)},
         {eq(P::keyMode, 7), eq(P::synthPalette, 0)},
         {set(P::keyMode), eq(P::keyFill, 1), eq(P::synthPalette, 0)}},
        "Use the Synth Spectrum palette");
  t.add({P::synthPalette},
        {{set(P::synthMix)}, {eq(P::keyMode, 7)}, {set(P::keyMode), eq(P::keyFill, 1)}},
        "Turn up Synth Mix, or set Key or Fill to Synth");
  t.add({P::colorizerGradientCount, P::colorizerGradientSpace}, {{eq(P::colorizer, 5)}},
        "Choose Custom Gradient");
  // Colors 1 and 2 carry no count check, so a custom gradient has them active at any count.
  t.add({P::colorizerGradient1Hue, P::colorizerGradient1Saturation, P::colorizerGradient1Value,
         P::colorizerGradient1Position},
        {{eq(P::colorizer, 5)}}, "Choose Custom Gradient and add this color");
  t.add({P::colorizerGradient2Hue, P::colorizerGradient2Saturation, P::colorizerGradient2Value,
         P::colorizerGradient2Position},
        {{eq(P::colorizer, 5)}}, "Choose Custom Gradient and add this color");
  // The count parameter stores a choice, not the number of colors: 0 leaves colors 1 and 2 active,
  // 1 adds the third, and 2 adds the third and fourth. Both 1 and 2 are listed here because eq
  // tests a single value.
  t.add({P::colorizerGradient3Hue, P::colorizerGradient3Saturation, P::colorizerGradient3Value,
         P::colorizerGradient3Position},
        {{eq(P::colorizer, 5), eq(P::colorizerGradientCount, 1)},
         {eq(P::colorizer, 5), eq(P::colorizerGradientCount, 2)}},
        "Choose Custom Gradient and add this color");
  t.add({P::colorizerGradient4Hue, P::colorizerGradient4Saturation, P::colorizerGradient4Value,
         P::colorizerGradient4Position},
        {{eq(P::colorizer, 5), eq(P::colorizerGradientCount, 2)}},
        "Choose Custom Gradient and add this color");
  t.add({P::synthGradientCount, P::synthGradientSpace},
        {{set(P::synthMix), eq(P::synthPalette, 1)},
         {eq(P::keyMode, 7), eq(P::synthPalette, 1)},
         {set(P::keyMode), eq(P::keyFill, 1), eq(P::synthPalette, 1)}},
        "Choose Custom Gradient");
  t.add({P::synthGradient1Hue, P::synthGradient1Saturation, P::synthGradient1Value,
         P::synthGradient1Position},
        {{set(P::synthMix), eq(P::synthPalette, 1)},
         {eq(P::keyMode, 7), eq(P::synthPalette, 1)},
         {set(P::keyMode), eq(P::keyFill, 1), eq(P::synthPalette, 1)}},
        "Choose Custom Gradient and add this color");
  t.add({P::synthGradient2Hue, P::synthGradient2Saturation, P::synthGradient2Value,
         P::synthGradient2Position},
        {{set(P::synthMix), eq(P::synthPalette, 1)},
         {eq(P::keyMode, 7), eq(P::synthPalette, 1)},
         {set(P::keyMode), eq(P::keyFill, 1), eq(P::synthPalette, 1)}},
        "Choose Custom Gradient and add this color");
  // Three synth uses times two counts give six alternatives. With synthMix 0 and not modulated,
  // keyMode 7, synthPalette 1 and synthGradientCount 2, the fourth one is the first to hold.
  t.add(
      {P::synthGradient3Hue, P::synthGradient3Saturation, P::synthGradient3Value,
       P::synthGradient3Position},
      {{set(P::synthMix), eq(P::synthPalette, 1), eq(P::synthGradientCount, 1)},
       {set(P::synthMix), eq(P::synthPalette, 1), eq(P::synthGradientCount, 2)},
       {eq(P::keyMode, 7), eq(P::synthPalette, 1), eq(P::synthGradientCount, 1)},
       {eq(P::keyMode, 7), eq(P::synthPalette, 1), eq(P::synthGradientCount, 2)},
       {set(P::keyMode), eq(P::keyFill, 1), eq(P::synthPalette, 1), eq(P::synthGradientCount, 1)},
       {set(P::keyMode), eq(P::keyFill, 1), eq(P::synthPalette, 1), eq(P::synthGradientCount, 2)}},
      "Choose Custom Gradient and add this color");
  t.add(
      {P::synthGradient4Hue, P::synthGradient4Saturation, P::synthGradient4Value,
       P::synthGradient4Position},
      {{set(P::synthMix), eq(P::synthPalette, 1), eq(P::synthGradientCount, 2)},
       {eq(P::keyMode, 7), eq(P::synthPalette, 1), eq(P::synthGradientCount, 2)},
       {set(P::keyMode), eq(P::keyFill, 1), eq(P::synthPalette, 1), eq(P::synthGradientCount, 2)}},
      "Choose Custom Gradient and add this color");
  t.add({P::tapeWear, P::tracking, P::dropouts, P::headSwitch, P::timebase, P::tapeGenerations,
         P::tapeChromaBlend, P::chromaLoss},
        {{set(P::tapeFormat)}}, "Pick a Tape format");
  t.add({P::timebaseSpeed, P::timebaseDetail}, {{set(P::tapeFormat), set(P::timebase)}},
        "Pick a Tape format and turn up Wobble");
  t.add({P::dubTracking}, {{set(P::tapeFormat), set(P::tracking), set(P::tapeGenerations)}},
        "Pick a Tape format, turn up Tracking and add Generations");
  // Inputs 2 and 3 are S-Video and Composite, as the hints show. The rules below repeat the pair
  // wherever a further condition comes in, and ycSeparation and its group accept only 3.
  t.add({P::chromaBandwidth, P::chromaDelay, P::subcarrierDetune, P::burstPhase, P::burstLevel,
         P::killerThreshold, P::chromaDrive, P::chromaClip, P::burstSlip},
        {{eq(P::videoInput, 2)}, {eq(P::videoInput, 3)}}, "Set Input to S-Video or Composite");
  t.add({P::burstSlipRate, P::burstSlipRecovery},
        {{eq(P::videoInput, 2), set(P::burstSlip)}, {eq(P::videoInput, 3), set(P::burstSlip)}},
        "Set Input to S-Video or Composite and turn up Lock Slips");
  t.add({P::ycSeparation, P::chromaTrap, P::lumaPrefilter}, {{eq(P::videoInput, 3)}},
        "Set Input to Composite");
  // The standard has to be tested in both alternatives; left out of one, that input would activate
  // these controls under any standard.
  t.add({P::iqBandwidth, P::phaseSequence},
        {{eq(P::videoInput, 2), eq(P::colorStandard, 0)},
         {eq(P::videoInput, 3), eq(P::colorStandard, 0)}},
        "Set Input to S-Video or Composite, with Standard NTSC");
  t.add({P::noiseStreak, P::noiseColor}, {{set(P::noise)}, {eq(P::signalSource, 3)}},
        "Turn up Noise");
  t.add({P::noiseDetail},
        {{set(P::noise), set(P::noiseStreak)}, {eq(P::signalSource, 3), set(P::noiseStreak)}},
        "Turn up Noise and Streak");
  t.add({P::snowClumping}, {{set(P::snow)}}, "Turn up Sparkle");
  // Band 1 takes enhance as its strength and has no present check, unlike bands 2 and 3, whose
  // rules test present, enabled and strength.
  t.add(
      {P::ringFrequency, P::ringQ, P::ringLumaFM, P::ringExcite, P::ringInstability, P::ringWindow},
      {{set(P::enhance), set(P::ring1Enabled)}}, "Enable Band 1 and turn up Strength");
  t.add({P::ringWindowLow, P::ringWindowHigh, P::ringWindowSoftness, P::ringWindowInvert},
        {{set(P::enhance), set(P::ring1Enabled), set(P::ringWindow)}},
        "Enable Band 1 and turn up Strength and Window");
  // The strength must not be among its own conditions: at 0 it would be inactive, just when the
  // hint of the next rule asks the user to turn it up.
  t.add({P::ring2Strength}, {{set(P::ring2Present), set(P::ring2Enabled)}},
        "Add and enable Band 2");
  t.add({P::ring2Frequency, P::ring2Q, P::ring2Direction, P::ring2Protect, P::ring2LumaFM,
         P::ring2Excite, P::ring2Instability, P::ring2Window},
        {{set(P::ring2Present), set(P::ring2Enabled), set(P::ring2Strength)}},
        "Turn up this band’s Strength");
  t.add({P::ring2WindowLow, P::ring2WindowHigh, P::ring2WindowSoftness, P::ring2WindowInvert},
        {{set(P::ring2Present), set(P::ring2Enabled), set(P::ring2Strength), set(P::ring2Window)}},
        "Turn up this band’s Strength and Window");
  // The band 3 rules mirror those of band 2 one for one, so a change to either set belongs in
  // both.
  t.add({P::ring3Strength}, {{set(P::ring3Present), set(P::ring3Enabled)}},
        "Add and enable Band 3");
  t.add({P::ring3Frequency, P::ring3Q, P::ring3Direction, P::ring3Protect, P::ring3LumaFM,
         P::ring3Excite, P::ring3Instability, P::ring3Window},
        {{set(P::ring3Present), set(P::ring3Enabled), set(P::ring3Strength)}},
        "Turn up this band’s Strength");
  t.add({P::ring3WindowLow, P::ring3WindowHigh, P::ring3WindowSoftness, P::ring3WindowInvert},
        {{set(P::ring3Present), set(P::ring3Enabled), set(P::ring3Strength), set(P::ring3Window)}},
        "Turn up this band’s Strength and Window");
  t.add({P::ringColor}, {{set(P::ring1Enabled), set(P::enhance)}},
        "Enable Band 1 and turn up Strength");
  t.add({P::ringHuePositive, P::ringHueNegative},
        {{set(P::ring1Enabled), set(P::enhance), set(P::ringColor)}},
        "Enable Band 1 and turn up Strength and Color");
  t.add({P::ring2Color}, {{set(P::ring2Present), set(P::ring2Enabled), set(P::ring2Strength)}},
        "Add and enable Band 2 and turn up its Strength");
  t.add({P::ring2HuePositive, P::ring2HueNegative},
        {{set(P::ring2Present), set(P::ring2Enabled), set(P::ring2Strength), set(P::ring2Color)}},
        "Add and enable Band 2 and turn up its Strength and Color");
  t.add({P::ring3Color}, {{set(P::ring3Present), set(P::ring3Enabled), set(P::ring3Strength)}},
        "Add and enable Band 3 and turn up its Strength");
  t.add({P::ring3HuePositive, P::ring3HueNegative},
        {{set(P::ring3Present), set(P::ring3Enabled), set(P::ring3Strength), set(P::ring3Color)}},
        "Add and enable Band 3 and turn up its Strength and Color");
  // Coupling needs two working bands, so each alternative names one pair: 1 and 2, 1 and 3, 2 and
  // 3. With band 1 disabled and the other two present, enabled and at strength 0.5, the third pair
  // activates it. A fourth band would need three more pairs.
  t.add({P::ringCoupling},
        {{set(P::ring1Enabled), set(P::enhance), set(P::ring2Present), set(P::ring2Enabled),
          set(P::ring2Strength)},
         {set(P::ring1Enabled), set(P::enhance), set(P::ring3Present), set(P::ring3Enabled),
          set(P::ring3Strength)},
         {set(P::ring2Present), set(P::ring2Enabled), set(P::ring2Strength), set(P::ring3Present),
          set(P::ring3Enabled), set(P::ring3Strength)}},
        "Enable at least two ringing bands and turn up their Strength");
  // The delay serves both echo and taps, while smear and tap decay each follow just one of them.
  t.add({P::echoDelay}, {{set(P::echo)}, {set(P::echoTaps)}}, "Turn up Echo or Taps");
  t.add({P::smear}, {{set(P::echo)}}, "Turn up Echo");
  t.add({P::echoTapDecay}, {{set(P::echoTaps)}}, "Turn up Taps");
  t.add({P::lfoRate}, {{set(P::lfoDepth)}}, "Turn up LFO");
  t.add({P::foldShift}, {{set(P::folds)}}, "Turn up Folds");
  t.add({P::fmWindowLow, P::fmWindowHigh, P::fmWindowSoftness, P::fmWindowInvert, P::fmLines,
         P::fmWaves, P::fmOmega, P::fmPhase, P::fmLowpass1, P::fmLowpass2, P::fmLowpass3,
         P::fmLowpass, P::fmColorMode, P::fmDirection, P::fmOrientation},
        {{set(P::fmMod)}}, "Turn up FM Mod");
  t.add({P::carrierFrequency,   P::carrierPhase,     P::carrierLumaFM,     P::carrierWidth,
         P::carrierGate,        P::carrierBoost,     P::carrierWobble,     P::carrierDrift,
         P::carrierDirection,   P::carrierNoise,     P::carrierSpread,     P::carrierGrit,
         P::carrierLevel,       P::carrierBandwidth, P::carrierFreqNoise,  P::carrierSyncLock,
         P::carrierRedraw,      P::carrierHalo,      P::carrierWindowHigh, P::carrierWindowSoftness,
         P::carrierWindowInvert},
        {{set(P::carrier)}}, "Turn up Carrier");
  t.add({P::clarityLine, P::claritySoft}, {{set(P::clarity)}}, "Turn up Clarity");
  // Loop mode 0 activates the depth and mode 1 the freeze and path, so these two groups are never
  // active together. Both are idle while feedback is off.
  t.add({P::feedbackDepth}, {{set(P::feedback), eq(P::feedbackMode, 0)}},
        "Set Loop Mode to History and turn up Feedback");
  t.add({P::feedbackFreeze, P::feedbackPath}, {{set(P::feedback), eq(P::feedbackMode, 1)}},
        "Set Loop Mode to Continuous and turn up Feedback");
  t.add({P::loopShift, P::loopHue, P::loopTrips}, {{set(P::loopAmount)}}, "Turn up Loop");
  // Key mode 1 is luma and 2 is chroma, each with its own limits. Softness and invert use set
  // because they serve both. The key mode itself depends on feedback alone; a condition on its own
  // value would leave it inactive at 0.
  t.add({P::feedbackKeyLow, P::feedbackKeyHigh}, {{set(P::feedback), eq(P::feedbackKeyMode, 1)}},
        "Turn up Feedback and set the key to Luma");
  t.add({P::feedbackKeyHue, P::feedbackKeyTolerance},
        {{set(P::feedback), eq(P::feedbackKeyMode, 2)}},
        "Turn up Feedback and set the key to Chroma");
  t.add({P::feedbackKeySoftness, P::feedbackKeyInvert},
        {{set(P::feedback), set(P::feedbackKeyMode)}},
        "Turn up Feedback and choose a Luma or Chroma key");
  t.add({P::feedbackZoom, P::feedbackRotate, P::feedbackHue, P::feedbackKey, P::feedbackKeyMode,
         P::feedbackGain, P::feedbackInvert, P::feedbackOffsetX, P::feedbackOffsetY,
         P::feedbackStyle, P::feedbackBlendMode, P::feedbackInputBlur},
        {{set(P::feedback)}}, "Turn up Feedback");
  // Focus belongs to style 0 and the edge flow group to style 1, so changing the style swaps which
  // controls are active.
  t.add({P::feedbackFocus}, {{set(P::feedback), eq(P::feedbackStyle, 0)}},
        "Turn up Feedback and set Loop Style to Camera; Edge Flow uses Diffusion");
  t.add({P::feedbackEdge, P::feedbackDiffuse, P::feedbackFlow, P::feedbackFade, P::feedbackMotion,
         P::feedbackDriftSpeed, P::feedbackDriftDirection, P::feedbackDriftSmooth},
        {{set(P::feedback), eq(P::feedbackStyle, 1)}},
        "Turn up Feedback and set Loop Style to Edge Flow");
  // The narrowest feedback rule: style 1 is not enough without blend mode 0. With feedback 0.5,
  // style 1 and blend mode 2 it is inactive, and the hint points to Input Blur, which needs only
  // feedback.
  t.add(
      {P::feedbackBlend},
      {{set(P::feedback), eq(P::feedbackStyle, 1), eq(P::feedbackBlendMode, 0)}},
      "Frame Blend belongs to Original Edge Flow; use Input Blur with the named Loop Blend modes");
  t.add({P::sliceLevel}, {{set(P::slice)}}, "Turn up Slice");
  t.add({P::sortPosition, P::sortPixelSize}, {{set(P::pixelSort)}}, "Turn up Sort");
  t.add({P::flickerRate}, {{set(P::flicker)}}, "Turn up Flicker");
  t.add({P::lumaDeflect, P::lumaDeflectX, P::lineSkip, P::zThreshold, P::rasterRotate,
         P::scanDirection, P::zNoise},
        {{eq(P::deflection, 1)}}, "Set Deflect to Scan Processor");
  t.add({P::wobbleFrequency, P::wobbleSpeed}, {{set(P::wobble)}}, "Turn up Wobble");
  t.add({P::magnetX, P::magnetY, P::magnetSize}, {{set(P::magnet)}, {set(P::magnetization)}},
        "Turn up Magnet or Stain");
  t.add({P::edgeBrightness, P::edgeBlur}, {{eq(P::screenBorder, 2)}, {eq(P::screenBorder, 3)}},
        "Set Border to Extend or Mirror");
  // ne tests the truncated mode and disregards modulation, unlike set. Every mode but 0 activates
  // these two, while the fade below takes mode 1 only.
  t.add({P::fieldOrder, P::pulldown}, {{ne(P::scanMode, 0)}}, "Set Scan to an interlaced mode");
  t.add({P::fieldFade}, {{eq(P::scanMode, 1)}}, "Set Scan to Interlaced");
  t.add({P::maskPitch, P::maskStrength, P::maskLens, P::maskGrain, P::cellIrregularity},
        {{ne(P::maskType, 0)}}, "Pick a Mask");
  t.add({P::damperWires}, {{eq(P::maskType, 1)}}, "Set Mask to Aperture Grille");
  t.add({P::cellGlowRadius}, {{set(P::cellGlow)}}, "Turn up Cell Glow");
  t.add({P::screenSurface}, {{set(P::ambient)}},
        "Turn up Ambient to illuminate the screen surface");
  t.add({P::glassDustSize}, {{set(P::glassDust)}}, "Turn up Glass Dust");
  t.add({P::halationRadius}, {{set(P::halation)}}, "Turn up Halation");
  t.add({P::bloomThreshold, P::bloomRadius, P::bloomFalloff, P::bloomHeat}, {{set(P::bloom)}},
        "Turn up Bloom");
  // shutterTiming divides the shutter controls: 0 activates the angle, refresh rate and phase, and
  // 1 the band strength, roll and position. It depends on the camera alone, so it stays active on
  // either setting.
  t.add({P::sensorMoire, P::cameraExposure, P::shutterTiming}, {{set(P::camera)}}, "Pick a Camera");
  t.add({P::shutterAngle, P::refreshRate, P::shutterPhase},
        {{set(P::camera), eq(P::shutterTiming, 0)}}, "Pick a Camera with Physical Shutter Timing");
  t.add({P::bandStrength, P::bandRoll, P::bandPosition},
        {{set(P::camera), eq(P::shutterTiming, 1)}}, "Pick a Camera with Simple Shutter Timing");
  t.add({P::rollingReadout}, {{eq(P::camera, 2), eq(P::shutterTiming, 0)}},
        "Set Camera to Rolling Shutter with Physical Shutter Timing");
  t.add({P::lensBulgeX, P::lensBulgeY, P::lensBulgeRadius}, {{set(P::lensBulge)}},
        "Turn up Lens Warp");
  t.add({P::lensFocusX, P::lensFocusY, P::lensFocusWidth, P::lensFocusFalloff, P::lensFieldCurve,
         P::lensBlurAccurate, P::bokehHighlights, P::bokehAspect},
        {{set(P::lensBlur)}}, "Turn up Lens Blur");
  t.add({P::grainSize, P::grainColor}, {{set(P::sensorNoise)}}, "Turn up Grain Amount");
  t.add({P::printMix}, {{set(P::printStyle)}}, "Pick a Print Style");
  // Styles 1 to 5 are listed one by one, so a further style would stay inactive here until it is
  // added. Angle, grain and the other print rules below pick subsets of the same five.
  t.add({P::printSize, P::printContrast, P::printPaper},
        {{eq(P::printStyle, 1), set(P::printMix)},
         {eq(P::printStyle, 2), set(P::printMix)},
         {eq(P::printStyle, 3), set(P::printMix)},
         {eq(P::printStyle, 4), set(P::printMix)},
         {eq(P::printStyle, 5), set(P::printMix)}},
        "Pick a Print Style and turn up Amount");
  t.add({P::printAngle},
        {{eq(P::printStyle, 1), set(P::printMix)},
         {eq(P::printStyle, 3), set(P::printMix)},
         {eq(P::printStyle, 5), set(P::printMix)}},
        "Set Print Style to Halftone, Risograph or Dash");
  // Styles 3 and 4 activate the ink in any case, styles 1, 2 and 5 only while printSourceColor is
  // 0. Style 2 with mix 0.5 and source color 1 fails every alternative; setting source color to 0
  // makes the fourth one hold.
  t.add({P::printInk},
        {{eq(P::printStyle, 3), set(P::printMix)},
         {eq(P::printStyle, 4), set(P::printMix)},
         {eq(P::printStyle, 1), set(P::printMix), eq(P::printSourceColor, 0)},
         {eq(P::printStyle, 2), set(P::printMix), eq(P::printSourceColor, 0)},
         {eq(P::printStyle, 5), set(P::printMix), eq(P::printSourceColor, 0)}},
        "Pick a Print Style and turn off Source Color");
  t.add({P::printInk2, P::printRegistration}, {{eq(P::printStyle, 3), set(P::printMix)}},
        "Set Print Style to Risograph");
  t.add({P::printSourceColor},
        {{eq(P::printStyle, 1), set(P::printMix)},
         {eq(P::printStyle, 2), set(P::printMix)},
         {eq(P::printStyle, 5), set(P::printMix)}},
        "Set Print Style to Halftone, Stipple or Dash");
  t.add({P::printGrain, P::printSeed},
        {{eq(P::printStyle, 2), set(P::printMix)}, {eq(P::printStyle, 3), set(P::printMix)}},
        "Set Print Style to Stipple or Risograph");
  t.add({P::printLevels}, {{eq(P::printStyle, 4), set(P::printMix)}}, "Set Print Style to Dither");
  t.add({P::printAlignment}, {{eq(P::printStyle, 5), set(P::printMix)}}, "Set Print Style to Dash");
  // Any nonzero style counts, so unlike the print rules this needs no edit for a further style;
  // regionCenters is the one region rule that names its styles.
  t.add({P::regionMix}, {{set(P::regionStyle)}}, "Pick a Blob Tracking Style");
  t.add({P::regionPolarity, P::regionThreshold, P::regionMinArea, P::regionLimit, P::regionWidth,
         P::regionInk, P::regionLinks, P::regionLabels},
        {{set(P::regionStyle), set(P::regionMix)}},
        "Pick a Blob Tracking Style and turn up Amount");
  t.add({P::regionLabelSize}, {{set(P::regionStyle), set(P::regionMix), set(P::regionLabels)}},
        "Turn on Blob Tracking Labels");
  t.add({P::regionCenters},
        {{eq(P::regionStyle, 1), set(P::regionMix)}, {eq(P::regionStyle, 2), set(P::regionMix)}},
        "Set Blob Tracking Style to Boxes or Corners");
  t.add({P::pixelateSize, P::pixelateAspect, P::pixelateMask, P::pixelateSampling},
        {{set(P::pixelate)}}, "Turn up Pixelate Amount");
  // Mask 1 is edges, 2 is noise and 3 is both, so 3 appears in this rule and in the noise rule
  // below. At mask 3 both groups are active, at mask 1 only the edge pair. Softness takes any mask
  // but 0.
  t.add({P::pixelateEdgeLevel, P::pixelateEdgeWidth},
        {{set(P::pixelate), eq(P::pixelateMask, 1)}, {set(P::pixelate), eq(P::pixelateMask, 3)}},
        "Turn up Pixelate Amount and set Mask to Edges or Edges + Noise");
  t.add({P::pixelateCoverage, P::pixelateNoiseFrequency, P::pixelateNoiseDetail,
         P::pixelateNoiseSpeed},
        {{set(P::pixelate), eq(P::pixelateMask, 2)}, {set(P::pixelate), eq(P::pixelateMask, 3)}},
        "Turn up Pixelate Amount and set Mask to Noise or Edges + Noise");
  t.add({P::pixelateSoftness}, {{set(P::pixelate), set(P::pixelateMask)}},
        "Turn up Pixelate Amount and pick an edge or noise mask");
  t.add({P::footageExposureMemory}, {{set(P::footageAutoExposure)}}, "Turn up Auto Exposure");
  // In the second alternative set rules out camera 0 and ne rules out camera 1; ne alone would
  // also accept 0.
  t.add({P::footageSharpenRadius, P::footageSharpenThreshold},
        {{set(P::footageSharpen)}, {set(P::footageCamera), ne(P::footageCamera, 1)}},
        "Turn up Sharpen or choose a camera with edge enhancement");
  // Here set has its special meaning for footageResolution: it passes when the value is more than
  // 0.5 below the maximum, not when it is nonzero, which matches the advice to lower it.
  t.add({P::footagePixelate}, {{set(P::footageCamera)}, {set(P::footageResolution)}},
        "Pick a Shot On camera or lower Max Lines");
}

// The same fifteen rules for every modulator.
void addModulatorRules(Table& t, int slot) {
  // Turns a setting into this slot's own parameter, so the rules of one modulator do not depend on
  // the settings of another.
  auto m = [slot](ModulatorSetting s) { return modulatorParam(slot, s); };
  using S = ModulatorSetting;
  // Target and audio are the two checks that recur through the rules below. Shape 6 means audio;
  // the hints call the shape Source.
  const Check target = set(m(S::Target));
  const Check audio = eq(m(S::Shape), 6);
  t.add({m(S::Depth), m(S::Line)}, {{target}}, "Pick a destination");
  t.add({m(S::Rate)}, {{target, ne(m(S::Shape), 6)}, {target, set(m(S::Line))}},
        "Pick a destination (with Source set to Audio, Rate only sets the per-line span)");
  t.add({m(S::Scroll)}, {{target, set(m(S::Line)), ne(m(S::Shape), 6)}}, "Turn on Per Line");
  // There is no target check here or on AudioMode, so both can be chosen before a destination is
  // picked.
  t.add({m(S::Audio)}, {{audio}}, "Set Source to Audio");
  t.add({m(S::Gate)}, {{target, audio, ne(m(S::Audio), 7)}},
        "Set Audio Source to anything but Beat Sync");
  // Active only under AudioMode 0, and there not for Hits (6) or Beat Sync (7), which activate
  // attack, hold and release instead. Smoothing and that envelope are therefore never active
  // together in one slot.
  t.add({m(S::Smooth)},
        {{target, audio, eq(m(S::AudioMode), 0), ne(m(S::Audio), 6), ne(m(S::Audio), 7)}},
        "Set Analysis to Classic; Live uses Attack, Hold and Release");
  t.add({m(S::AudioMode)}, {{audio}}, "Set Source to Audio");
  t.add({m(S::Freq)}, {{target, audio, eq(m(S::Audio), 5)}}, "Set Audio Source to Frequency");
  t.add({m(S::Gain), m(S::Auto)}, {{target, audio, eq(m(S::AudioMode), 1)}},
        "Set Analysis to Live");
  t.add({m(S::Channel)},
        {{target, audio, eq(m(S::AudioMode), 1)}, {target, audio, eq(m(S::Audio), 6)}},
        "Set Analysis to Live, or Audio Source to Hits");
  t.add({m(S::Attack), m(S::Hold), m(S::Release)},
        {{target, audio, eq(m(S::AudioMode), 1)},
         {target, audio, eq(m(S::Audio), 6)},
         {target, audio, eq(m(S::Audio), 7)}},
        "Set Analysis to Live, or Audio Source to Hits or Beat Sync");
  // Both conditions are needed: the Frequency source alone activates Freq, but the bandwidth
  // counts only with Live analysis.
  t.add({m(S::Bandwidth)}, {{target, audio, eq(m(S::AudioMode), 1), eq(m(S::Audio), 5)}},
        "Set Analysis to Live and Audio Source to Frequency");
  t.add({m(S::Sensitivity)}, {{target, audio, eq(m(S::Audio), 6)}}, "Set Audio Source to Hits");
  t.add({m(S::TempoSource), m(S::Division), m(S::Phase)}, {{target, audio, eq(m(S::Audio), 7)}},
        "Set Audio Source to Beat Sync");
  t.add({m(S::BPM)}, {{target, audio, eq(m(S::Audio), 7), eq(m(S::TempoSource), 1)}},
        "Set Beat Sync Clock to Manual");
}

}  // namespace

const std::vector<Rule>& activationRules() {
  static const std::vector<Rule> rules = [] {
    Table t;
    addStageRules(t);
    for (int slot = 0; slot < kModulatorCount; ++slot) addModulatorRules(t, slot);
    // rules is a member and not itself a local variable, so a plain return would copy the whole
    // vector.
    return std::move(t.rules);
  }();
  return rules;
}

}  // namespace orvelune::detail
