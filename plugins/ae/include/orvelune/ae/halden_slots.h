// The compact effect's host parameters in After Effects and Final Cut: one
// slot per parameter, in the order hosts list them, with the identifier a
// host keeps in its projects. A slot's position is its After Effects
// parameter index minus one (index 0 is the input layer). Also the popup
// texts the slots show and the bytes of the two hidden text parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "orvelune/parameters.h"
#include "orvelune/plugin/halden.h"

namespace orvelune::ae {

enum class HaldenSlotKind : std::uint8_t {
  LookMenu = 0,
  Variation = 1,
  Amount = 2,
  Topic = 3,
  Knob = 4,
  TopicEnd = 5,
  FlatScreen = 6,
  Mix = 7,
  ResetKnobs = 8,
  SaveLook = 9,
  BendChoice = 10,
  Custom = 11,
  Setting = 12,
  Feedback = 13,
  SavedFlag = 14,
  SavedSetting = 15,
  EarlierLook = 16,
  LookName = 17,
  LookSettings = 18,
};

struct HaldenSlot {
  HaldenSlotKind kind = HaldenSlotKind::Topic;
  std::string label;
  std::uint32_t id = 0;
  std::uint64_t knob = 0;      // Knob: 0 … 5 the knobs, 6 … 8 bend amount, tune, shape
  HaldenGroup group = HaldenGroup::Screen;  // Custom, Setting, SavedFlag, SavedSetting
  std::uint64_t item = 0;      // Setting, SavedSetting: position in haldenGroupParams
  std::uint64_t feedback = 0;  // Feedback: position in haldenFeedbackParams
  bool open = true;            // Topic: starts expanded
};

inline constexpr int kHaldenSlotCount = 137;

// Built once.
std::span<const HaldenSlot> haldenSlots();

// Host identifier of a key: 32-bit FNV-1a modulo 2147483646, plus 1.
std::uint32_t slotId(std::string_view key);
// Text as hosts take it: ASCII stays, a middle dot becomes "-", other
// non-ASCII bytes are dropped; at most `limit` bytes.
std::string hostText(std::string_view text, std::size_t limit);
// A host parameter name: hostText of at most 31 bytes.
std::string slotName(std::string_view label);

// Host index (1-based position) of the first slot of a kind, or of a kind in
// a group; 0 when there is none.
int haldenIndexOf(HaldenSlotKind kind);
int haldenCustomIndex(HaldenGroup group);
int haldenSavedIndex(HaldenGroup group);

// Whether the slot's control acts for these controls.
bool haldenSlotIsActive(const HaldenSlot& slot, const HaldenControls& controls);

// One popup item: at most 63 bytes converted as names are, a blank before a
// leading "(", and "|" turned into "/".
std::string menuItem(std::string_view text);

// Popup texts, items joined by "|"; each built once.
const std::string& choiceMenu(ParamId id);  // empty for parameters without choices
const std::string& haldenLookMenuText();    // the Halden menu, then the missing-look item
const std::string& haldenEarlierLookMenuText();
const std::string& haldenBendMenu();

// The value of a hidden text parameter: "OVL1" and the text's bytes. Fewer
// than four bytes or another tag read as the empty text.
std::string haldenTextBytes(std::string_view text);
std::string haldenTextFrom(const void* bytes, std::size_t count);

}  // namespace orvelune::ae
