/*
 * Builds the ordered list of the effect's host parameters and the lookups from a setting, macro or
 * special control to its place in that list. ListBuilder appends slots, and buildFullList calls
 * the helpers in display order: the quick topic, the stage families, audio, moments and the
 * trailing topics. built() does this once, on first use, and derives the indices and the look menu
 * from the result. The public functions only read that cached Index, so order in the builder
 * decides the host indices.
 */
#include "orvelune/ae/full_slots.h"

#include <algorithm>
#include <array>
#include <vector>

#include "orvelune/ae/halden_slots.h"
#include "orvelune/labels.h"
#include "orvelune/plugin/control_layout.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/stages.h"

namespace orvelune::ae {

namespace {

constexpr std::size_t kCaptionBytes = 63;
constexpr std::uint32_t kFirstTrailing = 686;
constexpr std::uint32_t kLastTrailing = 708;

// Shown in the quick topic, so the stage topics leave them out.
constexpr std::string_view kQuickKeys[] = {"lookAmount", "exposure", "intensity", "blackLevel", "flatScreen"};

// Both ends count, so ids 686 to 708 are trailing. Stage topics other than Modulation leave them
// out.
bool trailing(const ParamDescriptor& d) { return index(d.id) >= kFirstTrailing && index(d.id) <= kLastTrailing; }

bool quick(const ParamDescriptor& d) {
  return std::find(std::begin(kQuickKeys), std::end(kQuickKeys), d.key) != std::end(kQuickKeys);
}

// The key must name an existing parameter, because the lookup's result is dereferenced without a
// test.
const ParamDescriptor& byKey(std::string_view key) { return descriptor(*findParam(key)); }

class ListBuilder {
 public:
  // The id is derived from the key alone, so a label can change without changing the id, while a
  // changed key gives the slot another one. The returned reference is valid only until the next
  // add, which may reallocate the vector; callers set the extra fields at once.
  Slot& add(SlotKind kind, std::string_view label, std::string_view key) {
    Slot slot;
    slot.kind = kind;
    slot.label = slotName(label);
    slot.id = slotId(key);
    return slots.emplace_back(std::move(slot));
  }
  Slot& topic(std::string_view label, const std::string& key, bool open) {
    Slot& slot = add(SlotKind::Topic, label, "topic:" + key);
    slot.open = open;
    return slot;
  }
  // Takes the same key as the matching topic() call; the different prefixes keep the two slots'
  // keys apart. Topics nest by order alone, so each needs its end after its contents.
  void topicEnd(const std::string& key) { add(SlotKind::TopicEnd, "", "end:" + key); }
  // The label names the slot, while text is the caption on the button itself. param stays 0 for
  // actions that don't concern one parameter.
  void button(Action action, const std::string& name, std::string_view label, std::string_view text,
              std::uint32_t param = 0) {
    Slot& slot = add(SlotKind::Button, label, "button:" + name);
    slot.text = hostText(text, kCaptionBytes);
    slot.action = action;
    slot.param = param;
  }
  // Stores the parameter's index in the slot, from which built() later fills the reverse lookup.
  void setting(const ParamDescriptor& d) { add(SlotKind::Setting, controlLabel(d), d.key).param = index(d.id); }
  void settings(const std::vector<const ParamDescriptor*>& list, bool skipTrailing) {
    for (const ParamDescriptor* d : list) {
      if (!skipTrailing || !trailing(*d)) setting(*d);
    }
  }

  std::vector<Slot> slots;
};

// Lets callers skip a section whose controls are all trailing, or that has none, so no empty topic
// appears.
bool holdsUntrailing(const ControlSection& section) {
  return std::any_of(section.controls.begin(), section.controls.end(),
                     [](const ParamDescriptor* d) { return !trailing(*d); });
}

std::vector<const ParamDescriptor*> byIds(std::initializer_list<std::uint32_t> ids) {
  std::vector<const ParamDescriptor*> list;
  for (std::uint32_t id : ids) list.push_back(&descriptor(static_cast<ParamId>(id)));
  return list;
}

void sectionContents(ListBuilder& b, std::string_view stage, const ControlSection& section, const std::string& key) {
  const std::string_view title = section.title;
  // The band number is the title's last character: "Ringing Band 2" has 14 characters and gives
  // '2' - '0' = 2. The length test keeps shorter titles with the same prefix on the plain route
  // below, so a title that passes must end in a digit.
  if (stage == "Bent" && title.size() > 12 && title.starts_with("Ringing ")) {
    const StageControls band = ringingBandControls(title.back() - '0');
    b.settings(band.essentials, true);
    for (const ControlSection& inner : band.sections) {
      if (!holdsUntrailing(inner)) continue;
      const std::string innerKey = key + "/" + std::string(inner.title);
      b.topic(inner.title, innerKey, false);
      b.settings(inner.controls, true);
      b.topicEnd(innerKey);
    }
    return;
  }
  b.settings(section.controls, true);
}

// Modulator 1 stands directly in the group and starts open. Modulators 2 to 8 share a closed
// topic, which is opened when n is 2 and closed after the loop. Trailing ids aren't filtered here.
void modulation(ListBuilder& b, const std::string& groupKey) {
  for (int n = 1; n <= 8; ++n) {
    if (n == 2) b.topic("Additional Modulators", "additionalModulators", false);
    const std::string key = groupKey + "/M" + std::to_string(n);
    // The label is only the starting text; the number stored in modulator ties the topic to its
    // modulator.
    b.topic("Mod " + std::to_string(n) + ": Off", key, n == 1).modulator = static_cast<std::uint32_t>(n);
    const StageControls controls = modulatorControls(n);
    b.settings(controls.essentials, false);
    for (const ControlSection& section : controls.sections) {
      const std::string sectionKey = key + "/" + std::string(section.title);
      b.topic(section.title, sectionKey, false);
      b.settings(section.controls, false);
      b.topicEnd(sectionKey);
    }
    b.topicEnd(key);
  }
  b.topicEnd("additionalModulators");
}

void stage(ListBuilder& b, std::string_view name) {
  StageControls layout = stageControls(name);
  // Replaces only the sections: the essentials from stageControls stay. The ids are listed in
  // display order, not sorted, so 583 comes before 581.
  if (name == "Feedback") {
    layout.sections = {{"Loop key", byIds({579, 580, 582, 583, 581, 584})},
                       {"Transform", byIds({125, 126, 127})},
                       {"Loop image", byIds({128, 129, 130, 131, 623, 132, 133, 134})},
                       {"Drift", byIds({625, 624, 626})},
                       {"Edge Flow", byIds({620, 621, 614, 615, 616, 617})}};
  }
  // Key and label differ on purpose for two stages: "Blob Tracking" keeps its label but has the
  // key "group:Region Marks", and "Phosphor" is labelled "Phosphors" but has the key
  // "group:Phosphor". Slot ids follow the keys, so altering a key alters the ids of the topic and
  // the topics nested under it.
  const std::string groupKey = "group:" + std::string(name == "Blob Tracking" ? "Region Marks" : name);
  b.topic(name == "Phosphor" ? "Phosphors" : name, groupKey, false);
  if (name == "Modulation") {
    modulation(b, groupKey);
  } else {
    for (const ParamDescriptor* d : layout.essentials) {
      // Quick settings are filtered from the essentials only; sections are filtered by trailing
      // ids alone.
      if (!trailing(*d) && !quick(*d)) b.setting(*d);
    }
    for (const ControlSection& section : layout.sections) {
      if (!holdsUntrailing(section)) continue;
      const std::string key = groupKey + "/" + pluginSectionId(section.title);
      b.topic(section.title, key, false);
      sectionContents(b, name, section, key);
      b.topicEnd(key);
    }
  }
  b.topicEnd(groupKey);
}

void trailingTopic(ListBuilder& b, std::string_view label, const std::string& key,
                   std::initializer_list<std::string_view> keys) {
  b.topic(label, key, false);
  for (std::string_view k : keys) b.setting(byKey(k));
  b.topicEnd(key);
}

// The sequence of calls is the parameter order the rest of the code counts on: a slot inserted in
// the middle raises the host index of those after it by one, while their ids, made from keys, stay
// the same.
std::vector<Slot> buildFullList() {
  ListBuilder b;
  b.topic("Orvelune", "orvelune", true);
  b.add(SlotKind::Look, "Look", "look");
  b.add(SlotKind::LookName, "Look Name", "lookName");
  b.button(Action::PreviousLook, "previousLook", "Previous Look", "< Previous");
  b.button(Action::NextLook, "nextLook", "Next Look", "Next >");
  b.setting(byKey("lookAmount"));
  b.setting(byKey("exposure"));
  b.topic("Shape", "quickShape", false);
  b.setting(byKey("intensity"));
  for (const MacroDescriptor& m : macroDescriptors()) {
    // Macros marked as application-only get no slot, so indexOf returns 0 for them.
    if (m.applicationOnly != 0) continue;
    b.add(SlotKind::Macro, m.label, "shape:" + std::string(m.key)).macro = static_cast<std::uint32_t>(m.index);
  }
  b.topicEnd("quickShape");
  b.topic("Variations", "quickVariations", false);
  b.button(Action::Surprise, "surprise", "Surprise Me", "Surprise Me");
  b.button(Action::Mutate, "mutate", "Mutate", "Mutate");
  b.topicEnd("quickVariations");
  b.topic("Picture Details", "quickPicture", false);
  b.setting(byKey("blackLevel"));
  b.setting(byKey("flatScreen"));
  b.topicEnd("quickPicture");
  b.topic("Save & Reset", "quickManage", false);
  b.button(Action::SaveLook, "saveLook", "Save Look", "Save Look...");
  b.button(Action::ResetToLook, "resetToLook", "Reset to Look", "Reset to Look");
  b.button(Action::StartFromScratch, "startFromScratch", "Start from Scratch", "Clean Slate");
  b.topicEnd("quickManage");
  b.topicEnd("orvelune");

  for (const StageFamily& family : pluginStageFamilies()) {
    const std::string familyKey = "pluginFamily:" + std::string(family.identifier);
    // The modulation family gets no topic around it, so its stages' own topics stand at the top
    // level.
    const bool grouped = family.identifier != "modulation";
    if (grouped) {
      b.topic(family.title, familyKey, false);
      if (family.identifier == "input") b.add(SlotKind::SourceB, "Source B", "sourceB");
    }
    for (std::string_view name : family.stages) stage(b, name);
    if (grouped) b.topicEnd(familyKey);
  }

  b.topic("Audio", "audio", false);
  b.button(Action::ChooseAudio, "chooseAudio", "Audio File", "Choose...");
  b.button(Action::ClearAudio, "clearAudio", "Audio File Clear", "Clear");
  b.add(SlotKind::AudioStart, "Audio Start (s)", "audioStart");
  b.add(SlotKind::AudioPath, "Audio Path", "audioPath");
  b.add(SlotKind::AudioLayer, "Audio Layer", "audioLayer");
  b.topicEnd("audio");

  b.topic("Moments", "moments", false);
  for (const ParamDescriptor& d : parameterDescriptors()) {
    // Each trigger time yields three slots: the setting, a Now button and a Clear button. Both
    // buttons carry the parameter's index, so that their action knows which moment it concerns.
    if (d.type != ParamType::TriggerTime) continue;
    b.setting(d);
    const std::string key(d.key);
    b.button(Action::MomentNow, key + "Now", d.label, "Now", index(d.id));
    b.button(Action::MomentClear, key + "Clear", std::string(d.label) + " Clear", "Clear", index(d.id));
  }
  b.topicEnd("moments");

  trailingTopic(b, "Phosphor Cells", "phosphorCells", {"cellIrregularity"});
  b.topic("Ring Color & Coupling", "ringColorCoupling", false);
  for (int n = 1; n <= 3; ++n) {
    const std::string key = "ringColorCoupling/band" + std::to_string(n);
    b.topic("Band " + std::to_string(n) + " Color", key, false);
    for (const ControlSection& section : ringingBandControls(n).sections) {
      // Of each band only the "Color" section is taken. Trailing ids are let through, so settings
      // that sectionContents left out of the band's own topic for that reason appear here.
      if (section.title == "Color") b.settings(section.controls, false);
    }
    b.topicEnd(key);
  }
  b.setting(byKey("ringCoupling"));
  b.topicEnd("ringColorCoupling");
  trailingTopic(b, "Chroma Lock", "chromaLock", {"burstSlip", "burstSlipRate", "burstSlipRecovery"});
  trailingTopic(b, "Dub Tracking", "dubTracking", {"dubTracking"});
  trailingTopic(b, "Flicker Rate", "flickerRate", {"flickerRate"});
  trailingTopic(b, "Bokeh", "bokeh", {"lensBlurAccurate", "bokehHighlights", "bokehAspect"});
  trailingTopic(b, "Shutter Timing", "shutterTiming", {"shutterTiming", "bandStrength", "bandRoll", "bandPosition"});
  // The move is needed because slots is a member of b: returning it plainly would copy the whole
  // list.
  return std::move(b.slots);
}

// The slot positions are host indices counted from 1, and 0 means that the control has no slot.
// startLook differs: it counts menu entries from 0.
struct Index {
  std::vector<Slot> slots;
  std::array<int, kParamCount> params{};
  std::array<int, kMacroCount> macros{};
  int look = 0, sourceB = 0, audioPath = 0, audioStart = 0, audioLayer = 0, lookName = 0, chooseAudio = 0;
  std::string lookMenu;
  int lookCount = 0;
  int startLook = 0;
};

const Index& built() {
  // A function-local static is initialized once even when several threads arrive together, and
  // isn't changed afterwards. The look menu is therefore fixed at first use.
  static const Index index = [] {
    Index made;
    made.slots = buildFullList();
    for (std::size_t i = 0; i < made.slots.size(); ++i) {
      const Slot& slot = made.slots[i];
      // Host indices start one above list positions. The opening topic is at position 0 and gets
      // 1, "Look" gets 2, and "exposure", the seventh slot, gets 7.
      const int host = static_cast<int>(i) + 1;
      switch (slot.kind) {
        // If a setting is listed twice, the later slot wins. slot.param must be below kParamCount,
        // as it isn't tested here.
        case SlotKind::Setting: made.params[slot.param] = host; break;
        case SlotKind::Macro: made.macros[slot.macro] = host; break;
        case SlotKind::Look: made.look = host; break;
        case SlotKind::SourceB: made.sourceB = host; break;
        case SlotKind::AudioPath: made.audioPath = host; break;
        case SlotKind::AudioStart: made.audioStart = host; break;
        case SlotKind::AudioLayer: made.audioLayer = host; break;
        case SlotKind::LookName: made.lookName = host; break;
        case SlotKind::Button:
          if (slot.action == Action::ChooseAudio) made.chooseAudio = host;
          break;
        default: break;
      }
    }
    // The qualifier selects the source of the looks and not this namespace's lookMenu(), which
    // itself calls built().
    const auto& menu = orvelune::lookMenu();
    for (std::size_t i = 0; i < menu.size(); ++i) {
      // The bar separates entries, so it goes before each one except the first: three looks give
      // two bars.
      if (i > 0) made.lookMenu += '|';
      made.lookMenu += menuItem(menu[i].category + " - " + menu[i].name);
      // User looks are excluded, so one saved under the same name can't become the start look.
      // Without a match startLook stays 0, the first entry.
      if (!menu[i].user && menu[i].name == "Living Room TV") made.startLook = static_cast<int>(i);
    }
    made.lookCount = static_cast<int>(menu.size());
    return made;
  }();
  return index;
}

}  // namespace

// The span stays valid until the process ends, since it views the static Index.
std::span<const Slot> slots() { return built().slots; }

// An id outside the table gives 0, the same answer as a parameter without a slot, so callers have
// one value to test for.
int indexOf(ParamId id) { return index(id) < kParamCount ? built().params[index(id)] : 0; }
int indexOf(Macro macro) {
  const auto m = static_cast<std::size_t>(macro);
  return m < kMacroCount ? built().macros[m] : 0;
}
int lookIndex() { return built().look; }
int sourceBIndex() { return built().sourceB; }
int audioPathIndex() { return built().audioPath; }
int lookNameIndex() { return built().lookName; }
int audioStartIndex() { return built().audioStart; }
int chooseAudioIndex() { return built().chooseAudio; }
int audioLayerIndex() { return built().audioLayer; }
const std::string& lookMenu() { return built().lookMenu; }
int lookCount() { return built().lookCount; }
int startLook() { return built().startLook; }
double startValue(const ParamDescriptor& d) { return pluginStartValue(d); }

}  // namespace orvelune::ae
