/*
 * Checks the destination picker from the list it builds to the choice it sends. The lines come
 * from the model, a route, a query and the recent indices; headings sit among them but don't count
 * when a highlighted choice is numbered. The route argument has three states: no value means a
 * route still to be added, while false and true name the look and global sets of an existing one.
 * Choosing then either retargets that route or adds a new one, and updates the recent list and the
 * overlay.
 */
#include "ov_views/shell/modulation/picker.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "drawer_fixture.h"

namespace ov_views::shell::modulation::picker {
namespace {

using testing::RecordingPort;

class Picker : public testing::PortedDrawerTest {
 protected:
  // Collects the destination keys listed under the "Later modulators" heading. A heading governs
  // the lines up to the next one, so the flag is set anew at each heading and the keys of other
  // groups are passed over.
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
  // Keys count routes from one, so index 4 appears as "mod5". Seen from route 2, route 1 comes
  // earlier, route 2 is itself and index 3 was never set up, which leaves the mod5 keys.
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
  // The cast matters because toupper is undefined for negative char values.
  for (const char c : group) shouted += char(std::toupper(static_cast<unsigned char>(c)));
  shouted += "  ";
  const auto plain = picker_lines(*model, 0, false, group, {});
  const auto loud = picker_lines(*model, 0, false, shouted, {});
  ASSERT_EQ(plain.size(), loud.size());
  // Off counts as a choice on an existing route, so a count of 1 could mean that nothing was
  // found.
  EXPECT_GT(choice_count(plain), 1u);

  const auto none = picker_lines(*model, 0, false, "zzzz-nothing", {});
  ASSERT_EQ(none.size(), 1u) << "only Off for an existing route";
  EXPECT_EQ(none[0].entry.label, "Off");
  EXPECT_TRUE(picker_lines(*model, 0, std::nullopt, "zzzz-nothing", {}).empty()) << "a new route has no Off";
}

// Whatever is searched, each group is listed once, under its own heading:
// the groups that hold a control found by name come first, then those
// found only by a tip, each set in stage order; inside a group the controls
// found by name lead, in the order of the destination list. The queries
// are every word of the destinations' names and groups.
TEST_F(Picker, EverySearchListsEachGroupOnceUnderItsHeading) {
  const auto& keys = schema().modulation_destination_keys;
  // The stages of the families in schema order, flattened into one list. A group's position here
  // is its rank, and a name that isn't a stage ranks past the end.
  std::vector<std::string> stages;
  for (const auto& family : schema().families)
    for (const auto& stage : family.stages) stages.push_back(stage);
  const auto stage_of = [&](const std::string& group) {
    return std::size_t(std::find(stages.begin(), stages.end(), group) - stages.begin());
  };
  const auto lowered = [](std::string text) {
    for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  };
  // Fixed seeds for cases the harvested words can't give: the word splitter below yields lower
  // case without blanks and drops single letters, so " Bloom " and "a" have to be added by hand.
  std::set<std::string> queries{"zoom", "glow", " Bloom ", "a"};
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const auto id = ov_model::ParamId::from_key(keys[i]);
    if (!id) continue;
    const auto& desc = model->core->descriptor(*id);
    std::string word;
    // The space added at the end closes the last word; without it "edge glow" would yield "edge"
    // and lose "glow".
    for (const char ch : lowered(desc.target_label + " " + desc.label + " " + desc.group) + " ") {
      if (std::isalnum(static_cast<unsigned char>(ch))) {
        word += ch;
      } else {
        if (word.size() > 1) queries.insert(word);
        word.clear();
      }
    }
  }
  // Guards against a harvest that found nothing, which would leave the loop below with little more
  // than the seeds.
  ASSERT_TRUE(queries.contains("camera"));
  for (const std::string& query : queries) {
    SCOPED_TRACE(query);
    const std::string q = normalised_query(query);
    for (const std::optional<bool> route : {std::optional<bool>(), std::optional<bool>(false)}) {
      const auto lines = picker_lines(*model, 0, route, query, {});
      std::set<std::string> headings;
      std::string heading;
      // (tier, stage) of the groups in turn; (by name, index) in the group.
      std::vector<std::pair<int, std::size_t>> groups;
      std::vector<std::pair<int, std::uint32_t>> members;
      // Ends the group being read and records its rank. Name matches are tier 0 and sort first, so
      // the front member gives the best tier of the group. It does nothing before the first
      // heading, when no members exist yet.
      const auto close_group = [&] {
        if (members.empty()) return;
        EXPECT_TRUE(std::is_sorted(members.begin(), members.end())) << heading;
        groups.emplace_back(members.front().first, stage_of(heading == "Later modulators" ? "Modulation" : heading));
        members.clear();
      };
      for (const auto& line : lines) {
        if (line.header) {
          // Must run before heading changes, because it files the collected members under the old
          // heading.
          close_group();
          heading = line.text;
          EXPECT_TRUE(headings.insert(heading).second) << "a second " << heading << " heading";
          continue;
        }
        if (line.entry.index == 0) continue;  // Off
        const auto id = ov_model::ParamId::from_key(keys[line.entry.index]);
        ASSERT_TRUE(id);
        const auto& desc = model->core->descriptor(*id);
        EXPECT_EQ(heading, desc.group == "Modulation" ? "Later modulators" : desc.group) << keys[line.entry.index];
        // The line breaks between the three texts keep a query from matching across the end of one
        // and the start of the next.
        const bool by_name =
            lowered(desc.target_label + "\n" + desc.label + "\n" + desc.group).find(q) != std::string::npos;
        // Pairs compare by tier first, then by index, so {0, 12}, {0, 40}, {1, 7} is in order even
        // though the index drops where the tip matches begin.
        members.emplace_back(by_name ? 0 : 1, line.entry.index);
      }
      // No heading follows the last group, so it has to be closed here.
      close_group();
      EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end())) << "groups out of order";
    }
  }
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
    const auto lines = picker_lines(*model, 0, std::nullopt, c.query, {});
    std::vector<std::string> order;
    for (const auto& line : lines)
      if (!line.header) order.push_back(schema().modulation_destination_keys[line.entry.index]);
    // Gives a position among the choices, with headings left out, which is the same numbering
    // highlighted() uses. A missing key gives order.size(), hence the check that the tip match is
    // present before positions are compared.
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
  // With no target and no query the highlight still passes over Off to the first real choice, as
  // it does for a search. Off is highlighted when it is the sole choice, and an empty list gives 0
  // whatever position is asked for.
  EXPECT_EQ(highlighted(lines, 0, "", std::nullopt), 1u);
  EXPECT_EQ(highlighted(lines, flicker, "x", std::nullopt), 1u);
  // A position past the end is held at the last choice.
  EXPECT_EQ(highlighted(lines, flicker, "", 100000), choice_count(lines) - 1);
  const std::vector<PickerLine> off_only{{false, "", {"Off", "", 0}, false}};
  EXPECT_EQ(highlighted(off_only, 0, "x", std::nullopt), 0u);
  EXPECT_EQ(highlighted({}, 0, "", 3), 0u);
}

TEST_F(Picker, RecentListKeepsFiveOnce) {
  std::vector<std::uint32_t> recent;
  for (int i = 0; i < 6; ++i) remember(recent, 7);
  EXPECT_EQ(recent, (std::vector<std::uint32_t>{7}));
  // The newest entry goes to the front and the list is cut at five: after 5 it reads 5, 4, 3, 2, 1
  // with 7 already gone, and 6 then pushes out 1.
  for (std::uint32_t i = 1; i <= 6; ++i) remember(recent, i);
  EXPECT_EQ(recent, (std::vector<std::uint32_t>{6, 5, 4, 3, 2}));
}

TEST_F(Picker, ChoosingForARouteAndForANewOne) {
  route(0, true, "flicker", 0, 0.5);
  // An open picker, so that the check further down can show that choosing closes it.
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
  // Without a route the choice adds one to the look set, selects it and returns its index. It is 0
  // here because the route set up above is in the global set. The retargeting calls above return
  // no index.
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
