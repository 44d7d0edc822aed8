// The slot tables hosts keep in their projects: positions, kinds, names and
// identifiers of the Halden slots and of the full look's slots, the popup
// texts and the hidden text bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "orvelune/ae/full_slots.h"
#include "orvelune/ae/halden_slots.h"
#include "orvelune/plugin/look_menus.h"

namespace orvelune::ae {
namespace {

// Counts the items of a popup text as separators plus one, so "A|B" gives 2. An empty text also
// gives 1.
std::size_t items(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1; }

TEST(HaldenSlots, PositionsKindsNamesAndIdentifiers) {
  const auto slots = haldenSlots();
  ASSERT_EQ(slots.size(), 137u);
  struct Row {
    // Counted from 1, as hosts count parameters; the table itself counts from 0, hence the index −
    // 1 below.
    int index;
    HaldenSlotKind kind;
    const char* label;
  } rows[] = {
      {1, HaldenSlotKind::LookMenu, "Look"},          {5, HaldenSlotKind::Knob, "Screen"},
      {11, HaldenSlotKind::TopicEnd, ""},             {13, HaldenSlotKind::BendChoice, "Circuit"},
      {18, HaldenSlotKind::Topic, "Source"},          {20, HaldenSlotKind::Setting, "Shot On"},
      {43, HaldenSlotKind::Topic, "Camera"},          {50, HaldenSlotKind::Setting, "Grain"},
      {76, HaldenSlotKind::Feedback, "Hue Step"},     {84, HaldenSlotKind::Feedback, "Turbulence"},
      {91, HaldenSlotKind::SaveLook, "Save Look"},    {111, HaldenSlotKind::SavedFlag, "Saved Camera"},
      {127, HaldenSlotKind::SavedSetting, "Saved Accurate Lens Blur"},
      {135, HaldenSlotKind::EarlierLook, "Earlier Look"}, {137, HaldenSlotKind::LookSettings, "Look Settings"},
  };
  for (const Row& row : rows) {
    const HaldenSlot& slot = slots[static_cast<std::size_t>(row.index - 1)];
    EXPECT_EQ(slot.kind, row.kind) << row.index;
    EXPECT_EQ(slot.label, row.label) << row.index;
  }
  EXPECT_EQ(slots[49].group, HaldenGroup::Camera);
  // Table position 49 is host index 50. The Camera group has its topic at 43 and its custom switch
  // at 44, so its settings start at 45 and 50 is item 5.
  EXPECT_EQ(slots[49].item, 5u);
  // The feedback settings start at host index 74, so index 76 is number 2.
  EXPECT_EQ(slots[75].feedback, 2u);
  // Host indexes 14 to 16 are the bend knobs 6 to 8, numbered on from the six macro knobs.
  EXPECT_EQ(slots[15].knob, 8u);
  EXPECT_FALSE(slots[17].open);
  EXPECT_TRUE(slots[3].open);

  // Fixed numbers on purpose: projects hold these identifiers, so a change in how they are derived
  // must fail here.
  EXPECT_EQ(slots[0].id, 192118390u);
  EXPECT_EQ(slots[133].id, 2000243462u);  // haldenSavedLensFieldCurve
  std::set<std::uint32_t> ids;
  for (const HaldenSlot& slot : slots) {
    EXPECT_GE(slot.id, 1u);
    // The upper bound is 2^31 − 2, so an identifier stays positive when params setup casts it to
    // A_long.
    EXPECT_LE(slot.id, 2147483646u);
    ids.insert(slot.id);
    EXPECT_LE(slot.label.size(), 31u);
  }
  // The set drops duplicates, so a full count proves that no two slots share an identifier.
  EXPECT_EQ(ids.size(), 137u);
}

TEST(HaldenSlots, IndexLookups) {
  struct Kind {
    HaldenSlotKind kind;
    int index;
  } kinds[] = {{HaldenSlotKind::LookMenu, 1},    {HaldenSlotKind::Topic, 4},          {HaldenSlotKind::Knob, 5},
               {HaldenSlotKind::BendChoice, 13}, {HaldenSlotKind::EarlierLook, 135}, {HaldenSlotKind::LookSettings, 137}};
  // The lookup gives the first slot of a kind: Topic answers 4 although Source has its own topic
  // at 18.
  for (const Kind& k : kinds) EXPECT_EQ(haldenIndexOf(k.kind), k.index) << int(k.kind);
  struct Group {
    HaldenGroup group;
    // Host indexes of a group's custom switch and of its saved flag. Both blocks hold the switch
    // or flag and then the settings, but the custom block also needs room for a topic's start and
    // end. From Source to Signal that is 28 − 19 = 9 against 99 − 92 = 7, for six settings. A
    // group outside the range answers 0, which is no slot since index 0 is the input.
    int custom, saved;
  } groups[] = {{HaldenGroup::Source, 19, 92}, {HaldenGroup::Signal, 28, 99},  {HaldenGroup::Screen, 35, 104},
                {HaldenGroup::Camera, 44, 111}, {HaldenGroup::Shutter, 55, 120}, {HaldenGroup::Focus, 62, 125},
                {static_cast<HaldenGroup>(6), 0, 0}};
  for (const Group& g : groups) {
    EXPECT_EQ(haldenCustomIndex(g.group), g.custom) << int(g.group);
    EXPECT_EQ(haldenSavedIndex(g.group), g.saved) << int(g.group);
  }
}

TEST(HaldenSlots, WhichControlsAct) {
  const auto slots = haldenSlots();
  HaldenControls controls;
  // Holds controls by reference, so every change below shows in the next call.
  const auto active = [&](int index) { return haldenSlotIsActive(slots[static_cast<std::size_t>(index - 1)], controls); };
  for (int knob = 5; knob <= 10; ++knob) EXPECT_TRUE(active(knob));
  // Without a bend these three knobs have no macro to drive.
  for (int bend = 14; bend <= 16; ++bend) EXPECT_FALSE(active(bend));
  controls.bend = 3;
  for (int bend = 14; bend <= 16; ++bend) EXPECT_TRUE(active(bend));

  EXPECT_FALSE(active(36));  // Curve, while Screen follows the look
  // Giving the group a vector is what makes it custom. It holds six values, one for each Screen
  // setting, and index 36 is the first of them, right after the switch at 35.
  controls.groups[static_cast<std::size_t>(HaldenGroup::Screen)] = std::vector<double>(6, 0.0);
  EXPECT_TRUE(active(36));

  // Zoom acts with the camera loop, Turbulence with Edge Flow; a style of
  // 0.5 counts as Edge Flow.
  controls.feedback[1] = 0.0;
  // Entry 1 of the feedback values is the loop style, which decides between the settings below.
  EXPECT_TRUE(active(78));
  EXPECT_FALSE(active(84));
  controls.feedback[1] = 0.5;
  EXPECT_FALSE(active(78));
  EXPECT_TRUE(active(84));
  EXPECT_TRUE(active(74));
}

TEST(HaldenSlots, HostTexts) {
  // A bar would split an item in two, so it becomes a slash. A leading parenthesis gets a space in
  // front, a middle dot turns into a hyphen, other characters outside ASCII are dropped, and an
  // item is cut to 63 characters.
  struct Case {
    std::string in, item;
  } cases[] = {
      {"(Draft) Look", " (Draft) Look"},
      {"A|B", "A/B"},
      {"Mod \xC2\xB7 Glass", "Mod - Glass"},
      {"Caf\xC3\xA9 TV", "Caf TV"},
      {std::string(70, 'x'), std::string(63, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(menuItem(c.in), c.item) << c.in;
  // Slot names have a tighter limit than menu items, 31 characters, the same bound the table's
  // labels are held to.
  EXPECT_EQ(slotName(std::string(40, 'n') + "\xC2\xB7"), std::string(31, 'n'));

  EXPECT_EQ(choiceMenu(ParamId::feedbackStyle), "Camera|Edge Flow");
  // A parameter without a list of choices gives an empty text.
  EXPECT_EQ(choiceMenu(ParamId::noise), "");
  EXPECT_EQ(choiceMenu(ParamId::flatScreen), "");
  // The order must match the bend numbers 0 to 4, since the popup value is the bend plus one.
  EXPECT_EQ(haldenBendMenu(), "Off|Ring|FM|Carrier|Glitch");
  EXPECT_EQ(items(haldenEarlierLookMenuText()), 123u);
  // User looks are left out here, so the first built-in look comes first, while the look menu
  // below starts with the user's Night.
  EXPECT_TRUE(haldenEarlierLookMenuText().starts_with("Screens: Orvelune|"));

  const std::string& looks = haldenLookMenuText();
  EXPECT_EQ(items(looks), haldenLookMenu().size() + 1);
  EXPECT_TRUE(looks.starts_with("My Looks: Night|Screens: Orvelune|"));
  EXPECT_TRUE(looks.ends_with("|My Looks: Saved look not on this computer"));
}

TEST(HaldenSlots, HiddenTextBytes) {
  EXPECT_EQ(haldenTextBytes(""), "OVL1");
  EXPECT_EQ(haldenTextBytes("Night"), "OVL1Night");
  // Near misses of the tag: cut short, another digit, lower case. The bare tag is valid but holds
  // no text, so a caller can't tell it from bytes that were refused.
  for (const std::string bytes : {"", "O", "OVL", "OVL1", "OVL2Night", "ovl1Night"}) {
    EXPECT_EQ(haldenTextFrom(bytes.data(), bytes.size()), "") << bytes;
  }
  // A null pointer must be caught before the size is believed.
  EXPECT_EQ(haldenTextFrom(nullptr, 8), "");
  // The explicit length keeps the zero byte inside the text. Reading must go by the size, 4 + 3 =
  // 7 bytes, and not stop at a zero.
  const std::string text("a\0b", 3);
  const std::string stored = haldenTextBytes(text);
  EXPECT_EQ(haldenTextFrom(stored.data(), stored.size()), text);
}

TEST(FullSlots, QuickTopicAndFixedControls) {
  const auto list = slots();
  const char* labels[] = {"Orvelune", "Look",  "Look Name", "Previous Look", "Next Look", "Amount", "Exposure",
                          "Shape",    "Mix"};
  for (std::size_t i = 0; i < std::size(labels); ++i) EXPECT_EQ(list[i].label, labels[i]) << i;
  EXPECT_EQ(list[0].kind, SlotKind::Topic);
  EXPECT_TRUE(list[0].open);
  EXPECT_EQ(list[0].id, 1582300901u);
  EXPECT_EQ(list[1].id, 1726961305u);
  EXPECT_EQ(list[3].text, "< Previous");
  EXPECT_EQ(list[3].action, Action::PreviousLook);
  // Eleven macro slots, at host indexes 10 to 20.
  for (std::size_t i = 9; i < 20; ++i) EXPECT_EQ(list[i].kind, SlotKind::Macro) << i;
  EXPECT_EQ(list[19].macro, static_cast<std::uint32_t>(Macro::tape));
  // The index functions answer in host indexes, one above the table position: Look is list[1] and
  // answers 2.
  EXPECT_EQ(lookIndex(), 2);
  EXPECT_EQ(lookNameIndex(), 3);
  EXPECT_EQ(indexOf(Macro::age), 10);
  // 0 means that the macro has no slot in this list.
  EXPECT_EQ(indexOf(Macro::screen), 0);
  EXPECT_EQ(indexOf(Macro::glitchShape), 0);
  EXPECT_GT(sourceBIndex(), 0);
  EXPECT_EQ(list[static_cast<std::size_t>(chooseAudioIndex()) - 1].text, "Choose...");
  EXPECT_EQ(list[static_cast<std::size_t>(audioStartIndex()) - 1].label, "Audio Start (s)");
  EXPECT_EQ(lookCount(), static_cast<int>(orvelune::lookMenu().size()));
  EXPECT_EQ(orvelune::lookMenu()[static_cast<std::size_t>(startLook())].name, "Living Room TV");
  EXPECT_TRUE(ae::lookMenu().starts_with("My Looks - Night|"));
}

TEST(FullSlots, StagesModulatorsMomentsAndTrailingTopics) {
  const auto list = slots();
  // Takes a host index from 1 up. The result 0 that position gives for an unknown key must not be
  // passed on to it.
  const auto at = [&](int index) -> const Slot& { return list[static_cast<std::size_t>(index) - 1]; };
  // Finds a slot by the identifier of its key and not by its label, which may differ: the key
  // "Region Marks" belongs to the topic labelled "Blob Tracking".
  const auto position = [&](std::string_view key) {
    const std::uint32_t id = slotId(key);
    const auto found = std::find_if(list.begin(), list.end(), [&](const Slot& s) { return s.id == id; });
    return found == list.end() ? 0 : static_cast<int>(found - list.begin()) + 1;
  };

  EXPECT_EQ(at(position("topic:group:Region Marks")).label, "Blob Tracking");
  EXPECT_EQ(at(position("topic:group:Phosphor")).label, "Phosphors");

  // Modulator 1 stands alone and open; 2 … 8 sit inside Additional Modulators.
  const int additional = position("topic:additionalModulators");
  const int additionalEnd = position("end:additionalModulators");
  const int mod1 = position("topic:group:Modulation/M1");
  ASSERT_GT(additional, 0);
  EXPECT_LT(mod1, additional);
  EXPECT_TRUE(at(mod1).open);
  EXPECT_EQ(at(mod1).label, "Mod 1: Off");
  for (int n = 2; n <= 8; ++n) {
    const int mod = position("topic:group:Modulation/M" + std::to_string(n));
    EXPECT_GT(mod, additional);
    EXPECT_LT(mod, additionalEnd);
    EXPECT_FALSE(at(mod).open);
    EXPECT_EQ(at(mod).modulator, static_cast<std::uint32_t>(n));
  }

  // Moments: the topic, a setting and two buttons per trigger time, the end.
  const int moments = position("topic:moments");
  // Start and end take 2 of the 14 slots, which leaves 12, or four trigger times of three slots
  // each.
  EXPECT_EQ(position("end:moments") - moments + 1, 14);
  // The setting itself is at moments + 1, its two buttons follow it, and the button carries the
  // setting's parameter number.
  const Slot& now = at(moments + 2);
  EXPECT_EQ(now.id, slotId("button:syncKickAtNow"));
  EXPECT_EQ(now.label, descriptor(ParamId::syncKickAt).label);
  EXPECT_EQ(at(moments + 3).label, std::string(descriptor(ParamId::syncKickAt).label) + " Clear");
  EXPECT_EQ(now.param, index(ParamId::syncKickAt));
  EXPECT_EQ(indexOf(ParamId::syncKickAt), moments + 1);

  // Parameters 686 … 708 appear only in the topics after Moments.
  const int trailing = position("topic:phosphorCells");
  EXPECT_GT(trailing, moments);
  for (std::uint32_t id = 686; id <= 708; ++id) {
    // Finding the first slot is enough: when it lies behind the trailing topic, any later one does
    // too. Numbers without a setting slot are passed over.
    const auto first = std::find_if(list.begin(), list.end(), [&](const Slot& s) {
      return s.kind == SlotKind::Setting && s.param == id;
    });
    if (first != list.end()) {
      EXPECT_GT(first - list.begin() + 1, trailing) << descriptor(ParamId(id)).key;
    }
  }
  // The slot right before the setting is the topic's start, so this setting opens its topic.
  EXPECT_EQ(at(indexOf(ParamId::dubTracking) - 1).id, slotId("topic:dubTracking"));
}

}  // namespace
}  // namespace orvelune::ae
