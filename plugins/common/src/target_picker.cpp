/*
 * Builds the searchable list behind two windows: choosing a modulator's target and finding a
 * control. The constructor fills the targets once; filter() then derives the visible rows, as
 * indices into that list, and picks a selection that the moving, accepting and guide methods work
 * from. Recently used targets are kept through the saved lists of the plug-in defaults, by
 * parameter key.
 */
#include "orvelune/plugin/target_picker.h"

#include <algorithm>

#include "orvelune/activation.h"
#include "orvelune/labels.h"
#include "orvelune/modulation.h"
#include "orvelune/plugin/control_layout.h"
#include "orvelune/plugin/look_catalogue.h"
#include "orvelune/plugin/plugin_defaults.h"

namespace orvelune::plugin {

namespace {

// Words a user may search for that the help texts do not use.
std::string extraWords(ParamId id) {
  switch (id) {
    case ParamId::spotSize:
    case ParamId::resolution:
    case ParamId::rasterSampling:
      // These texts begin with a space because they are appended directly to the joined search
      // text.
      return " jagged edges stepped diagonals crisp raster sharp text";
    case ParamId::maskStrength:
    case ParamId::maskPitch:
    case ParamId::scanlines:
      return " horizontal vertical lines grid stripes texture";
    default:
      return {};
  }
}

std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) {
    if (!text.empty()) text += ' ';
    text.append(part);
  }
  return text;
}

}  // namespace

TargetPicker::TargetPicker(int slot, std::int64_t current, std::vector<std::string> recent)
    : slot_(slot), current_(current), recent_(std::move(recent)) {
  std::vector<std::string> found;
  if (isFinder()) {
    for (const ParamDescriptor& d : parameterDescriptors()) {
      // In the finder an id is the parameter's index, while in the target list it is a destination
      // number. The two must not be mixed.
      Target t{static_cast<std::int32_t>(index(d.id)), std::string(d.key), modulationTargetLabel(d), std::string(d.group),
               pluginControlLocation(d), {}};
      t.search = join({t.label, d.label, d.key, pluginControlHint(d)}) + extraWords(d.id);
      targets_.push_back(std::move(t));
    }
  } else {
    // Off has id 0 and an empty key; the empty key is what keeps it out of Recent.
    targets_.push_back({0, "", "Off", "All", "Disconnect this modulator", "off disconnect"});
    const auto destinations = modulationDestinations();
    for (std::size_t i = 1; i < destinations.size(); ++i) {
      // Numbers without a destination are skipped, but the id of each added target remains its
      // destination number `i`.
      if (!destinations[i]) continue;
      const ParamDescriptor& d = descriptor(*destinations[i]);
      Target t{static_cast<std::int32_t>(i), std::string(d.key), modulationTargetLabel(d), {}, std::string(d.hint), {}};
      // Ringing targets are grouped by their label, whatever group their descriptor names. The
      // category is set before the search text, which includes it.
      t.category = t.label.starts_with("Ringing ") ? std::string("Ringing") : std::string(d.group);
      t.search = join({t.label, d.label, d.key, d.hint, t.category});
      targets_.push_back(std::move(t));
    }
  }
  for (const Target& t : targets_) {
    if (t.category != "All" && std::find(found.begin(), found.end(), t.category) == found.end()) found.push_back(t.category);
  }
  // Just the categories found in the targets are sorted; the fixed ones are put in front of them
  // afterwards.
  std::stable_sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
  categories_ = isFinder() ? std::vector<std::string>{"All"} : std::vector<std::string>{"All", "Recent"};
  categories_.insert(categories_.end(), found.begin(), found.end());
  filter("All", "");
}

// Rebuilds the visible rows and the selection from scratch. A row is a position in `visible_`,
// whose value is a position in `targets_`, so each lookup goes through both.
void TargetPicker::filter(const std::string& category, const std::string& search) {
  category_ = category.empty() ? std::string("All") : category;
  search_ = search;
  visible_.clear();
  const auto recentPosition = [&](const Target& t) {
    return static_cast<std::size_t>(std::find(recent_.begin(), recent_.end(), t.key) - recent_.begin());
  };
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const Target& t = targets_[i];
    // A key that is not in the recent list gets the position `recent_.size()`, which is how
    // absence is recognised.
    if (category_ == "Recent" && (t.key.empty() || recentPosition(t) >= recent_.size())) continue;
    if (category_ != "Recent" && category_ != "All" && t.category != category_) continue;
    if (matchesTerms(t.search, search_)) visible_.push_back(i);
  }
  if (category_ == "Recent") {
    // Recent follows the order of use, not the order of the targets.
    std::stable_sort(visible_.begin(), visible_.end(), [&](std::size_t a, std::size_t b) {
      return recentPosition(targets_[a]) < recentPosition(targets_[b]);
    });
  }
  selected_.reset();
  if (visible_.empty()) return;
  // The first row is the fallback; the current target takes its place if the filter left it
  // visible.
  selected_ = 0;
  for (std::size_t row = 0; row < visible_.size(); ++row) {
    if (targets_[visible_[row]].id == current_) selected_ = row;
  }
}

void TargetPicker::select(std::optional<std::size_t> row) {
  selected_ = row && *row < visible_.size() ? row : std::nullopt;
}

void TargetPicker::move(int delta) {
  if (visible_.empty()) return;
  // No selection counts as row -1, so one step down lands on row 0. A step up gives -2, which the
  // clamp also turns into 0. The list was checked for emptiness first because the upper bound
  // would otherwise be -1, below the lower one.
  const long from = selected_ ? static_cast<long>(*selected_) : -1;
  const long to = std::clamp(from + delta, 0L, static_cast<long>(visible_.size()) - 1);
  selected_ = static_cast<std::size_t>(to);
}

std::string TargetPicker::windowTitle() const {
  return isFinder() ? "ORVELUNE \u00B7 Find a Control" : "ORVELUNE \u00B7 Mod " + std::to_string(slot_);
}

std::string TargetPicker::heading() const { return isFinder() ? "FIND A CONTROL" : "CHOOSE TARGET"; }

std::string TargetPicker::countText() const {
  return std::to_string(visible_.size()) + (isFinder() ? " CONTROLS" : " TARGETS");
}

std::string TargetPicker::emptyText() const {
  // The friendlier text is for a Recent list with no search; with a search typed in, the emptiness
  // may come from the terms.
  if (category_ == "Recent" && search_.empty()) return "Your recently assigned targets will appear here.";
  return "No matching controls.\nTry another term or choose All.";
}

std::string TargetPicker::currentLine() const {
  const bool valid = current_ >= 0 && current_ < static_cast<std::int64_t>(targets_.size());
  return "Current: " + (valid ? targets_[static_cast<std::size_t>(current_)].label : std::string("Off"));
}

std::string TargetPicker::rowTitle(std::size_t row) const {
  // at() throws for a row outside the visible list.
  const Target& t = targets_[visible_.at(row)];
  return t.id == current_ ? "\u2713  " + t.label : t.label;
}

std::string TargetPicker::guideText(const CRTParameters& look) const {
  if (!isFinder() || !selected_) return {};
  const Target& t = targets_[visible_[*selected_]];
  // The cast holds because the finder filled its ids from parameter indices, and other pickers
  // have returned above.
  const ParamId id{static_cast<std::uint32_t>(t.id)};
  return t.label + "\n" + t.detail + "\n\n" + (isParameterActive(id, look) ? "" : "Currently inactive. ") +
         pluginControlHint(descriptor(id));
}

std::optional<std::int32_t> TargetPicker::accept() const {
  // A finder's id is no destination number, so nothing is handed out there even with a row
  // selected.
  if (isFinder() || !selected_) return std::nullopt;
  return targets_[visible_[*selected_]].id;
}

std::vector<std::string> recentTargetKeys() { return savedKeys(kRecentModulationTargets); }

void rememberTarget(std::int32_t target) {
  const auto destination = modulationDestination(target);
  if (!destination) return;
  // The key is saved instead of the number, and filter() matches recent entries by that key.
  const std::string key(descriptor(*destination).key);
  if (key.empty()) return;
  updateSavedKeys(kRecentModulationTargets, [&](std::vector<std::string>& recent) { putFirst(recent, key, kRecentTargetLimit); });
}

}  // namespace orvelune::plugin
