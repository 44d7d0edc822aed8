// The fixed tables of the simple panel: which macro or parameter each of its
// controls drives, with the panel's own labels and texts.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "ov_schema/macro_id.h"
#include "ov_schema/param_id.h"

namespace ov_views::shell::simple {

using ov_schema::MacroId;
using ov_schema::ParamId;

// The label is a view, not a copy, so it has to point at text that lasts as long as the table; the
// string literals used here last for the whole program.
struct Setting {
  ParamId param;
  std::string_view label;
};

// Same shape as Setting but keyed by a macro, so the compiler refuses a parameter row where a
// character knob is expected.
struct CharacterKnob {
  MacroId macro;
  std::string_view label;
};

// Two rows: the first four, then the last two.
inline constexpr std::array<CharacterKnob, 6> kCharacterKnobs{{
    {MacroId::screen, "Screen"},
    {MacroId::halo, "Glow"},  // the halo macro, not glow
    {MacroId::bloom, "Bloom"},
    {MacroId::color, "Color"},
    {MacroId::wear, "Wear"},
    {MacroId::motion, "Motion"},
}};

// One choice of the bend selector. A circuit either brings all three of its macros or none, so
// code that reads them has to test the optional first.
struct BendCircuit {
  std::string_view label;
  std::string_view help;
  // Position carries the meaning: entry i is the knob captioned kBendKnobLabels[i]. Swapping two
  // ids would compile and put the wrong macro under a caption.
  std::optional<std::array<MacroId, 3>> macros;  // Bend, Tune, Shape
};

// An index into kBends, so the entry without macros has to stay first in that table.
inline constexpr std::size_t kBendOff = 0;
// The macro ids here are repeated by hand in kBendMacros and kResetMacros, so a circuit added,
// removed or changed here needs the same edit in both. The array length is explicit too: an entry
// too many fails to compile, but one too few leaves a blank entry at the end without an error.
inline constexpr std::array<BendCircuit, 5> kBends{{
    {"Off", "No bend: the look's own circuits as they are.", std::nullopt},
    {"Ring",
     "The enhancer cranked until every edge rings. Tune sets where it rings; Shape lets brightness retune it.",
     std::array{MacroId::ringBend, MacroId::ringTune, MacroId::ringShape}},
    {"FM",
     "The picture frequency-modulates waves drawn over every line. Tune sets how many; Shape how hard brightness "
     "bends them.",
     std::array{MacroId::fmBend, MacroId::fmTune, MacroId::fmShape}},
    {"Carrier",
     "A carrier across every line, pushed around by the picture. Tune sets its frequency; Shape how far brightness "
     "shifts it.",
     std::array{MacroId::carrierBend, MacroId::carrierTune, MacroId::carrierShape}},
    {"Glitch",
     "Crosstalk, echoes and tearing, then overdrive near the top. Tune sets where the echoes land; Shape the rainbow "
     "crosstalk.",
     std::array{MacroId::chaos, MacroId::glitchTune, MacroId::glitchShape}},
}};
// Read in step with BendCircuit::macros. For Glitch, index 0 puts "Bend" on chaos and index 1 puts
// "Tune" on glitchTune.
inline constexpr std::array<std::string_view, 3> kBendKnobLabels{"Bend", "Tune", "Shape"};

// The macros of every circuit, in table order.
inline constexpr std::array<MacroId, 12> kBendMacros{
    MacroId::ringBend,    MacroId::ringTune,     MacroId::ringShape,  MacroId::fmBend,
    MacroId::fmTune,      MacroId::fmShape,      MacroId::carrierBend, MacroId::carrierTune,
    MacroId::carrierShape, MacroId::chaos,       MacroId::glitchTune, MacroId::glitchShape,
};

// These three belong to neither entry of kFeedbackStyles; the knobs that differ by style are in
// the two tables that follow.
inline constexpr std::array<Setting, 3> kFeedbackKnobs{{
    {ParamId::feedback, "Feedback"},
    {ParamId::feedbackHue, "Hue Step"},
    {ParamId::feedbackGain, "Gain"},
}};
// Shares no parameter with the Edge Flow table, so the two styles keep separate settings.
inline constexpr std::array<Setting, 4> kCameraFeedbackKnobs{{
    {ParamId::feedbackZoom, "Zoom"},
    {ParamId::feedbackRotate, "Rotate"},
    {ParamId::feedbackOffsetX, "Offset X"},
    {ParamId::feedbackOffsetY, "Offset Y"},
}};
// One entry longer than the Camera table, so code that shows a style has to take the count from
// its span and not assume a fixed number.
inline constexpr std::array<Setting, 5> kEdgeFlowFeedbackKnobs{{
    {ParamId::feedbackDriftDirection, "Direction"},
    {ParamId::feedbackDriftSpeed, "Drift Speed"},
    {ParamId::feedbackFlow, "Turbulence"},
    {ParamId::feedbackEdge, "Edge Detail"},
    {ParamId::feedbackDiffuse, "Diffusion"},
}};

// The knobs are a span, which refers to a table without owning it. Point it only at arrays that
// live as long as the program, like the two above.
struct FeedbackStyle {
  std::string_view label;
  std::string_view help;
  std::span<const Setting> knobs;
};
// Has to come after both knob tables, because a constexpr span needs its array already defined.
// "Camera" is position 0 and "Edge Flow" position 1.
inline constexpr std::array<FeedbackStyle, 2> kFeedbackStyles{{
    {"Camera", "A camera pointed at the screen: each trip around the loop is zoomed, rotated and offset.",
     kCameraFeedbackKnobs},
    {"Edge Flow", "Edges diffuse and drift inside the loop into liquid contours and smoke.", kEdgeFlowFeedbackKnobs},
}};

// This and the next two are single settings that appear in none of the section or feedback tables.
inline constexpr Setting kMix{ParamId::intensity, "Mix"};
inline constexpr Setting kLookStrength{ParamId::lookAmount, "Look Strength"};
inline constexpr Setting kFlatScreen{ParamId::flatScreen, "Flat screen"};

// Three groups of parameters, split by the sort of control they need. An empty span means the
// section has no control of that sort, so each group has to be handled when its length is zero.
struct Section {
  std::string_view title;
  std::string_view note;
  std::span<const Setting> choices;
  std::span<const Setting> toggles;
  std::span<const Setting> knobs;
};

namespace section_rows {
// These rows are named arrays because Section holds only spans: a list written directly inside
// kSections would be a temporary, gone before the span could be used.
inline constexpr std::array<Setting, 4> kSourceChoices{{
    {ParamId::footageCamera, "Shot On"},
    {ParamId::tapeFormat, "Tape"},
    {ParamId::tapeGenerations, "Generations"},
    {ParamId::dubTracking, "Tracking On"},
}};
// The outer brace opens the std::array, the next one the plain array inside it, and then each
// Setting has its own. Dropping a level can make the compiler read the two rows as something else.
inline constexpr std::array<Setting, 2> kSourceKnobs{{{ParamId::tracking, "Tracking"}, {ParamId::dropouts, "Dropouts"}}};
inline constexpr std::array<Setting, 1> kSignalChoices{{{ParamId::videoInput, "Input"}}};
inline constexpr std::array<Setting, 3> kSignalKnobs{{
    {ParamId::noise, "Noise"}, {ParamId::noiseColor, "Noise Color"}, {ParamId::snow, "Sparkle"}}};
inline constexpr std::array<Setting, 1> kScreenChoices{{{ParamId::maskType, "Mask"}}};
inline constexpr std::array<Setting, 3> kScreenKnobs{{
    {ParamId::flicker, "Flicker"}, {ParamId::flickerRate, "Flicker Rate"}, {ParamId::hum, "Hum"}}};
inline constexpr std::array<Setting, 1> kCameraChoices{{{ParamId::grainType, "Grain Type"}}};
inline constexpr std::array<Setting, 2> kCameraKnobs{{{ParamId::sensorNoise, "Grain"}, {ParamId::grainSize, "Grain Size"}}};
inline constexpr std::array<Setting, 2> kShutterChoices{{{ParamId::camera, "Camera"}, {ParamId::shutterTiming, "Timing"}}};
inline constexpr std::array<Setting, 3> kShutterKnobs{{
    {ParamId::bandStrength, "Band Strength"}, {ParamId::bandRoll, "Band Roll"}, {ParamId::bandPosition, "Band Position"}}};
// The one toggle list among the sections; the other five leave that span empty.
inline constexpr std::array<Setting, 1> kFocusToggles{{{ParamId::lensBlurAccurate, "Accurate lens blur"}}};
// The longest knob list of the sections, at eight entries.
inline constexpr std::array<Setting, 8> kFocusKnobs{{
    {ParamId::lensBlur, "Lens Blur"},
    {ParamId::bokehHighlights, "Highlights"},
    {ParamId::bokehAspect, "Aspect"},
    {ParamId::lensFocusX, "Focus X"},
    {ParamId::lensFocusY, "Focus Y"},
    {ParamId::lensFocusWidth, "Focus Width"},
    {ParamId::lensFocusFalloff, "Falloff"},
    {ParamId::lensFieldCurve, "Field Curve"},
}};
}  // namespace section_rows

// The initialisers go by position: title, note, choices, toggles, knobs. The three spans have the
// same type, so a list in the wrong place would still compile; the {} entries hold the place of an
// empty group.
inline constexpr std::array<Section, 6> kSections{{
    {"Source", "what it was shot on and recorded to", section_rows::kSourceChoices, {}, section_rows::kSourceKnobs},
    {"Signal", "how the picture reaches the set", section_rows::kSignalChoices, {}, section_rows::kSignalKnobs},
    {"Screen", "the set: its mask, flicker and hum", section_rows::kScreenChoices, {}, section_rows::kScreenKnobs},
    {"Camera", "the camera filming the set", section_rows::kCameraChoices, {}, section_rows::kCameraKnobs},
    {"Shutter", "the band its shutter catches", section_rows::kShutterChoices, {}, section_rows::kShutterKnobs},
    {"Focus", "its lens blur and bokeh", {}, section_rows::kFocusToggles, section_rows::kFocusKnobs},
}};

// What "Reset knobs" puts back to the look's own setting, in this order.
inline constexpr std::array<MacroId, 19> kResetMacros{
    MacroId::screen,  MacroId::halo,        MacroId::bloom,        MacroId::color,      MacroId::wear,
    MacroId::motion,  MacroId::ringBend,    MacroId::ringTune,     MacroId::ringShape,  MacroId::fmBend,
    MacroId::fmTune,  MacroId::fmShape,     MacroId::carrierBend,  MacroId::carrierTune, MacroId::carrierShape,
    MacroId::chaos,   MacroId::glitchTune,  MacroId::glitchShape,  MacroId::grain,
};

}  // namespace ov_views::shell::simple
