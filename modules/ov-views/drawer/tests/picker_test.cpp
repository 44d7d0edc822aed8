#include "ov_views/shell/modulation/picker.h"

#include <algorithm>
#include <cctype>

#include "drawer_fixture.h"

namespace ov_views::shell::modulation::picker {
namespace {

using testing::RecordingPort;

class Picker : public testing::PortedDrawerTest {
 protected:
  std::vector<std::string> later_keys(const std::vector<PickerLine>& lines) const {
    std::vector<std::string> keys;
    bool in_later = false;
    for (const auto& line : lines) {
      if (line.header) {
        in_later = line.text == "Later modulators";
        continue;
      }
      if (in_later) keys.push_back(schema().modulation_destination_keys[line.entry.index]);
    }
    return keys;
  }
};

TEST_F(Picker, LaterModulatorsAreOnlyVisibleOnesAfterTheRoute) {
  route(1, false, "flicker", 0, 0.5);
  route(2, false, "flicker", 0, 0.5);
  route(4, false, "flicker", 0, 0.5);
  const auto keys = later_keys(picker_lines(*model, 2, false, "", {}));
  ASSERT_FALSE(keys.empty());
  for (const auto& key : keys) EXPECT_TRUE(key.starts_with("mod5")) << key;
  route(4, true, "flicker", 0, 0.5);
  EXPECT_TRUE(later_keys(picker_lines(*model, 2, true, "", {})).empty()) << "kept routes never drive modulators";
}

TEST_F(Picker, SearchIsTrimmedAndCaseBlind) {
  const auto& flicker = model->core->descriptor(find("flicker"));
  const std::string group = flicker.group;
  std::string shouted = "  ";
  for (const char c : group) shouted += char(std::toupper(static_cast<unsigned char>(c)));
  shouted += "  ";
  const auto plain = picker_lines(*model, 0, false, group, {});
  const auto loud = picker_lines(*model, 0, false, shouted, {});
  ASSERT_EQ(plain.size(), loud.size());
  EXPECT_GT(choice_count(plain), 1u);

  const auto none = picker_lines(*model, 0, false, "zzzz-nothing", {});
  ASSERT_EQ(none.size(), 1u) << "only Off for an existing route";
  EXPECT_EQ(none[0].entry.label, "Off");
  EXPECT_TRUE(picker_lines(*model, 0, std::nullopt, "zzzz-nothing", {}).empty()) << "a new route has no Off";
}

// A word in a control's name ranks it above a control that only has the
// word in its tip, whichever group comes first; tips still find controls.
TEST_F(Picker, NameMatchesComeBeforeTipMatches) {
  struct Case {
    const char* query;
    const char* named;     // the key of a control its name finds
    const char* tip_only;  // and of one only its tip finds
  };
  for (const Case c : {Case{"glow", "preGlow", "footageLag"}, Case{"glow", "edgeGlow", "blackLevel"},
                       Case{" Bloom ", "bloom", "bloomThreshold"}}) {
    SCOPED_TRACE(c.query);
    const std::string q = normalised_query(c.query);
    const auto lines = picker_lines(*model, 0, std::nullopt, c.query, {});
    std::vector<std::string> order;
    bool tips_begun = false;
    for (const auto& line : lines) {
      if (line.header) continue;
      const std::string& key = schema().modulation_destination_keys[line.entry.index];
      order.push_back(key);
      const auto id = ov_model::ParamId::from_key(key);
      ASSERT_TRUE(id);
      const auto& desc = model->core->descriptor(*id);
      std::string name = desc.target_label + " " + desc.label + " " + desc.group;
      for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      const bool by_name = name.find(q) != std::string::npos;
      if (!by_name) tips_begun = true;
      EXPECT_FALSE(by_name && tips_begun) << key << " found by name after a tip match";
    }
    const auto at = [&](const char* label) { return std::find(order.begin(), order.end(), label) - order.begin(); };
    ASSERT_LT(std::size_t(at(c.tip_only)), order.size()) << "the tip still finds it";
    EXPECT_LT(at(c.named), at(c.tip_only));
    EXPECT_LT(highlighted(lines, 0, c.query, std::nullopt), std::size_t(at(c.tip_only)))
        << "Return takes a control found by name";
  }
}

TEST_F(Picker, RecentLinesLeadAnEmptySearch) {
  const std::uint32_t flicker = std::uint32_t(destination_of("flicker"));
  const std::uint32_t bloom = std::uint32_t(destination_of("bloom"));
  const auto lines = picker_lines(*model, 0, false, "", {bloom, 9999, flicker});
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1].text, "Recent");
  EXPECT_EQ(lines[2].entry.index, bloom);
  EXPECT_EQ(lines[3].entry.index, flicker);
  EXPECT_TRUE(lines[3].recent);
  EXPECT_FALSE(lines[4].recent) << "unknown indices are skipped";
  EXPECT_NE(picker_lines(*model, 0, false, "bloom", {bloom})[1].text, "Recent") << "no recent list while searching";
}

TEST_F(Picker, Highlight) {
  const std::uint32_t flicker = std::uint32_t(destination_of("flicker"));
  const auto lines = picker_lines(*model, 0, false, "", {flicker});
  EXPECT_EQ(highlighted(lines, flicker, "", std::nullopt), 1u) << "the recent line of the current target";
  EXPECT_EQ(highlighted(lines, 0, "", std::nullopt), 1u);
  EXPECT_EQ(highlighted(lines, flicker, "x", std::nullopt), 1u);
  EXPECT_EQ(highlighted(lines, flicker, "", 100000), choice_count(lines) - 1);
  const std::vector<PickerLine> off_only{{false, "", {"Off", "", 0}, false}};
  EXPECT_EQ(highlighted(off_only, 0, "x", std::nullopt), 0u);
  EXPECT_EQ(highlighted({}, 0, "", 3), 0u);
}

TEST_F(Picker, RecentListKeepsFiveOnce) {
  std::vector<std::uint32_t> recent;
  for (int i = 0; i < 6; ++i) remember(recent, 7);
  EXPECT_EQ(recent, (std::vector<std::uint32_t>{7}));
  for (std::uint32_t i = 1; i <= 6; ++i) remember(recent, i);
  EXPECT_EQ(recent, (std::vector<std::uint32_t>{6, 5, 4, 3, 2}));
}

TEST_F(Picker, ChoosingForARouteAndForANewOne) {
  route(0, true, "flicker", 0, 0.5);
  drawer->open_overlay({OverlayKind::DestinationPicker, 1, 2, 0u, true});
  const std::uint32_t bloom = std::uint32_t(destination_of("bloom"));
  EXPECT_FALSE(choose_destination(*drawer, 0, true, bloom));
  EXPECT_EQ(port->log, (std::vector<std::string>{"scope 1", "set 0 Target " + std::to_string(bloom)}));
  EXPECT_EQ(drawer->recent_destinations, (std::vector<std::uint32_t>{bloom}));
  EXPECT_FALSE(drawer->overlay());
  port->log.clear();
  choose_destination(*drawer, 0, true, 0);
  EXPECT_EQ(port->log, (std::vector<std::string>{"scope 1", "set 0 Target 0"}));
  EXPECT_EQ(drawer->recent_destinations.size(), 1u) << "Off is never recorded";

  port->log.clear();
  const auto added = choose_destination(*drawer, 0, std::nullopt, bloom);
  ASSERT_EQ(added, std::optional<std::uint32_t>(0u));
  EXPECT_EQ(port->log, (std::vector<std::string>{"add bloom"}));
  EXPECT_EQ(drawer->selected(), (RouteKey{0, false}));
  port->log.clear();
  EXPECT_FALSE(choose_destination(*drawer, 0, std::nullopt, 1000000)) << "beyond the list adds nothing";
  EXPECT_TRUE(port->log.empty());
}

}  // namespace
}  // namespace ov_views::shell::modulation::picker
