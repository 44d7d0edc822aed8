/*
 * Builds the fixed, ordered list of Halden slots and the texts the host shows for them. The list
 * is made once, on the first call to haldenSlots, and position i in it is host parameter i + 1, so
 * the order in buildSlots decides the index of every parameter. A slot's id is hashed from its key
 * string and does not depend on its position. The popup texts are also built once and kept, with
 * '|' between items. Hidden texts carry a short tag in front, which is checked and removed on
 * reading.
 */
#include "orvelune/ae/halden_slots.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "orvelune/plugin/control_layout.h"
#include "orvelune/plugin/look_menus.h"

namespace orvelune::ae {

namespace {

// haldenTextBytes puts this first, and haldenTextFrom treats bytes that begin otherwise as no
// text.
constexpr std::string_view kTextTag = "OVL1";
constexpr std::size_t kNameBytes = 31;
constexpr std::size_t kItemBytes = 63;

// A bar separates popup items, so one left inside a label would split it in two: "A|B" becomes
// "A/B".
std::string barsToSlashes(std::string text) {
  for (char& c : text) {
    if (c == '|') c = '/';
  }
  return text;
}

// Works on ASCII letters alone and so ignores the locale, which keeps the ids hashed from the
// result the same on every machine.
std::string capitalised(std::string_view key) {
  std::string out(key);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

class SlotBuilder {
 public:
  // The returned reference points into the vector, and the next add may move its storage, so set
  // any further fields before adding again.
  HaldenSlot& add(HaldenSlotKind kind, std::string label, std::string_view key) {
    HaldenSlot slot;
    slot.kind = kind;
    slot.label = std::move(label);
    slot.id = slotId(key);
    return slots.emplace_back(std::move(slot));
  }
  void topic(std::string label, std::string_view key, bool open) { add(HaldenSlotKind::Topic, std::move(label), key).open = open; }
  void topicEnd(std::string_view key) { add(HaldenSlotKind::TopicEnd, "", key); }

  std::vector<HaldenSlot> slots;
};

std::vector<HaldenSlot> buildSlots() {
  SlotBuilder b;
  b.add(HaldenSlotKind::LookMenu, "Look", "haldenLookMenu");
  b.add(HaldenSlotKind::Variation, "Variation", "haldenVariation");
  b.add(HaldenSlotKind::Amount, "Amount", "haldenAmount");

  b.topic("Knobs", "haldenKnobs", true);
  const auto& knobs = haldenKnobs();
  for (std::size_t k = 0; k < knobs.size(); ++k) {
    const std::string label(knobs[k].label);
    // The key is made from the label, so renaming a knob here also changes its id.
    b.add(HaldenSlotKind::Knob, label, "halden" + label).knob = k;
  }
  b.topicEnd("end:haldenKnobs");

  b.topic("Bend", "haldenBendGroup", true);
  b.add(HaldenSlotKind::BendChoice, "Circuit", "haldenBend");
  // Knobs 6 to 8 are the ones haldenSlotIsActive turns off while no bend is chosen; these numbers
  // and its limit of 6 have to agree.
  b.add(HaldenSlotKind::Knob, "Bend", "haldenBendAmount").knob = 6;
  b.add(HaldenSlotKind::Knob, "Tune", "haldenBendTune").knob = 7;
  b.add(HaldenSlotKind::Knob, "Shape", "haldenBendShape").knob = 8;
  b.topicEnd("end:haldenBendGroup");

  for (HaldenGroup group : kHaldenGroups) {
    const std::string label(haldenGroupLabel(group));
    const std::string key(haldenGroupKey(group));
    b.topic(label, "halden" + key + "Group", false);
    // The settings must follow Custom directly and in haldenGroupParams order. The
    // parameter-change code finds setting k at Custom's index + 1 + k, and reading the controls
    // needs Custom first.
    b.add(HaldenSlotKind::Custom, "Custom " + label, "haldenCustom" + key).group = group;
    const auto params = haldenGroupParams(group);
    for (std::size_t i = 0; i < params.size(); ++i) {
      HaldenSlot& slot = b.add(HaldenSlotKind::Setting, slotName(haldenSettingLabel(params[i])),
                               "halden" + capitalised(descriptor(params[i]).key));
      slot.group = group;
      slot.item = i;
    }
    b.topicEnd("end:halden" + key + "Group");
  }

  b.topic("Feedback", "haldenFeedbackGroup", false);
  const auto feedback = haldenFeedbackParams();
  for (std::size_t i = 0; i < feedback.size(); ++i) {
    b.add(HaldenSlotKind::Feedback, slotName(haldenFeedbackLabel(feedback[i])),
          "halden" + capitalised(descriptor(feedback[i]).key))
        .feedback = i;
  }
  b.topicEnd("end:haldenFeedbackGroup");

  b.add(HaldenSlotKind::FlatScreen, "Flat Screen", "haldenFlatScreen");
  b.add(HaldenSlotKind::Mix, "Mix", "haldenMix");
  b.add(HaldenSlotKind::ResetKnobs, "Reset Knobs", "haldenResetKnobs");
  b.add(HaldenSlotKind::SaveLook, "Save Look", "haldenSaveLook");

  for (HaldenGroup group : kHaldenGroups) {
    const std::string label(haldenGroupLabel(group));
    // The saved copies repeat the layout of the live group, flag first and then one slot per
    // setting, so saved index + 1 + k is the copy of setting k.
    b.add(HaldenSlotKind::SavedFlag, "Saved " + label, "haldenSaved" + std::string(haldenGroupKey(group))).group =
        group;
    const auto params = haldenGroupParams(group);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // "Saved " counts towards the name's 31 bytes and the end may be cut off. The id comes from
      // the uncut key and is not affected.
      HaldenSlot& slot = b.add(HaldenSlotKind::SavedSetting, slotName("Saved " + haldenSettingLabel(params[i])),
                               "haldenSaved" + capitalised(descriptor(params[i]).key));
      slot.group = group;
      slot.item = i;
    }
  }

  b.add(HaldenSlotKind::EarlierLook, "Earlier Look", "haldenLook");
  b.add(HaldenSlotKind::LookName, "Look Name", "haldenLookName");
  b.add(HaldenSlotKind::LookSettings, "Look Settings", "haldenLookSettings");
  // b.slots is a member of a local, which a plain return would copy rather than move.
  return std::move(b.slots);
}

// Returns a host parameter index, so the list position + 1. 0, the input layer's entry, means
// there is no such slot.
int groupSlotIndex(HaldenSlotKind kind, HaldenGroup group) {
  const auto slots = haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind == kind && slots[i].group == group) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::int32_t roundedStyle(double value) {
  if (!std::isfinite(value)) return 0;
  const double r = std::round(value);
  // The limits of ±1e9 fit in 32 bits, so the cast is defined for any finite value.
  return r > 1e9 ? 1'000'000'000 : r < -1e9 ? -1'000'000'000 : static_cast<std::int32_t>(r);
}

}  // namespace

std::span<const HaldenSlot> haldenSlots() {
  static const std::vector<HaldenSlot> slots = buildSlots();
  // The vector is not changed after it is built, so the span and references to its slots stay
  // valid.
  return slots;
}

std::uint32_t slotId(std::string_view key) {
  std::uint32_t hash = 2166136261u;
  for (char c : key) {
    // The cast keeps bytes above 0x7F from being sign-extended into the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Folds the hash into 1 to 2147483646, so an id is never 0 and fits a positive signed 32-bit
  // integer. A hash of 2147483646 leaves remainder 0 and gives id 1.
  return hash % 2147483646u + 1u;
}

// Goes through UTF-8 byte by byte: ASCII is kept, a middle dot (C2 B7) becomes a hyphen and other
// bytes are dropped, so "Café" gives "Caf". The limit counts bytes written, not bytes read.
std::string hostText(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
    } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xB7) {
      out.push_back('-');  // a middle dot
      ++i;
    }
  }
  return out;
}

std::string slotName(std::string_view label) { return hostText(label, kNameBytes); }

// Returns the first match, so it identifies a slot only where the kind occurs once, such as
// LookMenu.
int haldenIndexOf(HaldenSlotKind kind) {
  const auto slots = haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind == kind) return static_cast<int>(i) + 1;
  }
  return 0;
}

int haldenCustomIndex(HaldenGroup group) { return groupSlotIndex(HaldenSlotKind::Custom, group); }
int haldenSavedIndex(HaldenGroup group) { return groupSlotIndex(HaldenSlotKind::SavedFlag, group); }

bool haldenSlotIsActive(const HaldenSlot& slot, const HaldenControls& controls) {
  switch (slot.kind) {
    case HaldenSlotKind::Knob:
      return slot.knob < 6 || controls.bend != 0;
    case HaldenSlotKind::Setting: {
      const auto g = static_cast<std::size_t>(slot.group);
      return g < controls.groups.size() && controls.groups[g].has_value();
    }
    case HaldenSlotKind::Feedback:
      return slot.feedback < kHaldenFeedbackCount &&
             haldenFeedbackApplies(haldenFeedbackParams()[slot.feedback], roundedStyle(controls.feedback[1]));
    default:
      return true;
  }
}

std::string menuItem(std::string_view text) {
  std::string item = hostText(text, kItemBytes);
  // A leading '(' has a special meaning in host popup texts, as in the separator "(-". The space
  // in front makes it an ordinary item; it is added after the cut, so an item can reach 64 bytes.
  if (!item.empty() && item[0] == '(') item.insert(item.begin(), ' ');
  return barsToSlashes(std::move(item));
}

const std::string& choiceMenu(ParamId id) {
  // Holds one text per descriptor in parameterDescriptors order, which has to agree with
  // index(id). An id beyond the list gets the empty text.
  static const std::vector<std::string> menus = [] {
    std::vector<std::string> texts;
    texts.reserve(kParamCount);
    for (const ParamDescriptor& d : parameterDescriptors()) {
      std::string text;
      const auto labels = controlChoiceLabels(d);
      for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) text += '|';
        // Bars are replaced in each label before joining, so the only ones left are separators.
        text += barsToSlashes(hostText(labels[i], kItemBytes));
      }
      texts.push_back(std::move(text));
    }
    return texts;
  }();
  static const std::string none;
  const std::size_t i = index(id);
  return i < menus.size() ? menus[i] : none;
}

const std::string& haldenLookMenuText() {
  static const std::string text = [] {
    std::string joined;
    // Each look ends with a bar and the fixed item comes last, so n looks give n + 1 items.
    // reconcileHaldenLook picks that last item when the record's look is not in the menu.
    for (const LookEntry& entry : haldenLookMenu()) joined += menuItem(entry.category + ": " + entry.name) + "|";
    return joined + "My Looks: Saved look not on this computer";
  }();
  return text;
}

const std::string& haldenEarlierLookMenuText() {
  static const std::string text = [] {
    std::string joined;
    for (const HaldenLook& look : haldenLooks()) {
      if (!joined.empty()) joined += '|';
      joined += hostText(std::string(look.category) + ": " + std::string(look.name), kItemBytes);
    }
    return joined;
  }();
  return text;
}

const std::string& haldenBendMenu() {
  static const std::string text = [] {
    std::string joined;
    for (const HaldenBendChoice& bend : haldenBends()) {
      if (!joined.empty()) joined += '|';
      joined += bend.label;
    }
    return joined;
  }();
  return text;
}

std::string haldenTextBytes(std::string_view text) { return std::string(kTextTag) + std::string(text); }

std::string haldenTextFrom(const void* bytes, std::size_t count) {
  // The length is checked before memcmp, so a short block is not read past its end. Exactly the
  // tag's 4 bytes give an empty text.
  if (!bytes || count < kTextTag.size()) return {};
  const auto* data = static_cast<const char*>(bytes);
  if (std::memcmp(data, kTextTag.data(), kTextTag.size()) != 0) return {};
  // The length comes from count, as haldenTextBytes adds no terminator.
  return std::string(data + kTextTag.size(), count - kTextTag.size());
}

}  // namespace orvelune::ae
