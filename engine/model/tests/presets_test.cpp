/*
 * Checks the built-in display presets as data and the code that turns them into looks. A preset is
 * an overlay of JSON members on top of a named base, and resolving one applies the chain of
 * overlays from its root outward. The helpers read that data independently of the real parser, so
 * the tests can compare what an overlay says with what the finished look contains. Further tests
 * cover broken chains, lookups by name and the separate information table. Many expectations are
 * exact counts or complete lists, so a new preset has to be entered in several of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../src/preset_table.h"
#include "orvelune/activation.h"
#include "orvelune/look_json.h"
#include "orvelune/modulation.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"

namespace orvelune {
namespace {

// Splits a list at its bars, so "Warm|Worn" gives two parts. An empty list gives an empty set, a
// trailing bar adds nothing, and repeats collapse. The parts are views into `list`, whose text
// must outlive the result.
std::set<std::string_view> split(std::string_view list) {
  std::set<std::string_view> parts;
  while (!list.empty()) {
    const std::size_t bar = list.find('|');
    parts.insert(list.substr(0, bar));
    if (bar == std::string_view::npos) break;
    list.remove_prefix(bar + 1);
  }
  return parts;
}

// The members of an overlay as written, before any clamping. Overlays are flat
// objects of numbers and booleans without escapes, which keeps this simple.
std::vector<std::pair<std::string, double>> members(std::string_view overlay) {
  std::vector<std::pair<std::string, double>> result;
  std::size_t at = 0;
  // Each round starts at the next quote, which opens a key. For `{"noise": 1}` the quotes are at 1
  // and 7, the value starts at 10, and `at` ends on the brace at 11, so the next search finds
  // nothing and the loop stops.
  while ((at = overlay.find('"', at)) != std::string_view::npos) {
    const std::size_t close = overlay.find('"', at + 1);
    std::string key(overlay.substr(at + 1, close - at - 1));
    // Skips the colon and any spaces or line breaks to reach the first character of the value.
    std::size_t value = overlay.find_first_not_of(" \n:", close + 1);
    double number = 0;
    if (overlay.substr(value, 4) == "true") {
      // Booleans become 1 and 0, the form in which `getValue` and the descriptor ranges express a
      // toggle.
      number = 1;
    } else if (overlay.substr(value, 5) != "false") {
      // Stops by itself at the first character that is not part of the number, so the comma or
      // brace needs no search beforehand. It also ignores the locale.
      std::from_chars(overlay.data() + value, overlay.data() + overlay.size(), number);
    }
    result.emplace_back(std::move(key), number);
    // Moves past the value to its separator, so the next quote found is the next key. At the end
    // of the text this yields `npos`, which also ends the loop.
    at = overlay.find_first_of(",}", value);
  }
  return result;
}

// The look an overlay starts from: the finished look of its base, or plain defaults for a root.
CRTParameters baseLook(const DisplayPreset& preset) {
  return preset.base.empty() ? CRTParameters{} : parametersFor(preset.base);
}

// Counts the links from a preset to its root, so a root gives 0. Returns -1 if a base is not found
// or the chain runs on past 16 links, which is how a loop shows up.
int chainDepth(const DisplayPreset& preset) {
  int depth = 0;
  for (const DisplayPreset* p = &preset; !p->base.empty(); ++depth) {
    p = findPreset(p->base);
    // Must come before the loop condition runs again, because that reads through `p`.
    if (p == nullptr || depth > 16) return -1;
  }
  return depth;
}

TEST(Presets, TableShape) {
  const auto presets = displayPresets();
  ASSERT_EQ(presets.size(), 123u);
  EXPECT_EQ(presets.front().name, "Clean Slate");
  EXPECT_EQ(presets.back().name, "Signal Glow");

  std::set<std::string_view> names;
  std::vector<std::pair<std::string_view, int>> categories;
  std::vector<std::string_view> roots;
  int deepest = 0;
  for (const DisplayPreset& preset : presets) {
    EXPECT_TRUE(names.insert(preset.name).second) << preset.name;
    // Adds a category when it is first met, so the list follows the order of the table. The
    // comparison below checks that order as well as the counts.
    if (categories.empty() || std::none_of(categories.begin(), categories.end(), [&](auto& c) {
          return c.first == preset.category;
        })) {
      categories.emplace_back(preset.category, 0);
    }
    // Adds 1 to the matching category and 0 to the others. The expected counts sum to the 123
    // presets.
    for (auto& c : categories) c.second += c.first == preset.category;
    if (preset.base.empty()) roots.push_back(preset.name);
    EXPECT_FALSE(preset.summary.empty()) << preset.name;

    const int depth = chainDepth(preset);
    EXPECT_GE(depth, 0) << preset.name << " has a base chain that does not end";
    EXPECT_LE(depth, 4) << preset.name;
    deepest = std::max(deepest, depth);
  }
  // Together with the limit inside the loop, this shows that the limit is actually reached.
  EXPECT_EQ(deepest, 4);
  EXPECT_EQ(chainDepth(*findPreset("DV Tape")), 4);
  // Counts direct children only; presets further down the chain name another base.
  EXPECT_EQ(std::count_if(presets.begin(), presets.end(),
                          [](const DisplayPreset& p) { return p.base == "Living Room TV"; }),
            39);

  const std::vector<std::pair<std::string_view, int>> expectedCategories = {
      {"Start", 1},     {"Displays", 17},     {"Reference", 2},    {"Broadcast", 7},
      {"Tape", 17},     {"Glitch", 4},        {"Art History", 8},  {"Camera", 9},
      {"Gaming", 2},    {"Circuit Bent", 34}, {"Video Synth", 3},  {"Music Video", 8},
      {"Print", 5},     {"Art", 6},
  };
  EXPECT_EQ(categories, expectedCategories);
  const std::vector<std::string_view> expectedRoots = {
      "Clean Slate", "Living Room TV",    "Aperture-Grille TV", "Pro Monitor",
      "Reference Monitor", "Arcade Cabinet", "VGA Monitor",     "B&W TV",
      "Worn Dub",    "Dreamweapon-style", "Broken Set",         "Ghost Signal",
      "Enhancer Burn", "Orvelune",        "Clean Scanlines"};
  // Compared as sets, so the roots may stand in any order in the table.
  EXPECT_EQ(std::set<std::string_view>(roots.begin(), roots.end()),
            std::set<std::string_view>(expectedRoots.begin(), expectedRoots.end()));
}

TEST(Presets, OverlaysAreCleanLookJson) {
  // The only values beyond their range; they clamp like any look-JSON value.
  const std::set<std::pair<std::string_view, std::string_view>> beyondRange = {
      {"Low Light Tape", "footageChromaNoise"}, {"Ultraviolet Bars", "saturation"},
      {"Ultraviolet Bars", "synthFreq"},        {"Signal Collapse", "contrast"},
      {"Contour Decoder", "saturation"}};
  // Collects the exceptions that were really met. The comparison at the end fails if a listed one
  // is no longer out of range, so the list cannot go stale.
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (const DisplayPreset& preset : displayPresets()) {
    CRTParameters look;
    std::vector<std::string> warnings;
    // Parses onto a default look, not onto the base, because only the overlay's own text is being
    // checked.
    const Status status = overlayJson(preset.overlay, look, &warnings);
    EXPECT_FALSE(status.failed) << preset.name << ": " << status.message;
    // The message is built only when the check fails, so `front` is reached only if there is a
    // warning.
    EXPECT_TRUE(warnings.empty()) << preset.name << ": " << warnings.front();
    EXPECT_EQ(preset.overlay.find("\"schema\""), std::string_view::npos) << preset.name;

    // Reads the numbers as written. The parsed look has already clamped them, which would hide a
    // value out of range.
    for (const auto& [key, value] : members(preset.overlay)) {
      const auto id = findParam(key);
      ASSERT_TRUE(id.has_value()) << preset.name << ": " << key;
      const ParamDescriptor& row = descriptor(*id);
      if (value >= row.minimum && value <= row.maximum) continue;
      const auto known = beyondRange.find({preset.name, row.key});
      EXPECT_TRUE(known != beyondRange.end())
          << preset.name << ": " << key << " " << value << " is out of range";
      // Stores the entry from the exception list, whose text is literal. `key` belongs to a
      // temporary list that is gone before the final comparison.
      if (known != beyondRange.end()) seen.insert(*known);
    }
  }
  EXPECT_EQ(seen, beyondRange);
}

// Overlays hold only what changes their base, and only what has an effect in
// the finished look: a member the look leaves inactive (a ring setting with its
// band off, a bloom radius without bloom) is a mistake, and so is a modulator
// whose destination does nothing. Four stock overlays restate some defaults
// on purpose.
TEST(Presets, OverlayMembersTakeEffect) {
  // These are excused from the checks on overlay members only. Their modulators are still checked
  // below.
  const std::set<std::string_view> restating = {"Clean Slate", "Living Room TV",
                                                "CRT Composite", "VHS-C on CRT"};
  for (const DisplayPreset& preset : displayPresets()) {
    const CRTParameters look = parametersFor(preset);
    if (!restating.contains(preset.name)) {
      const CRTParameters base = baseLook(preset);
      for (const auto& [key, value] : members(preset.overlay)) {
        const ParamId id = *findParam(key);
        // Compares resolved values, so a member written differently but ending at the same number
        // counts as a repeat.
        EXPECT_NE(getValue(base, id), getValue(look, id))
            << preset.name << ": " << key << " repeats its base";
        // Activity is judged in the finished look, since the setting that switches a member on may
        // come from a base.
        EXPECT_TRUE(isParameterActive(id, look))
            << preset.name << ": " << key << " has no effect (" << activationHint(id) << ")";
      }
    }
    // Looks at the finished look, so modulators inherited from a base are checked in each preset
    // that builds on it.
    for (int slot = 0; slot < 8; ++slot) {
      const double target = getValue(look, modulatorParam(slot, ModulatorSetting::Target));
      if (target == 0) continue;
      // Depth 0 or a cleared Enabled would make `applyModulation` skip the modulator, so a preset
      // with a target needs both.
      EXPECT_NE(getValue(look, modulatorParam(slot, ModulatorSetting::Depth)), 0.0)
          << preset.name << " M" << slot + 1;
      EXPECT_EQ(getValue(look, modulatorParam(slot, ModulatorSetting::Enabled)), 1.0)
          << preset.name << " M" << slot + 1;
      const auto destination = modulationDestination(static_cast<int>(target));
      ASSERT_TRUE(destination.has_value()) << preset.name << " M" << slot + 1;
      // Presets move picture parameters directly and never the settings of another modulator.
      EXPECT_NE(descriptor(*destination).group, "Modulation") << preset.name;
      EXPECT_TRUE(isParameterActive(*destination, look))
          << preset.name << " M" << slot + 1 << " moves " << descriptor(*destination).key
          << ", which has no effect";
    }
  }
}

// Overlays name modulator destinations by number; this keeps each number tied
// to the parameter the preset means to move.
TEST(Presets, ModulatorsMoveTheIntendedParameters) {
  // The keys are listed in slot order, so "Blob" must move `burstPhase` before `drive`. A preset
  // that is absent here must have no modulator target at all, inherited ones included.
  const std::map<std::string_view, std::vector<std::string_view>> moved = {
      {"Split Signal", {"chromaDelay"}},
      {"Broken Set", {"hHold"}},
      {"Sync Storm", {"hHold"}},
      {"Dreamweapon-style", {"burstPhase"}},
      {"Blob", {"burstPhase", "drive"}},
      {"Dream Smear", {"burstPhase"}},
      {"Degaussed Rainbow", {"magnetX", "magnetY"}},
      {"Magnet TV", {"magnetX", "magnetY"}},
      {"Wobbulator", {"wobble"}},
      {"TV on Camera (Phone)", {"cameraExposure", "cameraAimX", "cameraAimY"}},
      {"Color Wheel", {"burstPhase"}},
      {"Killer Flicker", {"burstLevel"}},
      {"Hot Wire", {"foldShift"}},
      {"Frame Sync Rot", {"frameHold"}},
      {"Bad Cable", {"noise"}},
      {"LSD Feedback", {"feedbackRotate"}},
      {"Beat Glitch", {"crossColor", "hHold"}},
      {"Ripple Hold", {"hHold"}},
      {"Sync Shred", {"hHold"}},
      {"Signal Loop", {"loopHue"}},
      {"Iris Wipe", {"keyLevel"}},
      {"Neon Flip", {"burstPhase"}},
  };
  for (const DisplayPreset& preset : displayPresets()) {
    const CRTParameters look = parametersFor(preset);
    std::vector<std::string_view> keys;
    for (int slot = 0; slot < 8; ++slot) {
      const auto target = static_cast<int>(
          getValue(look, modulatorParam(slot, ModulatorSetting::Target)));
      // Target 0 gives no destination, so unused slots are left out and gaps between slots do not
      // matter.
      if (const auto destination = modulationDestination(target)) {
        keys.push_back(descriptor(*destination).key);
      }
    }
    const auto expected = moved.find(preset.name);
    EXPECT_EQ(keys, expected == moved.end() ? std::vector<std::string_view>{} : expected->second)
        << preset.name;
  }
}

// Every preset is a look of its own: none repeats its base or another preset.
TEST(Presets, LooksAreDistinct) {
  const auto presets = displayPresets();
  std::vector<CRTParameters> looks;
  for (const DisplayPreset& preset : presets) {
    looks.push_back(parametersFor(preset));
    // A root is compared with the defaults, so even a root preset has to change something.
    EXPECT_FALSE(looks.back() == baseLook(preset)) << preset.name;
  }
  for (std::size_t a = 0; a < looks.size(); ++a) {
    // Starts after `a`, so each pair is compared once and no look with itself: 123 * 122 / 2 =
    // 7503 pairs.
    for (std::size_t b = a + 1; b < looks.size(); ++b) {
      EXPECT_FALSE(looks[a] == looks[b]) << presets[a].name << " and " << presets[b].name;
    }
  }
}

TEST(Presets, ParametersFollowTheChain) {
  CRTParameters cleanSlate;
  // Repeats the overlay by hand on top of the defaults. Because whole looks are compared, the test
  // also fails if the preset sets anything that is not listed here.
  const std::pair<ParamId, double> cleanSlateMembers[] = {
      {ParamId::tapeWear, 0},        {ParamId::tracking, 0},     {ParamId::dropouts, 0},
      {ParamId::headSwitch, 0},      {ParamId::timebase, 0},     {ParamId::videoInput, 0},
      {ParamId::maskType, 0},        {ParamId::scanlines, 1200}, {ParamId::resolution, 1200},
      {ParamId::sharpness, 0},       {ParamId::blooming, 0},     {ParamId::tubeGamma, 2.4},
      {ParamId::convergence, 0},     {ParamId::convergenceRadial, 0},
      {ParamId::diffusion, 0},       {ParamId::halation, 0},     {ParamId::curvature, 0},
      {ParamId::cornerRadius, 0},    {ParamId::overscan, 0},     {ParamId::vignette, 0},
      {ParamId::ambient, 0},         {ParamId::phosphors, 0},    {ParamId::whitePoint, 0},
      {ParamId::feedbackZoom, 1},    {ParamId::feedbackRotate, 0}, {ParamId::feedbackHue, 0},
  };
  for (const auto& [id, value] : cleanSlateMembers) setValue(cleanSlate, id, value);
  EXPECT_TRUE(parametersFor("Clean Slate") == cleanSlate);
  // Lookup by name and resolution from the table entry must agree.
  EXPECT_TRUE(parametersFor(*findPreset("Clean Slate")) == cleanSlate);

  CRTParameters vhsTape = parametersFor("VHS-C on CRT");
  // Makes sure that setting the smear to 0 is a real difference. Otherwise the comparison could
  // pass with two identical presets.
  EXPECT_NE(vhsTape.footageSmear, 0.0f);
  vhsTape.footageSmear = 0.0f;
  EXPECT_TRUE(parametersFor("VHS Tape") == vhsTape);

  // The chain applies from its root outward: VHS-C keeps CRT Composite's mask
  // and Clean Slate's tape settings it does not override.
  const CRTParameters vhsC = parametersFor("VHS-C on CRT");
  EXPECT_EQ(vhsC.maskPitch, 0.65f);
  EXPECT_EQ(vhsC.tubeGamma, 2.4f);
  EXPECT_EQ(vhsC.tapeFormat, 1);
  EXPECT_EQ(vhsC.footageCamera, 9);
  EXPECT_EQ(vhsC.resolution, 400.0f);
  EXPECT_EQ(vhsC.feedbackZoom, 1.0f);

  // Values beyond a parameter's range are clamped like every look-JSON value.
  EXPECT_EQ(parametersFor("Ultraviolet Bars").saturation, 2.0f);
  EXPECT_EQ(parametersFor("Ultraviolet Bars").synthFreq, 64.0f);
  EXPECT_EQ(parametersFor("Contour Decoder").saturation, 2.0f);
  EXPECT_EQ(parametersFor("Signal Collapse").contrast, 1.5f);
  EXPECT_EQ(parametersFor("Low Light Tape").footageChromaNoise, 1.0f);

  for (const DisplayPreset& preset : displayPresets()) {
    const CRTParameters look = parametersFor(preset);
    EXPECT_FALSE(look.carriesGlobalModulation) << preset.name;
    // Clamping a finished look again must change nothing, which shows that every value is already
    // in range.
    EXPECT_TRUE(look == clamped(look)) << preset.name;
  }
  // An unknown name gives the default look instead of an error.
  EXPECT_TRUE(parametersFor("no such preset") == CRTParameters{});
}

// A base chain that loops, or names nothing, must still give a look.
TEST(Presets, BrokenChainsEnd) {
  // The fourth field is the base. A and B name each other, C names a preset that is not there, and
  // D has malformed JSON on top of C. Passing this small table to `presetLook` keeps such entries
  // out of the real one.
  const DisplayPreset table[] = {
      {"A", "Test", "", "B", R"({"noise": 1})"},
      {"B", "Test", "", "A", R"({"jitter": 0.5})"},
      {"C", "Test", "", "missing", R"({"noise": 2})"},
      {"D", "Test", "", "C", R"({"noise": )"},
  };
  const CRTParameters a = detail::presetLook(table, table[0]);
  EXPECT_EQ(a.noise, 1.0f);
  // Each overlay in the loop takes part before the chain is cut: A's noise and B's jitter both
  // arrive.
  EXPECT_EQ(a.jitter, 0.5f);

  CRTParameters c;
  c.noise = 2.0f;
  // A missing base counts as the defaults, so C still gets its own noise of 2.
  EXPECT_TRUE(detail::presetLook(table, table[2]) == c);
  // An overlay that cannot be parsed adds nothing, so D ends up with C's look.
  EXPECT_TRUE(detail::presetLook(table, table[3]) == c);
}

TEST(Presets, Lookups) {
  EXPECT_EQ(findPreset(""), nullptr);
  EXPECT_EQ(findPreset("clean slate"), nullptr);
  // Compares addresses: the result points into the preset table itself and not to a copy.
  EXPECT_EQ(findPreset("B&W TV"), &displayPresets()[7]);

  // Positions count from 1, and 0 means that a name has none. The match is exact, so a different
  // case gives 0.
  const struct {
    std::string_view name;
    int position;
  } orders[] = {{"CRT Composite", 1}, {"VHS Tape", 6},    {"Living Room TV", 13},
                {"DV Tape", 24},      {"Clean Slate", 0}, {"crt composite", 0},
                {"", 0}};
  for (const auto& o : orders) EXPECT_EQ(emulationOrder(o.name), o.position) << o.name;
  std::set<int> positions;
  for (const DisplayPreset& preset : displayPresets()) {
    // A preset without a position returns 0, which the condition filters out.
    if (const int position = emulationOrder(preset.name)) positions.insert(position);
  }
  // Presets sharing a position would be counted once, so this expects 24 different ones.
  EXPECT_EQ(positions.size(), 24u);

  const PresetInfo green = presetInfo("Green Terminal");
  EXPECT_EQ(green.name, "Green Terminal");
  EXPECT_EQ(green.family, "Terminal");
  EXPECT_EQ(green.variant, "P31 Green");
  EXPECT_EQ(green.featured, 11);

  // The argument is a temporary string, gone by the time the next line reads `name`. The result
  // therefore has to hold text of its own and not a view of the argument.
  const PresetInfo unknown = presetInfo(std::string("Nothing Like It"));
  EXPECT_EQ(unknown.name, "Nothing Like It");
  EXPECT_TRUE(unknown.family.empty() && unknown.variant.empty() && unknown.uses.empty() &&
              unknown.character.empty() && unknown.aliases.empty());
  EXPECT_EQ(unknown.featured, 0);
}

TEST(Presets, InformationRows) {
  // The complete vocabularies for uses and character words. A new or misspelled word in the table
  // fails until it is added here.
  const std::set<std::string_view> uses = {"Music Video",   "Experimental", "Screen Insert",
                                           "Found Footage", "Home Video",   "Broadcast",
                                           "Reference",     "Retro Gaming"};
  const std::set<std::string_view> words = {"Moving", "Psychedelic", "Broken",
                                            "Warm",   "Clean",       "Worn",
                                            "Monochrome", "Soft",    "Graphic"};
  // Ranks run from 1 to 11 without gaps or repeats. A preset missing here must report 0.
  const std::map<std::string_view, int> featured = {
      {"Orvelune", 1},      {"Signal Glow", 2},  {"Aperture-Grille TV", 3},
      {"Filmed CRT (Close-Up)", 4}, {"VHS Tape", 5}, {"Tape Capture (No TV)", 6},
      {"Pro Monitor", 7},   {"Mono Promo", 8},   {"Ghost Signal", 9},
      {"Signal Bend", 10},  {"Green Terminal", 11}};
  const std::set<std::string_view> withoutAliases = {
      "Amber Terminal", "Clean Scanlines", "Sync Storm",   "Blob",
      "Hot Wire",       "Solarize Colorizer", "LSD Feedback", "Bad Cable"};

  std::set<std::string_view> infoNames;
  int withFamily = 0;
  for (const detail::PresetInfoRow& row : detail::presetInfoTable()) {
    EXPECT_TRUE(infoNames.insert(row.name).second) << row.name;
    EXPECT_NE(findPreset(row.name), nullptr) << row.name;
  }
  // With unique names that all belong to presets, a count of 123 means exactly one information row
  // for each preset.
  EXPECT_EQ(infoNames.size(), 123u);

  for (const DisplayPreset& preset : displayPresets()) {
    const PresetInfo info = presetInfo(preset.name);
    ASSERT_FALSE(info.uses.empty()) << preset.name;
    for (std::string_view use : split(info.uses)) EXPECT_TRUE(uses.contains(use)) << use;
    for (std::string_view word : split(info.character)) EXPECT_TRUE(words.contains(word)) << word;
    const bool noCharacter = preset.category == "Print" || preset.name == "Region Monitor";
    // Checked in both directions: these presets must have no character words, and all others must
    // have at least one.
    EXPECT_EQ(info.character.empty(), noCharacter) << preset.name;
    EXPECT_EQ(info.aliases.empty(), withoutAliases.contains(preset.name)) << preset.name;
    // Family and variant come as a pair, so one without the other is an error.
    EXPECT_EQ(info.family.empty(), info.variant.empty()) << preset.name;
    withFamily += !info.family.empty();
    const auto rank = featured.find(preset.name);
    EXPECT_EQ(info.featured, rank == featured.end() ? 0 : rank->second) << preset.name;
  }
  EXPECT_EQ(withFamily, 30);
  // Splitting first makes the alias match as a whole entry; a plain text search would also accept
  // it inside a longer one.
  EXPECT_TRUE(split(presetInfo("VHS Tape").aliases).contains("VHS SP"));
  EXPECT_TRUE(split(presetInfo("Broken Set").aliases).contains("Broken TV"));
  EXPECT_TRUE(split(presetInfo("Feedback Tunnel").aliases).contains("video feedback"));
  EXPECT_EQ(presetInfo("Filmed CRT (Mono)").variant, "Mono");
  EXPECT_EQ(presetInfo("TV on Camera (Film)").variant, "Film 24p");
}

}  // namespace
}  // namespace orvelune
