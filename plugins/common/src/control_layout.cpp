/*
 * Arranges plug-in parameters into stage families, panel layouts, choice labels, hints, summaries
 * and menu paths. Modulator parameters are found by building a key such as "mod2Depth", while
 * ringing band parameters are found through the sections of the Bent stage. The layouts hold
 * pointers to descriptors rather than copies, and the path builder relies on this when it searches
 * a layout for the descriptor it was given. Apart from constant tables and one family list built
 * on first use, the functions keep no state and work from their arguments.
 */
#include "orvelune/plugin/control_layout.h"

#include <algorithm>

#include "orvelune/activation.h"
#include "orvelune/labels.h"
#include "orvelune/modulation.h"

namespace orvelune {

namespace {

// Array order becomes the order of the essentials row in modulatorControls. Each entry is the part
// of the key after "mod" and the number, so the spelling must match the parameter keys.
constexpr std::string_view kModulatorEssentials[] = {"Enabled", "Shape", "Audio", "Target", "Depth", "Rate"};

struct SuffixSection {
  std::string_view title;
  std::vector<std::string_view> suffixes;
};

const SuffixSection kModulatorSections[] = {
    {"Response", {"Gate", "Attack", "Hold", "Release", "Smooth", "Sensitivity"}},
    {"Input", {"AudioMode", "Gain", "Auto", "Freq", "Bandwidth", "Channel"}},
    {"Clock", {"TempoSource", "BPM", "Division", "Phase"}},
    {"Per Line", {"Line", "Scroll"}},
};

// In these three lists the position of a label is the stored parameter value: TempoSource 1 reads
// "Manual". Reordering a list would therefore mislabel existing values.
const std::vector<std::string> kTempoSourceLabels = {"Auto", "Manual", "MIDI (standalone only)"};
const std::vector<std::string> kShapeLabels = {"Sine LFO",     "Triangle LFO",  "Saw LFO", "Square LFO",
                                               "Sample & hold", "Drift",        "Audio"};
const std::vector<std::string> kAudioLabels = {"Level",       "Bass",      "Mids", "Highs",
                                               "Legacy beat", "Frequency", "Hits", "Beat sync"};

// Plug-in parameters that start livelier than the look's defaults, so that a
// freshly applied effect already looks like a television.
struct StartValue {
  ParamId id;
  double value;
};
constexpr StartValue kStartValues[] = {
    {ParamId::videoInput, 3.0}, {ParamId::noise, 0.03},   {ParamId::scanlines, 480.0},
    {ParamId::jitter, 0.05},    {ParamId::flicker, 0.01}, {ParamId::overscan, 0.04},
};
// Start values apply to the parameters that existed when hosts first stored
// them; later ones start at their defaults.
constexpr std::uint32_t kStartValueParams = 528;

constexpr std::int32_t kAudioShape = static_cast<std::int32_t>(ModulatorShape::Audio);

// Joins the pieces into a key, so 2 and "Depth" look up "mod2Depth". An unknown key gives null,
// which callers use to leave that control out.
const ParamDescriptor* modulatorParameter(int n, std::string_view suffix) {
  std::string key = "mod" + std::to_string(n);
  key.append(suffix);
  const auto id = findParam(key);
  return id ? &descriptor(*id) : nullptr;
}

std::int32_t truncated(double value) {
  // Converting a double outside the int32 range is undefined in C++, so such values become 0. The
  // bounds are exclusive and one step wide because the fraction is dropped: 2147483647.5 still
  // fits. NaN fails both comparisons and also gives 0.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
  return static_cast<std::int32_t>(value);
}

// Matches by descriptor address, not by key, and writes the title only when it returns true. The
// essentials are not searched, so a control listed there yields false.
bool sectionLists(const StageControls& layout, const ParamDescriptor& d, std::string_view& title) {
  for (const ControlSection& section : layout.sections) {
    if (std::find(section.controls.begin(), section.controls.end(), &d) != section.controls.end()) {
      title = section.title;
      return true;
    }
  }
  return false;
}

// A slot counts only if it is enabled, has a target, has a depth other than zero (negative depths
// count) and uses the audio shape. Slots run from 0 here, whereas the n taken by modulatorControls
// is the number in the key.
bool modulatorListensToAudio(const CRTParameters& look) {
  for (int slot = 0; slot < kModulatorCount; ++slot) {
    const auto value = [&](ModulatorSetting s) { return getValue(look, modulatorParam(slot, s)); };
    if (value(ModulatorSetting::Enabled) != 0.0 && value(ModulatorSetting::Target) != 0.0 &&
        value(ModulatorSetting::Depth) != 0.0 && truncated(value(ModulatorSetting::Shape)) == kAudioShape) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The list is built on the first call and kept for the rest of the program, so the returned span
// stays valid. When a stage is looked up the first matching family wins.
std::span<const StageFamily> pluginStageFamilies() {
  static const std::vector<StageFamily> families = [] {
    std::vector<StageFamily> list = {
        {"screen", "Screen", {"Glass", "Signal", "Beam", "Mask", "Phosphor", "Pre-Glow", "Geometry", "Magnet"}, true},
        {"tape", "Tape & Signal", {"Tape", "Analog", "Chroma", "Sync"}, true},
        {"creative",
         "Circuit Bending",
         {"Bent", "FM Link", "Carrier", "Loop", "Feedback", "Frame Store", "Distort", "Pixelate", "Deflection",
          "Synth", "Keyer"},
         true},
        {"finish", "Camera & Texture", {"Camera", "Grain", "Output", "Print", "General"}, true},
        {"input", "Input & Source", {"Input", "Footage", "Source", "Blob Tracking"}, true},
        {"modulation", "Modulation", {"Modulation"}, true},
    };
    // Refers to the "finish" row by position, so moving the rows above means changing this index.
    // The reference stays good because the loop grows only that row's stage list, not the list of
    // families.
    StageFamily& finish = list[3];
    for (std::string_view stage : stagesByImportance()) {
      // The search covers the finish row too, so a stage appended earlier in the loop is not added
      // twice. Leftover stages land there in the order stagesByImportance gives.
      const bool listed = std::any_of(list.begin(), list.end(), [&](const StageFamily& f) {
        return std::find(f.stages.begin(), f.stages.end(), stage) != f.stages.end();
      });
      if (!listed) finish.stages.push_back(stage);
    }
    return list;
  }();
  return families;
}

StageControls modulatorControls(int n) {
  StageControls layout;
  layout.stage = "Modulation";
  for (std::string_view suffix : kModulatorEssentials) {
    if (const ParamDescriptor* d = modulatorParameter(n, suffix)) layout.essentials.push_back(d);
  }
  for (const SuffixSection& row : kModulatorSections) {
    ControlSection section{row.title, {}};
    for (std::string_view suffix : row.suffixes) {
      if (const ParamDescriptor* d = modulatorParameter(n, suffix)) section.controls.push_back(d);
    }
    // The section is added even when none of its suffixes was found, so titles and their order are
    // the same for each n.
    layout.sections.push_back(std::move(section));
  }
  return layout;
}

StageControls ringingBandControls(int n) {
  StageControls layout;
  layout.stage = "Bent";
  const std::string title = "Ringing Band " + std::to_string(n);
  // A local copy of the layout is enough, because only descriptor pointers are taken from it and
  // the section titles below are literals.
  const StageControls bent = stageControls("Bent");
  const auto band = std::find_if(bent.sections.begin(), bent.sections.end(),
                                 [&](const ControlSection& s) { return s.title == title; });
  // An unknown band number returns a layout with the stage name and nothing else.
  if (band == bent.sections.end()) return layout;
  ControlSection behavior{"Behavior", {}}, window{"Voltage Window", {}}, color{"Color", {}};
  for (const ParamDescriptor* d : band->controls) {
    const std::string_view role = ringingControl(d->key).role;
    if (role == "Present" || role == "Enabled" || role == "Strength" || role == "Frequency" || role == "Decay") {
      layout.essentials.push_back(d);
    } else if (role == "Low" || role == "High" || role == "Window" || role == "Outside" || role == "Softness") {
      window.controls.push_back(d);
    } else if (role == "Color" || role == "Positive Hue" || role == "Negative Hue") {
      color.controls.push_back(d);
    } else {
      // Roles not named above fall into Behavior, so a control with a new role still shows up.
      // Within each list the band's own order is kept.
      behavior.controls.push_back(d);
    }
  }
  layout.sections = {std::move(behavior), std::move(window), std::move(color)};
  return layout;
}

std::vector<std::string> controlChoiceLabels(const ParamDescriptor& d) {
  // Four characters are cut off, "mod" and one digit, so "mod3Shape" becomes "Shape". Parameters
  // of other groups get an empty suffix and fall through to choiceOptions.
  const std::string_view suffix =
      d.group == "Modulation" && d.key.size() > 4 ? d.key.substr(4) : std::string_view{};
  if (suffix == "Target" && d.key.size() == 10) {
    std::vector<std::string> labels;
    const auto destinations = modulationDestinations();
    labels.reserve(destinations.size());
    for (const auto& destination : destinations) {
      // An empty destination becomes "Off" instead of being skipped, which keeps label positions
      // equal to the stored target values.
      labels.push_back(destination ? modulationTargetLabel(descriptor(*destination)) : std::string("Off"));
    }
    return labels;
  }
  if (suffix == "TempoSource") return kTempoSourceLabels;
  if (suffix == "Shape") return kShapeLabels;
  if (suffix == "Audio") return kAudioLabels;
  std::vector<std::string> labels;
  for (std::string_view option : choiceOptions(d.id)) labels.emplace_back(option);
  return labels;
}

std::string pluginControlHint(const ParamDescriptor& d) {
  std::string hint(d.hint);
  if (d.id == ParamId::feedbackStyle) {
    hint += " Use Feedback > Drift for directional travel, Edge Flow for turbulence and trail shaping, or Frame "
            "blending to soften input motion.";
  } else if (d.id == ParamId::feedbackKeyMode) {
    hint += " Open Feedback > Loop key to adjust the selection, softness and inversion. Edge Flow and Over use an "
            "input key; other Camera blends key the returning picture.";
  } else if (d.id == ParamId::feedbackKey) {
    hint += " This dims the returning picture where fresh input is bright. The separate key selects input for "
            "Edge Flow or Over, and the return for other Camera blends. Zero disables source coverage.";
  }
  // Added last and for any parameter that has an activation hint, after the feedback texts above.
  if (const std::string_view enable = activationHint(d.id); !enable.empty()) {
    hint.append(" To enable: ").append(enable).append(".");
  }
  return hint;
}

// Gives "Mod 2: Sine LFO > " followed by the target's label, or "Mod 2: Off" when the target is
// zero, negative or unknown. If the parameters themselves are not found, only "Mod 2" is returned.
std::string modulatorSummary(int n, const CRTParameters& look) {
  std::string title = "Mod " + std::to_string(n);
  const ParamDescriptor* target = modulatorParameter(n, "Target");
  const ParamDescriptor* shape = modulatorParameter(n, "Shape");
  if (!target || !shape) return title;
  const std::int32_t v = truncated(getValue(look, target->id));
  const auto destination = modulationDestination(v);
  if (v <= 0 || !destination) return title + ": Off";
  const ParamDescriptor* source = shape;
  // For the audio shape the chosen audio source is named instead, so the text says "Bass" rather
  // than "Audio".
  if (truncated(getValue(look, shape->id)) == kAudioShape) {
    if (const ParamDescriptor* audio = modulatorParameter(n, "Audio")) source = audio;
  }
  const std::vector<std::string> labels = controlChoiceLabels(*source);
  const std::int32_t k = truncated(getValue(look, source->id));
  // A value with no label is left out, giving "Mod 2 > " and the target.
  if (k >= 0 && static_cast<std::size_t>(k) < labels.size()) title += ": " + labels[static_cast<std::size_t>(k)];
  return title + " > " + modulationTargetLabel(descriptor(*destination));
}

// Builds the path from family, stage, optional numbered block and section. For example,
// "mod2Attack" gives "Modulation > Additional Modulators > Mod 2 > Response". The checks at the
// top must come first, since those controls are placed outside their families.
std::string pluginControlLocation(const ParamDescriptor& d) {
  if (d.id == ParamId::intensity) return "Orvelune > Shape";
  if (d.id == ParamId::lookAmount || d.id == ParamId::exposure) return "Orvelune";
  if (d.id == ParamId::blackLevel || d.id == ParamId::flatScreen) return "Orvelune > Picture Details";
  if (d.type == ParamType::TriggerTime) return "Moments";

  std::string path;
  for (const StageFamily& family : pluginStageFamilies()) {
    if (std::find(family.stages.begin(), family.stages.end(), d.group) != family.stages.end()) {
      path = family.title;
      break;
    }
  }
  StageControls layout;
  if (d.group == "Modulation" && d.key.size() > 3) {
    const char digit = d.key[3];
    // Compares characters, not numbers: only modulator 1 sits directly under the family.
    if (digit > '1') path += " > Additional Modulators";
    path.append(" > Mod ").push_back(digit);
    layout = modulatorControls(digit - '0');
  } else {
    path.append(" > ").append(d.group == "Phosphor" ? std::string_view("Phosphors") : d.group);
    // Band 0 means the key is not a ringing band control, and the ordinary stage layout is used.
    if (const RingingControl ring = ringingControl(d.key); ring.band != 0) {
      path += " > Ringing Band " + std::to_string(ring.band);
      layout = ringingBandControls(ring.band);
    } else {
      layout = stageControls(d.group);
    }
  }
  std::string_view section;
  // Essentials are in no section, so their path ends at the stage or block name.
  if (sectionLists(layout, d, section)) path.append(" > ").append(section);
  return path;
}

std::string pluginSectionId(std::string_view title) {
  return title == "Lens Warp" ? std::string("Bulge") : std::string(title);
}

double pluginStartValue(const ParamDescriptor& d) {
  // These return the default at full double precision, while the paths below narrow to float. A
  // start value of 0.03 thus comes back as about 0.0299999993, which matters when comparing for
  // equality.
  if (d.type == ParamType::TriggerTime || index(d.id) >= kStartValueParams) return d.defaultValue;
  for (const StartValue& start : kStartValues) {
    if (start.id == d.id) return static_cast<float>(start.value);
  }
  return static_cast<float>(d.defaultValue);
}

bool listensToAudio(const CRTParameters& look) {
  if (modulatorListensToAudio(look)) return true;
  // The global layer is read only when the look says it carries one, and only if the look's own
  // modulators did not already answer.
  return look.carriesGlobalModulation && modulatorListensToAudio(globalParameters(look));
}

}  // namespace orvelune
