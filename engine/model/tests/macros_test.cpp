/*
 * Exercises applyMacros, which takes a look and one amount per macro, from -1 to 1, and returns a
 * changed look. The macro table comes first, then rules that hold across macros: zero amounts only
 * clamp, bad amounts are sanitised, the global block passes through, and results stay finite and
 * in range. A table of effects with worked numbers follows. Exact comparisons go through sameBits,
 * because operator== treats the two zeros as equal; the effects allow a small tolerance. Amounts
 * are indexed by Macro value, which is not always the table row.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvelune/macros.h"
#include "orvelune/presets.h"

namespace orvelune {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Amounts not named stay at 0, which leaves those macros without effect. The Macro value is the
// index, and a macro listed twice keeps the last amount.
MacroAmounts amountsWith(std::initializer_list<std::pair<Macro, float>> set) {
  MacroAmounts amounts{};
  for (const auto& [macro, amount] : set) amounts[static_cast<std::size_t>(macro)] = amount;
  return amounts;
}

// Equal bit for bit, parameter by parameter (no padding compared).
::testing::AssertionResult sameBits(const CRTParameters& a, const CRTParameters& b) {
  for (const ParamDescriptor& row : parameterDescriptors()) {
    if (std::bit_cast<std::uint64_t>(getValue(a, row.id)) !=
        std::bit_cast<std::uint64_t>(getValue(b, row.id))) {
      return ::testing::AssertionFailure()
             << row.key << ": " << getValue(a, row.id) << " vs " << getValue(b, row.id);
    }
  }
  // The global block is not reached by the loop over the parameter table, so it needs its own
  // comparison. It is an array of floats without padding, which makes memcmp a bit-for-bit check.
  if (a.carriesGlobalModulation != b.carriesGlobalModulation ||
      std::memcmp(a.globalModulation, b.globalModulation, sizeof a.globalModulation) != 0) {
    return ::testing::AssertionFailure() << "global modulation differs";
  }
  return ::testing::AssertionSuccess();
}

// A look where every macro has something to move.
CRTParameters busyLook() {
  CRTParameters look = parametersFor("VHS Tape");
  look.fmMod = 0.3f;
  look.carrier = 0.4f;
  look.enhance = 0.8f;
  look.sensorNoise = 0.5f;
  look.preGlow = 0.2f;
  look.flicker = 0.1f;
  return look;
}

TEST(Macros, Table) {
  const auto rows = macroDescriptors();
  ASSERT_EQ(rows.size(), kMacroCount);
  const std::string_view keys[] = {
      "age",       "quality",     "glitch",      "color",        "glow",       "curve",
      "scanlines", "loop",        "bend",        "footage",      "tape",       "screen",
      "halo",      "bloom",       "wear",        "motion",       "chaos",      "grain",
      "ringBend",  "ringTune",    "ringShape",   "fmBend",       "fmTune",     "fmShape",
      "carrierBend", "carrierTune", "carrierShape", "glitchTune", "glitchShape"};
  const std::string_view labels[] = {
      "Age",        "Quality",      "Glitch",       "Color",       "Glow",        "Curve",
      "Lines",      "Tunnel",       "Bend",         "Footage",     "Tape",        "Screen",
      "Halo",       "Bloom",        "Wear",         "Motion",      "Glitch Bend", "Grain",
      "Ring Bend",  "Ring Tune",    "Ring Shape",   "FM Bend",     "FM Tune",     "FM Shape",
      "Carrier Bend", "Carrier Tune", "Carrier Shape", "Glitch Tune", "Glitch Shape"};
  std::set<std::uint64_t> indexes;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    EXPECT_EQ(rows[row].key, keys[row]);
    EXPECT_EQ(rows[row].label, labels[row]);
    EXPECT_EQ(rows[row].applicationOnly, row < 11 ? 0 : 1) << row;
    EXPECT_TRUE(rows[row].hint.ends_with(".") || rows[row].hint.ends_with(")."))
        << rows[row].key;
    const auto index = static_cast<std::uint64_t>(rows[row].index);
    indexes.insert(index);
    // Rows 9 and 10 list footage before tape, but their Macro values are 10 and 9. Code that
    // filled the amounts by row position would swap the two, so the index field has to be used.
    if (row != 9 && row != 10) {
      EXPECT_EQ(index, row);
    }
  }
  EXPECT_EQ(indexes.size(), kMacroCount);
  EXPECT_EQ(rows[9].index, Macro::footage);
  EXPECT_EQ(static_cast<std::uint64_t>(rows[9].index), 10u);
  EXPECT_EQ(rows[10].index, Macro::tape);
  EXPECT_EQ(static_cast<std::uint64_t>(rows[10].index), 9u);
}

TEST(Macros, ZeroAmountsGiveTheClampedLook) {
  CRTParameters look = busyLook();
  // Plain assignment puts these fields out of range, which gives the clamping work to do. Exposure
  // is -0 so that sameBits shows whether the sign is kept. With all amounts at 0, nothing beyond
  // the clamping may change.
  look.noise = 9.0f;
  look.footageCamera = 42;
  look.exposure = -0.0f;
  look.scanlines = 10.0f;
  look.carriesGlobalModulation = true;
  look.globalModulation[2][7] = 0.25f;
  EXPECT_TRUE(sameBits(applyMacros(look, MacroAmounts{}), clamped(look)));
}

TEST(Macros, AmountsAreSanitised) {
  const CRTParameters look = busyLook();
  // Finite amounts are clamped to the nearer end, but an infinity counts as 0 and not as 1, the
  // same as NaN.
  const std::pair<float, float> equivalents[] = {
      {2.0f, 1.0f}, {-7.0f, -1.0f}, {kInf, 0.0f}, {-kInf, 0.0f}, {kNaN, 0.0f}};
  for (std::size_t m = 0; m < kMacroCount; ++m) {
    for (const auto& [given, meant] : equivalents) {
      MacroAmounts a{};
      MacroAmounts b{};
      a[m] = given;
      b[m] = meant;
      EXPECT_TRUE(sameBits(applyMacros(look, a), applyMacros(look, b)))
          << "macro " << m << " amount " << given;
    }
  }
}

TEST(Macros, GlobalModulationPassesThrough) {
  CRTParameters look = busyLook();
  look.carriesGlobalModulation = true;
  for (int slot = 0; slot < kModulatorCount; ++slot) look.globalModulation[slot][3] = 0.1f * slot;
  for (float amount : {0.7f, -0.7f}) {
    MacroAmounts amounts;
    amounts.fill(amount);
    const CRTParameters result = applyMacros(look, amounts);
    EXPECT_TRUE(result.carriesGlobalModulation);
    EXPECT_EQ(std::memcmp(result.globalModulation, look.globalModulation,
                          sizeof look.globalModulation),
              0);
  }
}

// Every macro, at any amount and on any look, gives finite values in range.
TEST(Macros, ResultsStayInRange) {
  std::vector<CRTParameters> looks;
  for (const DisplayPreset& preset : displayPresets()) looks.push_back(parametersFor(preset));
  // With every parameter at its minimum, or every one at its maximum, there is no headroom in one
  // direction, so a macro step that did not clamp would leave the range at once.
  CRTParameters lowest;
  CRTParameters highest;
  for (const ParamDescriptor& row : parameterDescriptors()) {
    setValue(lowest, row.id, row.minimum);
    setValue(highest, row.id, row.maximum);
  }
  looks.push_back(lowest);
  looks.push_back(highest);
  looks.push_back(busyLook());

  // ASSERT inside the lambda returns from the lambda only: the first bad parameter ends that
  // check, and the loops go on to the next combination.
  const auto check = [](const CRTParameters& result, const std::string& what) {
    for (const ParamDescriptor& row : parameterDescriptors()) {
      const double value = getValue(result, row.id);
      ASSERT_TRUE(std::isfinite(value)) << what << " " << row.key;
      // The range as the record stores it, narrowed like every value.
      const double low = static_cast<float>(row.minimum);
      const double high = static_cast<float>(row.maximum);
      // A limit of 0.1 is stored as about 0.1000000015, just above the double 0.1, so comparing
      // with the limit before narrowing would reject a value sitting exactly on it.
      ASSERT_TRUE(value >= low && value <= high) << what << " " << row.key;
    }
  };
  for (std::size_t l = 0; l < looks.size(); ++l) {
    for (std::size_t m = 0; m < kMacroCount; ++m) {
      for (float amount : {-1.0f, -0.3f, 0.05f, 0.6f, 1.0f}) {
        MacroAmounts amounts{};
        amounts[m] = amount;
        check(applyMacros(looks[l], amounts),
              "look " + std::to_string(l) + " macro " + std::to_string(m));
      }
    }
  }
  // Mixed amounts let one macro work on what another has left, which the single-macro loop above
  // cannot reach. The looks are taken in turn.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> amount(-1.0f, 1.0f);
  for (int i = 0; i < 300; ++i) {
    MacroAmounts amounts;
    for (float& a : amounts) a = amount(random);
    check(applyMacros(looks[i % looks.size()], amounts), "mix " + std::to_string(i));
  }
}

// One row of the effect table: setup edits a default look, amounts drive the macros, and expected
// lists the parameters to check. Parameters it does not list are not compared, so a row says
// nothing about other side effects.
struct EffectCase {
  std::string name;
  std::function<void(CRTParameters&)> setup;
  MacroAmounts amounts;
  std::vector<std::pair<ParamId, double>> expected;
};

TEST(Macros, Effects) {
  using P = ParamId;
  const auto none = [](CRTParameters&) {};
  // Taking a tape out needs an amount near the end of the range: -0.95 clears the format to 0,
  // while -0.94 leaves 3 in place.
  const auto withTape = [](CRTParameters& l) { l.tapeFormat = 3; };
  // The returned lambda holds its own copy of f, so it stays valid inside the table. Full Age
  // takes flicker from 0 to 0.04, but 0.28 stops at the cap of 0.3. A look already at 1.2 keeps
  // its value, so the cap limits the increase and does not lower what the look had.
  const auto flickerAt = [](float f) { return [f](CRTParameters& l) { l.flicker = f; }; };
  // About 1.732. A look without FM expects this divided by sqrt(1.6), about 1.369, while one with
  // FM Mod at 1 expects it whole, even though Carrier Bend brings fmMod down to 0 in the same
  // call. The gap between the two numbers shows which fmMod the stage has read.
  const double halfWay = std::pow(4.0, 0.7925 * 0.5);

  // Expected values keep their arithmetic visible. Wear at 0.4 adds no tape, but at 0.8 it applies
  // the tape effect at 0.42, so headSwitch is 0.5 + 0.5 * 0.42 = 0.71. Ring tuning moves by ratio:
  // 0.5 from 0.15 gives 0.15 * sqrt(20), about 0.671, the geometric middle of 0.15 and 3. Tune
  // rows that start outside the macro's span, such as ringFrequency at 0.05, still land on its
  // end, 3.
  const EffectCase cases[] = {
      {"tape inserts VHS SP", none, amountsWith({{Macro::tape, 0.3f}}), {{P::tapeFormat, 1}}},
      {"tape -0.95 removes the tape", withTape, amountsWith({{Macro::tape, -0.95f}}),
       {{P::tapeFormat, 0}}},
      {"tape -0.94 keeps the tape", withTape, amountsWith({{Macro::tape, -0.94f}}),
       {{P::tapeFormat, 3}}},
      {"footage 0.2", none, amountsWith({{Macro::footage, 0.2f}}), {{P::footageCamera, 2}}},
      {"footage 0.26", none, amountsWith({{Macro::footage, 0.26f}}), {{P::footageCamera, 4}}},
      {"footage 1", none, amountsWith({{Macro::footage, 1.0f}}), {{P::footageCamera, 6}}},
      {"footage keeps a camera", [](CRTParameters& l) { l.footageCamera = 5; },
       amountsWith({{Macro::footage, 1.0f}}), {{P::footageCamera, 5}}},
      {"footage -1 undoes the footage",
       [](CRTParameters& l) {
         // At -1 the three fields reach their neutral values, and neutral is not 0 for each of
         // them: the resolution goes up to 2160.
         l.footageCamera = 4;
         l.footageResolution = 240.0f;
         l.footageGrain = 0.5f;
       },
       amountsWith({{Macro::footage, -1.0f}}),
       {{P::footageCamera, 0}, {P::footageResolution, 2160}, {P::footageGrain, 0}}},
      {"footage -0.4 keeps the camera",
       [](CRTParameters& l) {
         // At -0.4 the camera stays and the resolution covers 0.4 of the way from 240 to 2160,
         // which is 240 + 768 = 1008.
         l.footageCamera = 4;
         l.footageResolution = 240.0f;
       },
       amountsWith({{Macro::footage, -0.4f}}),
       {{P::footageCamera, 4}, {P::footageResolution, 240.0f + 0.4f * 1920.0f}}},
      {"wear 0.4 adds no tape", none, amountsWith({{Macro::wear, 0.4f}}), {{P::tapeFormat, 0}}},
      {"wear 0.8 inserts tape 0.42", none, amountsWith({{Macro::wear, 0.8f}}),
       {{P::tapeFormat, 1}, {P::headSwitch, 0.5 + 0.5 * 0.42}}},
      {"wear keeps the room light", none, amountsWith({{Macro::wear, 1.0f}}),
       {{P::ambient, 0.004}}},
      {"age lights the room", none, amountsWith({{Macro::age, 1.0f}}), {{P::ambient, 0.014}}},
      {"age flicker from 0", flickerAt(0.0f), amountsWith({{Macro::age, 1.0f}}),
       {{P::flicker, 0.04}}},
      {"age flicker capped", flickerAt(0.28f), amountsWith({{Macro::age, 1.0f}}),
       {{P::flicker, 0.3}}},
      {"motion flicker capped", flickerAt(0.28f), amountsWith({{Macro::motion, 1.0f}}),
       {{P::flicker, 0.3}}},
      {"age keeps a high flicker", flickerAt(1.2f), amountsWith({{Macro::age, 1.0f}}),
       {{P::flicker, 1.2}}},
      {"motion keeps a high flicker", flickerAt(1.2f), amountsWith({{Macro::motion, 1.0f}}),
       {{P::flicker, 1.2}}},
      {"color -0.5 on RGB", none, amountsWith({{Macro::color, -0.5f}}),
       {{P::videoInput, 3}, {P::saturation, 1.0 - 0.175}}},
      {"color +1 wraps", none, amountsWith({{Macro::color, 1.0f}}), {{P::chromaClip, 2}}},
      {"color +0.5 clips", none, amountsWith({{Macro::color, 0.5f}}), {{P::chromaClip, 0}}},
      {"chaos leaves Component", [](CRTParameters& l) { l.videoInput = 1; },
       amountsWith({{Macro::chaos, 0.5f}}), {{P::videoInput, 1}}},
      {"chaos switches RGB", none, amountsWith({{Macro::chaos, 0.5f}}), {{P::videoInput, 3}}},
      {"chaos +1 shears", none, amountsWith({{Macro::chaos, 1.0f}}),
       {{P::hHold, 0.4}, {P::syncLevel, 0.4}, {P::crossColor, 1.3 + 0.4}}},
      {"ringBend from nothing",
       [](CRTParameters& l) {
         // Ring Bend starts here with Q and enhance at 0 and the first ring disabled, so a macro
         // that only scaled would do nothing. The row expects it to set them to 30, 3 and 1
         // itself, and to take FM Mod away, from 0.5 to 0.
         l.ringQ = 0.0f;
         l.enhance = 0.0f;
         l.ring1Enabled = false;
         l.fmMod = 0.5f;
       },
       amountsWith({{Macro::ringBend, 1.0f}}),
       {{P::ringQ, 30}, {P::ring1Enabled, 1}, {P::enhance, 3}, {P::ringExcite, 0.2},
        {P::fmMod, 0}, {P::videoInput, 3}}},
      {"ringTune +1 from below", [](CRTParameters& l) { l.ringFrequency = 0.05f; },
       amountsWith({{Macro::ringTune, 1.0f}}), {{P::ringFrequency, 3.0}}},
      {"ringTune -1", none, amountsWith({{Macro::ringTune, -1.0f}}), {{P::ringFrequency, 0.15}}},
      {"ringTune +0.5 from the bottom", [](CRTParameters& l) { l.ringFrequency = 0.15f; },
       amountsWith({{Macro::ringTune, 0.5f}}), {{P::ringFrequency, 0.15 * std::sqrt(20.0)}}},
      {"ringShape +1", none, amountsWith({{Macro::ringShape, 1.0f}}),
       {{P::ringLumaFM, 2}, {P::ringInstability, 0.35}}},
      {"ringShape -1", [](CRTParameters& l) { l.ringLumaFM = 3.0f; },
       amountsWith({{Macro::ringShape, -1.0f}}), {{P::ringLumaFM, -2}}},
      {"fmTune ends", [](CRTParameters& l) { l.fmWaves = 4.0f; },
       amountsWith({{Macro::fmTune, 1.0f}}), {{P::fmWaves, 160}}},
      {"fmTune -1 from above", [](CRTParameters& l) { l.fmWaves = 1000.0f; },
       amountsWith({{Macro::fmTune, -1.0f}}), {{P::fmWaves, 6}}},
      {"fmShape +1 from below", [](CRTParameters& l) { l.fmOmega = 0.05f; },
       amountsWith({{Macro::fmShape, 1.0f}}), {{P::fmOmega, 3.5}}},
      {"carrierTune +1 from below", [](CRTParameters& l) { l.carrierFrequency = 0.1f; },
       amountsWith({{Macro::carrierTune, 1.0f}}), {{P::carrierFrequency, 3.2}}},
      {"carrierShape", [](CRTParameters& l) { l.carrierPhase = 24.0f; },
       amountsWith({{Macro::carrierShape, -1.0f}}), {{P::carrierPhase, 0}}},
      {"glitchTune +1 from below", [](CRTParameters& l) { l.echoDelay = 0.05f; },
       amountsWith({{Macro::glitchTune, 1.0f}}), {{P::echoDelay, 9}}},
      {"glitchShape +1", none, amountsWith({{Macro::glitchShape, 1.0f}}), {{P::crossColor, 3}}},
      // The second FM stage reads the look's own FM Mod, not the one Carrier
      // Bend has just taken away.
      {"fmBend uses the input's FM Mod", [](CRTParameters& l) { l.fmMod = 1.0f; },
       amountsWith({{Macro::fmBend, 0.5f}, {Macro::carrierBend, 1.0f}}),
       {{P::fmOmega, halfWay}, {P::fmMod, 0}}},
      {"fmBend on a look without FM", none, amountsWith({{Macro::fmBend, 0.5f}}),
       {{P::fmOmega, halfWay / std::sqrt(1.6)},
        {P::fmMod, 1},
        {P::fmLowpass, std::pow(0.05, 0.5 * std::sqrt(0.5))},
        {P::fmLines, 0.6 * 0.45 / 0.95}}},
      {"carrierBend keeps the sign", [](CRTParameters& l) { l.carrierLumaFM = -0.5f; },
       amountsWith({{Macro::carrierBend, 1.0f}}),
       {{P::carrierLumaFM, -1.8}, {P::carrierLevel, 0.8}, {P::carrierBoost, 2}, {P::carrier, 1}}},
      {"carrierBend from zero", none, amountsWith({{Macro::carrierBend, 1.0f}}),
       {{P::carrierLumaFM, 1.8}}},
      {"carrierBend opens the window", none, amountsWith({{Macro::carrierBend, 0.325f}}),
       {{P::carrierGate, 0.08 + 0.87 * 0.5}, {P::carrier, 1}}},
      // Each step sees the value the step before clamped.
      {"age then tape compound",
       [](CRTParameters& l) {
         // Age brings tapeWear up to its limit of 1, and Tape at -0.5 then halves that to 0.5.
         // Halving the starting 0.9 would give 0.45, and halving an unclamped value above 1 would
         // give more than 0.5, so the row fixes both the order and the clamp between the steps.
         l.tapeFormat = 1;
         l.tapeWear = 0.9f;
       },
       amountsWith({{Macro::age, 1.0f}, {Macro::tape, -0.5f}}), {{P::tapeWear, 0.5}}},
      {"screen +1", [](CRTParameters& l) { l.scanlines = 480.0f; },
       amountsWith({{Macro::screen, 1.0f}}),
       {{P::scanlines, 240}, {P::screenSize, 27 * 0.3}, {P::maskPitch, 0.95}}},
      {"screen -1", none, amountsWith({{Macro::screen, -1.0f}}),
       {{P::screenSize, 27 + 13 * 0.7}, {P::maskPitch, 0.7 * 0.75}}},
      {"loop turns the other way", none, amountsWith({{Macro::loop, -1.0f}}),
       {{P::feedbackRotate, 1.5 - 12},
        {P::feedbackHue, 32},
        {P::feedback, 0.92},
        {P::feedbackDepth, 16},
        {P::feedbackZoom, 1.04 - 0.08}}},
      {"halo on a look without pre-glow", none, amountsWith({{Macro::halo, 1.0f}}),
       {{P::preGlowSize, 0.3},
        {P::preGlowFalloff, 0.2},
        {P::preGlowThreshold, 0.5},
        {P::preGlow, 0.9},
        {P::cellGlow, 0.3}}},
      {"bloom +1", none, amountsWith({{Macro::bloom, 1.0f}}),
       {{P::bloom, 3}, {P::bloomRadius, 0.12 + (0.7 - 0.12) * 0.8},
        {P::bloomThreshold, 0.55 + 0.1 * 0.6}, {P::blackLevel, 0.012}}},
      {"glow -1 takes the glow away", none, amountsWith({{Macro::glow, -1.0f}}),
       {{P::halation, 0}, {P::diffusion, 0}, {P::bloomHeat, 0}}},
      {"grain on a clean look", none, amountsWith({{Macro::grain, 1.0f}}),
       {{P::grainType, 1}, {P::sensorNoise, 1.2}}},
      {"grain -0.5", [](CRTParameters& l) { l.sensorNoise = 2.0f; },
       amountsWith({{Macro::grain, -0.5f}}), {{P::sensorNoise, 1}, {P::grainType, 0}}},
      {"bend -1 calms everything",
       [](CRTParameters& l) {
         // At -1 each field goes to its own rest value: 1 for drive and chromaDrive, 0 for folds.
         l.drive = 3.0f;
         l.folds = 10.0f;
         l.chromaDrive = 2.0f;
       },
       amountsWith({{Macro::bend, -1.0f}}), {{P::drive, 1}, {P::folds, 0}, {P::chromaDrive, 1}}},
      {"bend +1", none, amountsWith({{Macro::bend, 1.0f}}),
       {{P::drive, 1.7}, {P::ringQ, 12}, {P::bendBoost, 12}, {P::folds, 10}, {P::slice, 0.7},
        {P::videoInput, 3}}},
  };
  for (const EffectCase& c : cases) {
    CRTParameters look;
    c.setup(look);
    const CRTParameters result = applyMacros(look, c.amounts);
    for (const auto& [id, expected] : c.expected) {
      // The tolerance is absolute up to 1 and relative above it: 2e-6 for flicker at 0.04, 3.2e-4
      // for fmWaves at 160. It leaves room for float storage, whose error grows with the size of
      // the value.
      EXPECT_NEAR(getValue(result, id), expected, 2e-6 * std::max(1.0, std::fabs(expected)))
          << c.name << ": " << descriptor(id).key;
    }
  }
}

}  // namespace
}  // namespace orvelune
