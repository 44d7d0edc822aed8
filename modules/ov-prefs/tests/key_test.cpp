/*
 * Checks the parts that need no preference file: the key table with its defaults, equality of
 * values, and the wording of errors. The expected key table is written out a second time, so a
 * change to a name, type, default or position must be made deliberately in both places. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov_prefs/key.h"
#include "ov_prefs/prefs.h"
#include "ov_prefs/value.h"

namespace ov_prefs {
namespace {

using enum PrefType;

// Position matters as much as content: row k is compared with the key whose numeric value is k, so
// two swapped rows fail even though both names still exist.
TEST(PrefKeys, EveryKeyInOrderWithItsNameTypeAndDefault) {
  const auto b = PrefValue::of_bool;
  const auto i = PrefValue::of_integer;
  const auto d = PrefValue::of_double;
  const auto s = PrefValue::of_string;
  // Differs from the empty list below: no default at all, against a default that is a list without
  // elements.
  const auto none = std::optional<PrefValue>();
  const auto empty = PrefValue::of_string_array({});
  const struct {
    std::string_view name;
    PrefType type;
    std::optional<PrefValue> fallback;
  } table[] = {
      {"AppleInterfaceStyle", String, none},
      {"audioInputUID", String, none},
      {"audioSource", String, none},
      {"betaUpdates", Bool, none},
      {"cameraInstalled", Bool, none},
      {"cameraOut", Bool, none},
      {"cameraOutFit", Integer, none},
      {"comfortableControls", Bool, b(true)},
      {"detachedPanels.v1", StringArray, empty},
      {"displayOut", Bool, none},
      {"displayOutFit", Integer, none},
      {"displayOutScreen", Integer, none},
      {"windowsDisplayOutScreen", String, none},
      {"drawerTab", String, s("live")},
      {"exportCodec", Integer, none},
      {"favouriteLooks", StringArray, empty},
      {"finish", String, none},
      {"inspectorCategoryOrder.v1", StringArray, empty},
      {"inspectorCollapsedFamilies.v1", StringArray, none},
      {"inspectorOpenSections.v1", StringArray, empty},
      {"inspectorWidth", Double, d(460.0)},
      {"libraryWidth", Double, d(236.0)},
      {"liveOrientation", IntegerMap, none},
      {"mcpEnabled", Bool, b(false)},
      {"mcpPort", Integer, i(8765)},
      {"menuBarEnabled", Bool, none},
      {"midiBindings", Data, none},
      {"midiClockSource", Integer, none},
      {"midiProgramChange", Bool, none},
      {"settingsMigration.v1", Bool, none},
      {"modulationDrawerHeight", Double, d(300.0)},
      {"ndiName", String, none},
      {"ndiOut", Bool, none},
      {"openPanelWindows.v1", StringArray, empty},
      {"oscEnabled", Bool, none},
      {"oscFeedback", Bool, none},
      {"oscFeedbackPort", Integer, i(9000)},
      {"oscPort", Integer, i(8000)},
      {"outputHeight", Integer, none},
      {"panelWindowFrames.v1", StringArray, empty},
      {"performEditorTab", String, s("live")},
      {"pinnedControls", StringArray, empty},
      {"recentLooks", StringArray, empty},
      {"recentSessions.v1", StringArray, empty},
      {"showsLibrary", Bool, b(true)},
      {"showsModulationDrawer", Bool, b(false)},
      {"sidebarTab", String, s("library")},
      {"songInRender", Bool, none},
      {"soundEnabled", Bool, b(true)},
      {"SUEnableAutomaticChecks", Bool, none},
      {"syphonOutput", Bool, none},
      {"uiMode", String, s("simple")},
      {"viewerBackgroundRGB", Integer, i(0)},
      {"viewerCaptureCompatibility", Bool, none},
  };
  // A key added to the enumeration without a row here stops the build, and the loop cannot run
  // past the table.
  static_assert(std::size(table) == kKeyCount);
  for (std::size_t k = 0; k < kKeyCount; ++k) {
    const Key key = static_cast<Key>(k);
    EXPECT_EQ(name(key), table[k].name) << k;
    EXPECT_EQ(pref_type(key), table[k].type) << table[k].name;
    EXPECT_EQ(default_value(key), table[k].fallback) << table[k].name;
    // Together with the name check above, this shows that the two lookups undo each other and that
    // no earlier row has the same name.
    EXPECT_EQ(key_named(table[k].name), key) << table[k].name;
  }
  // A stored name with other capitals is a different name.
  EXPECT_EQ(key_named("oscport"), std::nullopt);
  // The enumerator's own spelling is not accepted where the stored name carries a suffix.
  EXPECT_EQ(key_named("detachedPanels"), std::nullopt);
}

// Integer 1, double 1.0 and true stay different although they convert into each other when read
// from the file. Payloads follow their own type's equality: 0.0 equals -0.0, lists compare in
// order, and maps ignore the order in which they were written.
TEST(PrefValue, EqualOnlyForTheSameVariantAndPayload) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    PrefValue a, b;
    bool equal;
  } cases[] = {
      {PrefValue::of_integer(1), PrefValue::of_double(1.0), false},
      {PrefValue::of_bool(true), PrefValue::of_integer(1), false},
      {PrefValue::of_double(nan), PrefValue::of_double(nan), false},
      {PrefValue::of_double(0.0), PrefValue::of_double(-0.0), true},
      {PrefValue::of_string("ab"), PrefValue::of_data({'a', 'b'}), false},
      {PrefValue::of_string_array({"a", "b"}), PrefValue::of_string_array({"b", "a"}), false},
      {PrefValue::of_string_array({"a"}), PrefValue::of_string_array({"a", ""}), false},
      {PrefValue::of_integer_map({{"b", 2}, {"a", 1}}), PrefValue::of_integer_map({{"a", 1}, {"b", 2}}), true},
      {PrefValue::of_integer_map({{"a", 1}}), PrefValue::of_integer_map({{"a", 2}}), false},
  };
  for (const auto& c : cases) {
    // Both directions are compared, so the result cannot depend on which side a value stands.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }
  // A copy holds its own payload, with the variant kept.
  const PrefValue original = PrefValue::of_integer_map({{"cam", 90}});
  PrefValue copy = original;
  EXPECT_EQ(copy, original);
  EXPECT_EQ(copy.type(), IntegerMap);
}

// The message uses the stored name, so detachedPanels appears with its ".v1". The article is
// fixed, and a caller's message comes back unchanged.
TEST(PrefError, TextNamesTheKeyAndItsType) {
  EXPECT_EQ(PrefError::wrong_type(Key::inspectorWidth).text(), "inspectorWidth is not a Double");
  EXPECT_EQ(PrefError::wrong_type(Key::midiBindings).text(), "midiBindings is not a Data");
  EXPECT_EQ(to_string(PrefError::wrong_type(Key::detachedPanels)), "detachedPanels.v1 is not a StringArray");
  EXPECT_EQ(PrefError::wrong_type(Key::oscPort).expected(), Integer);
  EXPECT_EQ(to_string(PrefError::message("Could not encode the MIDI bindings")), "Could not encode the MIDI bindings");
}

}  // namespace
}  // namespace ov_prefs
