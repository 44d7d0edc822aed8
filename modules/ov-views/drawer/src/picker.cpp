#include "ov_views/shell/modulation/picker.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <unicode/unistr.h>

#include "ov_model/model/model.h"
#include "ov_views/shell/modulation/content.h"
#include "ov_views/shell/modulation/drawer_state.h"

namespace ov_views::shell::modulation::picker {

namespace {

namespace general = ov_model::intent::general;

std::string lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), std::int32_t(text.size()))).toLower().toUTF8String(out);
  return out;
}

// The modulator a "Modulation" key belongs to: "mod3Depth" → 3; none
// without digits or for 0.
std::optional<std::uint32_t> modulator_of(std::string_view key) {
  if (!key.starts_with("mod")) return std::nullopt;
  const char* begin = key.data() + 3;
  const char* end = key.data() + key.size();
  std::uint32_t n = 0;
  const auto [stop, ec] = std::from_chars(begin, end, n);
  if (ec != std::errc{} || stop == begin || n < 1) return std::nullopt;
  return n;
}

std::vector<std::string> group_order(const ov_model::model::Model& model) {
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < ov_model::kParameterCount; ++i) {
    const auto& group = model.core->descriptor(ov_model::param_at(i)).group;
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  std::vector<std::string> stages;
  for (const auto& family : model.core->schema().families)
    for (const auto& stage : family.stages) stages.push_back(stage);
  const auto key = [&](const std::string& group) {
    const auto at = std::find(stages.begin(), stages.end(), group);
    return at == stages.end() ? std::numeric_limits<std::size_t>::max() : std::size_t(at - stages.begin());
  };
  std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return groups;
}

}  // namespace

std::string normalised_query(std::string_view query) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(query.data(), std::int32_t(query.size())));
  std::string out;
  text.trim().toLower().toUTF8String(out);
  return out;
}

std::uint32_t current_target(const ov_model::model::Model& model, std::uint32_t slot, std::optional<bool> global) {
  if (!global) return 0;
  const auto target = round_setting(Slot{&model, slot, *global}.value("Target"));
  if (target <= 0) return 0;
  return target > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                            : std::uint32_t(target);
}

std::vector<PickerLine> picker_lines(const ov_model::model::Model& model, std::uint32_t slot,
                                     std::optional<bool> global, std::string_view query,
                                     const std::vector<std::uint32_t>& recent) {
  const auto count = static_cast<std::uint32_t>(model.core->schema().modulator_count);
  const bool scope = global.value_or(false);
  std::optional<std::uint32_t> route = slot;
  if (!global) route = vacant_look_slot(model);
  std::vector<std::uint32_t> later;
  if (route)
    for (std::uint32_t j = *route + 1; j < count; ++j)
      if (model.modulator_visible(j, scope)) later.push_back(j);

  const std::string q = normalised_query(query);
  // What the search found, and whether by the control's name (its group is
  // part of that) or only by its tip.
  struct Found {
    std::string group;
    DestinationEntry entry;
    bool by_name = true;
  };
  std::vector<Found> entries;
  const auto& keys = model.core->schema().modulation_destination_keys;
  for (std::size_t position = 1; position < keys.size(); ++position) {
    const auto id = ov_model::ParamId::from_key(keys[position]);
    if (!id) continue;
    const auto& desc = model.core->descriptor(*id);
    if (desc.group == "Modulation") {
      if (scope) continue;
      const auto n = modulator_of(desc.key);
      if (!n || std::find(later.begin(), later.end(), *n - 1) == later.end()) continue;
    }
    bool by_name = true;
    if (!q.empty()) {
      by_name = lower(desc.target_label).find(q) != std::string::npos ||
                lower(desc.label).find(q) != std::string::npos || lower(desc.group).find(q) != std::string::npos;
      if (!by_name && lower(desc.hint).find(q) == std::string::npos) continue;
    }
    entries.push_back({desc.group, DestinationEntry{desc.target_label, desc.hint, std::uint32_t(position)}, by_name});
  }

  // Each group once, in stage order, as the inspector groups its search:
  // the controls found by name lead their group, and the groups with such
  // a control lead the groups found only by a tip, so that a word that only
  // turns up in a tip ("glowing" trails) does not come first.
  struct Group {
    std::string name;
    std::vector<DestinationEntry> entries;
    bool by_name = false;
  };
  std::vector<Group> found_groups;
  for (const auto& group : group_order(model)) {
    Group in_group{group, {}, false};
    for (const bool by_name : {true, false})
      for (const auto& found : entries)
        if (found.by_name == by_name && found.group == group) {
          in_group.entries.push_back(found.entry);
          in_group.by_name = in_group.by_name || by_name;
        }
    if (!in_group.entries.empty()) found_groups.push_back(std::move(in_group));
  }
  std::stable_partition(found_groups.begin(), found_groups.end(), [](const Group& g) { return g.by_name; });
  std::vector<std::pair<std::string, std::vector<DestinationEntry>>> groups;
  for (auto& group : found_groups) groups.emplace_back(std::move(group.name), std::move(group.entries));

  std::vector<PickerLine> lines;
  if (global) lines.push_back({false, "", {"Off", "Disconnect this modulator", 0}, false});
  if (q.empty() && !recent.empty()) {
    std::vector<DestinationEntry> found;
    for (const std::uint32_t index : recent) {
      bool done = false;
      for (const auto& [name, list] : groups) {
        for (const auto& entry : list)
          if (entry.index == index) {
            found.push_back(entry);
            done = true;
            break;
          }
        if (done) break;
      }
    }
    if (!found.empty()) {
      lines.push_back({true, "Recent", {}, false});
      for (auto& entry : found) lines.push_back({false, "", std::move(entry), true});
    }
  }
  for (auto& [name, list] : groups) {
    lines.push_back({true, name == "Modulation" ? "Later modulators" : name, {}, false});
    for (auto& entry : list) lines.push_back({false, "", std::move(entry), false});
  }
  return lines;
}

std::size_t choice_count(const std::vector<PickerLine>& lines) {
  return std::size_t(std::count_if(lines.begin(), lines.end(), [](const PickerLine& l) { return !l.header; }));
}

std::optional<std::size_t> line_of(const std::vector<PickerLine>& lines, std::size_t position) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].header) continue;
    if (seen++ == position) return i;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> index_at(const std::vector<PickerLine>& lines, std::size_t position) {
  const auto line = line_of(lines, position);
  if (!line) return std::nullopt;
  return lines[*line].entry.index;
}

std::size_t highlighted(const std::vector<PickerLine>& lines, std::uint32_t current, std::string_view query,
                        std::optional<std::size_t> moved) {
  const std::size_t n = choice_count(lines);
  if (moved) return n == 0 ? 0 : std::min(*moved, n - 1);
  const std::size_t fallback = n >= 2 ? 1 : 0;
  if (!normalised_query(query).empty() || current == 0) return fallback;
  std::size_t position = 0;
  for (const auto& line : lines) {
    if (line.header) continue;
    if (line.entry.index == current) return position;
    ++position;
  }
  return fallback;
}

void remember(std::vector<std::uint32_t>& recent, std::uint32_t index) {
  std::erase(recent, index);
  recent.insert(recent.begin(), index);
  if (recent.size() > 5) recent.resize(5);
}

std::optional<std::uint32_t> choose_destination(DrawerState& drawer, std::uint32_t slot, std::optional<bool> global,
                                                std::uint32_t index) {
  auto& port = drawer.port();
  if (global) {
    drawer.set_setting(*global, slot, "Target", double(index));
    if (index != 0) remember(drawer.recent_destinations, index);
    drawer.close_overlay();
    return std::nullopt;
  }
  const auto vacant = vacant_look_slot(port.model());
  const auto& keys = port.model().core->schema().modulation_destination_keys;
  if (!vacant || index >= keys.size()) {
    drawer.close_overlay();
    return std::nullopt;
  }
  remember(drawer.recent_destinations, index);
  port.dispatch(ov_model::intent::General{general::AddModulator{keys[index]}});
  drawer.close_overlay();
  if (!port.model().modulator_visible(*vacant, false)) return std::nullopt;
  drawer.select({*vacant, false});
  return vacant;
}

}  // namespace ov_views::shell::modulation::picker
