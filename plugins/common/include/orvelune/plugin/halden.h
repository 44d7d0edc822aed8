// The Halden control set: the few controls the compact editor effect offers
// in place of the 709 look parameters (a look, its variation, amount, mix, a
// flat screen, six macro knobs, a bent circuit with three knobs of its own,
// six groups of settings that can be taken over by hand and thirteen
// feedback-loop settings), and the pure functions that turn them into the
// look record the engine renders. Every editor plug-in keeps these values in
// its host's parameters and rebuilds a HaldenControls record from them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/look.h"
#include "orvelune/macros.h"

namespace orvelune {

enum class HaldenGroup : std::int32_t { Screen = 0, Signal = 1, Source = 2, Camera = 3, Focus = 4, Shutter = 5 };
inline constexpr int kHaldenGroupCount = 6;
// The order in which hosts list the groups and custom groups overwrite the look.
inline constexpr HaldenGroup kHaldenGroups[kHaldenGroupCount] = {HaldenGroup::Source, HaldenGroup::Signal,
                                                                 HaldenGroup::Screen, HaldenGroup::Camera,
                                                                 HaldenGroup::Shutter, HaldenGroup::Focus};

// 0 Off, 1 Ring, 2 FM, 3 Carrier, 4 Glitch; lookups clamp to that range.
using HaldenBend = std::int32_t;

inline constexpr int kHaldenKnobCount = 9;  // six knobs, then Bend, Tune, Shape
inline constexpr int kHaldenFeedbackCount = 13;
inline constexpr int kHaldenLookCount = 123;

struct HaldenControls {
  std::int32_t lookIndex = 0;  // used when lookName names no built-in look
  std::string lookName;        // a built-in look's name or a user look's
  std::string lookSettings;    // a user look's record as look JSON; empty for built-in looks
  std::int32_t variation = 0;  // 0: the look itself; n ≥ 1: its variation with seed n
  double amount = 1.0;         // lookAmount
  bool flatScreen = false;
  double mix = 1.0;  // intensity
  HaldenBend bend = 0;
  std::array<float, kHaldenKnobCount> knobs{};  // 0 … 1
  // Absent: the group follows the look and the knobs. Present: the group is
  // custom and holds its values in haldenGroupParams order.
  std::array<std::optional<std::vector<double>>, kHaldenGroupCount> groups;
  std::array<double, kHaldenFeedbackCount> feedback{};  // in haldenFeedbackParams order
};

struct HaldenKnob {
  Macro macro;
  std::string_view label;
};

struct HaldenBendChoice {
  HaldenBend bend;
  std::string_view label;
  std::string_view hint;
  std::optional<Macro> bendMacro;
  std::optional<Macro> tuneMacro;
  std::optional<Macro> shapeMacro;
};

struct HaldenLook {
  std::string_view name;
  std::string_view category;
};

const std::array<HaldenKnob, 6>& haldenKnobs();
std::span<const HaldenBendChoice> haldenBends();
// The built-in looks; a position here is a built-in look index.
std::span<const HaldenLook> haldenLooks();

// The macro knob index 0 … 8 drives; none for the bend knobs without a bend
// and for indexes past 8.
std::optional<Macro> haldenKnobMacro(int knobIndex, HaldenBend bend);

// Knob position (0 … 1) to macro amount (−1 … 1) around the knob's home, and
// back. Non-finite inputs give amount 0, or the home unchanged.
float haldenAmount(float knob, float home);
float haldenKnob(float amount, float home);

// Where each of the nine knobs sits for a look; the bend knobs sit at 0.5
// without a bend.
std::array<float, kHaldenKnobCount> haldenHome(const CRTParameters& look, HaldenBend bend);

// The record of built-in look `index`, clamped to 0 … 122; built once.
const CRTParameters& haldenLookParameters(int index);

// The look a control record chooses: its saved settings when they read as
// look JSON, else the built-in look its name names, else its index.
CRTParameters haldenLook(const HaldenControls& controls);

// A variation below 1 is the look itself.
CRTParameters haldenVariation(const CRTParameters& look, std::int32_t variation);

HaldenControls haldenStart();
CRTParameters haldenParameters(const HaldenControls& controls);

// Groups outside 0 … 5 give empty answers.
std::span<const ParamId> haldenGroupParams(HaldenGroup group);
std::string_view haldenGroupLabel(HaldenGroup group);
std::string_view haldenGroupKey(HaldenGroup group);
std::string haldenSettingLabel(ParamId id);
// The group's values in a look; a physical shutter is read as the simple
// band it shows at `frameRate` (24 when not positive).
std::vector<double> haldenGroupValues(HaldenGroup group, const CRTParameters& look, double frameRate);

std::span<const ParamId, kHaldenFeedbackCount> haldenFeedbackParams();
std::array<double, kHaldenFeedbackCount> haldenFeedbackDefaults();
std::string haldenFeedbackLabel(ParamId id);
// Whether a feedback setting acts with loop style `style` (0 Camera, 1 Edge Flow).
bool haldenFeedbackApplies(ParamId id, std::int32_t style);

}  // namespace orvelune
