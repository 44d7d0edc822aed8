/*
 * Keeps the interaction state of an inspector panel and turns what the user does there into
 * intents for the model host. Anything that persists, such as width, open sections, category order
 * and pins, is read from the model's layout map and written back through set_preference, while
 * drags, menus, search and the open gesture live in members. Model events arrive through the
 * subscription made in the constructor; changed() brings the members back in line with the model
 * and tells whether a redraw is due. Intents pass through dispatch(), which drops them while a
 * modal is up, except the end of a gesture, which goes straight to the host.
 */
#include "ov_views/shell/inspector/controls_state.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ov_model/model/inspector_order.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/inspector/editor_actions.h"
#include "ov_views/shell/menus/menu_state.h"
#include "ov_views/shell/midi_ui/control_menu.h"

namespace ov_views::shell::inspector {

namespace general = ov_model::intent::general;
namespace inspector_intent = ov_model::intent::inspector;
using ov_model::index;
using ov_prefs::Key;
using ov_prefs::PrefValue;
using ov_ui::menu::Header;
using ov_ui::menu::Item;
using ov_ui::menu::MenuItem;
using ov_ui::menu::Separator;

namespace {

// Points into the model's layout map and is null for a key with no entry. Use the result at once
// and don't hold it across a dispatch, which may change the map.
const PrefValue* cached(const Model& model, Key key) {
  const auto found = model.state.layout.find(key);
  return found == model.state.layout.end() ? nullptr : &found->second;
}

// A shown value by key; 0 for a key that names no parameter.
double shown(const Model& model, std::string_view key) { return model.value(key, false); }

// Truncation gives changed() whole modes to compare, so a value moving from 2.1 to 2.7 stays mode
// 2 and doesn't reset the selected stop.
std::int32_t palette_mode(const Model& model, Palette palette) {
  return std::int32_t(std::trunc(shown(model, palette == Palette::Colorizer ? "colorizer" : "synthPalette")));
}

// The count parameter holds the stops beyond the two a gradient has at least: 0 gives 2 and 3
// gives 5. The lower bound is applied while the number is still a double, because converting a
// negative double to an unsigned type is undefined.
std::uint64_t stop_count(const Model& model, Palette palette) {
  const char* key = palette == Palette::Colorizer ? "colorizerGradientCount" : "synthGradientCount";
  if (!ParamId::from_key(key)) return 2;
  return std::uint64_t(std::max(std::trunc(shown(model, key)) + 2, 2.0));
}

MenuItem action(std::string id, QString label, bool enabled = true) {
  return Item{std::move(id), std::move(label), enabled, false, std::nullopt, std::nullopt};
}

std::vector<std::string> category_ids(const std::vector<navigation::Category>& categories) {
  std::vector<std::string> ids;
  for (const auto& category : categories) ids.push_back(category.id);
  return ids;
}

}  // namespace

// A missing preference and one of another type both give the default width. A stored number is
// clamped again on reading, so an out-of-range entry can't reach the layout.
double stored_width(const PrefValue* stored) {
  const double* value = stored ? stored->get_if<double>() : nullptr;
  if (!value) return kDefaultWidth;
  return width_to_store(*value);
}

// The finite test has to come first: std::clamp hands a NaN back unchanged. An infinity also
// becomes the default width, not the nearer bound.
double width_to_store(double width) {
  if (!std::isfinite(width)) return kDefaultWidth;
  return std::clamp(width, kMinWidth, kMaxWidth);
}

// search_index_ is built from host_, and members initialise in the order the class declares them,
// so host_ must stay declared ahead of it.
ControlsState::ControlsState(std::shared_ptr<model_host::ModelHost> host, WidthCell width_cell)
    : host_(std::move(host)),
      width_cell_(std::move(width_cell)),
      search_index_(ov_model::control_search::ControlSearchIndex::from_core(host_->core())) {
  const Model& m = model();
  categories = navigation::build_categories(host_->core());
  selected_stage = initial_stage(m, categories);
  // Together with simple_mode and compared_look_ below, these are the starting values that
  // changed() compares with. Left unset, the first event could look like a switch of palette mode,
  // interface or look.
  palette_modes = {palette_mode(m, Palette::Colorizer), palette_mode(m, Palette::Synth)};
  // The callback captures this, so the subscription must not outlive the object. Only Changed
  // events matter here, and they redraw only if changed() returns true.
  subscription_ = host_->subscribe([this](const model_host::ModelEvent& event) {
    if (const auto* change = std::get_if<model_host::event::Changed>(&event))
      if (changed(change->bit)) redraw();
  });
  // The finish is no change of the model: the panel picks its colours by it
  // at each render, so a switch renders it again.
  finish_subscription_ = ov_ui::deck::Theme::observe([this] { redraw(); });
  simple_mode = menus::is_simple(m);
  compared_look_ = m.current_look().id;
}

ControlsState::~ControlsState() = default;

const Model& ControlsState::model() const { return host_->model(); }

void ControlsState::redraw() {
  if (notify) notify();
}

// Under a modal the intent is dropped, not queued. Callers that also change a member, such as
// select_stage, still keep that change.
void ControlsState::dispatch(ov_model::Intent intent) {
  if (host_->modal_up()) return;
  host_->dispatch_system(std::move(intent));
}

void ControlsState::play(std::uint8_t kind) {
  if (host_->shut_down() || host_->modal_up()) return;
  host_->play_control_feedback(kind);
}

// ---- Preferences ----

double ControlsState::width() const {
  // The width actually laid out wins over the stored one, so a resize starts from what is on
  // screen. An empty answer from the cell falls through to the preference.
  if (width_cell_)
    if (const auto laid_out = width_cell_()) return *laid_out;
  return stored_width(cached(model(), Key::inspectorWidth));
}

void ControlsState::set_width(double width) {
  set_preference(Key::inspectorWidth, PrefValue::of_double(width_to_store(width)));
}

// Nothing is remembered here: readers such as string_list see the new value only once the model's
// layout map holds it, and under a modal the write is lost.
void ControlsState::set_preference(Key key, PrefValue value) {
  general::SetPreference set;
  set.key = key;
  set.value = std::move(value);
  dispatch(ov_model::intent::General{std::move(set)});
}

// Returns a copy. A key that was never stored, one of another type and a stored empty list all
// come back empty, so callers can't tell them apart.
std::vector<std::string> ControlsState::string_list(Key key) const {
  const PrefValue* value = cached(model(), key);
  const auto* list = value ? value->get_if<ov_prefs::StringArray>() : nullptr;
  return list ? *list : std::vector<std::string>{};
}

bool ControlsState::comfortable() const {
  const PrefValue* value = cached(model(), Key::comfortableControls);
  const bool* flag = value ? value->get_if<bool>() : nullptr;
  return flag && *flag;
}

// ---- Resize groove ----

void ControlsState::groove_pressed(float x) { resize_drag = ResizeDrag{x, width()}; }

// Each move is measured from the press, not from the previous move, so clamping at a limit doesn't
// build up an offset. Pressed at x 500 with width 300, a move to 460 asks for 300 - (460 - 500) =
// 340.
void ControlsState::groove_moved(float x, bool left_button_held) {
  // A move with the button up means the release never got here; ending the drag keeps the panel
  // from following a free pointer.
  if (!left_button_held) {
    resize_drag.reset();
    return;
  }
  if (!resize_drag) return;
  // The panel sits at the right edge: moving left widens it.
  set_width(resize_drag->start_width - double(x - resize_drag->start_x));
}

void ControlsState::groove_released() { resize_drag.reset(); }

// ---- Sections ----

std::set<std::string> ControlsState::open_section_ids() const {
  const auto list = string_list(Key::inspectorOpenSections);
  return {list.begin(), list.end()};
}

// An explicit close wins, then the stored open list, then the presence of changed controls. The
// close needs its own set because merely removing the id from the stored list would let a section
// with changed controls open again.
bool ControlsState::is_section_open(const std::string& id, std::size_t changed_count,
                                    const std::set<std::string>& open) const {
  if (closed_sections.contains(id)) return false;
  if (open.contains(id)) return true;
  return changed_count > 0;
}

// Keeps the two sets exclusive for this id. Only the open ids are stored; closed_sections stays in
// this object, so a new one opens sections with changed controls again. The list is written sorted
// and without duplicates, since it passes through a std::set.
void ControlsState::set_sections_open(const std::string& id, bool open) {
  std::set<std::string> ids = open_section_ids();
  if (open) {
    closed_sections.erase(id);
    ids.insert(id);
  } else {
    ids.erase(id);
    closed_sections.insert(id);
  }
  set_preference(Key::inspectorOpenSections, PrefValue::of_string_array({ids.begin(), ids.end()}));
  redraw();
}

// ---- Categories and order ----

std::optional<std::size_t> ControlsState::family_of(const std::string& id) const {
  for (const auto& category : categories)
    if (category.id == id) return category.family;
  return std::nullopt;
}

// The stored order is first resolved against the known categories, then grouped by family. The
// result holds copies, which lets matching_groups move out of them without touching the categories
// member.
std::vector<navigation::Category> ControlsState::ordered_categories() const {
  const auto order = ov_model::inspector_order::grouped(
      ov_model::inspector_order::resolve(string_list(Key::inspectorCategoryOrder), category_ids(categories)),
      [this](std::string_view id) -> std::optional<std::int64_t> {
        if (auto family = family_of(std::string(id))) return std::int64_t(*family);
        return std::nullopt;
      });
  std::vector<navigation::Category> ordered;
  for (const std::string& id : order)
    for (const auto& category : categories)
      if (category.id == id) ordered.push_back(category);
  return ordered;
}

// Lists the ids of one family in displayed order, which is what Move Up and Move Down step
// through. An unknown id gives an empty list.
std::vector<std::string> ControlsState::family_order(const std::string& id) const {
  const auto family = family_of(id);
  std::vector<std::string> ids;
  if (!family) return ids;
  for (const auto& category : ordered_categories())
    if (category.family == *family) ids.push_back(category.id);
  return ids;
}

// A category moves only within its own family; an unknown id or a target in another family leaves
// the order as it is.
void ControlsState::move_category(const std::string& moved, const std::string& target, bool after) {
  const auto from = family_of(moved);
  const auto to = family_of(target);
  if (!from || !to || *from != *to) return;
  const auto saved = string_list(Key::inspectorCategoryOrder);
  const auto known = category_ids(categories);
  // Dropping a category on itself must stop here: erasing moved below would also remove the target
  // that the insertion is placed by. The saved list is written back unchanged.
  if (moved == target) {
    set_preference(Key::inspectorCategoryOrder, PrefValue::of_string_array(saved));
    return;
  }
  auto order = ov_model::inspector_order::resolve(saved, known);
  // Erase before looking up the target, so the position refers to the shortened list. Moving a
  // after c in a, b, c leaves b, c, finds c at 1, inserts at 2 and gives b, c, a.
  std::erase(order, moved);
  const auto at = std::find(order.begin(), order.end(), target);
  order.insert(at + (after ? 1 : 0), moved);
  set_preference(Key::inspectorCategoryOrder,
                 PrefValue::of_string_array(ov_model::inspector_order::moved(saved, known, order)));
}

// Choosing the current stage again sends no solo intent but still clears the search, the filter
// and the open editor, so it works as a way back to the plain view. The default SoloRingingBand is
// the one finish_interactions sends while a solo is active.
void ControlsState::select_stage(const std::string& label) {
  if (label != selected_stage) dispatch(ov_model::intent::Inspector{inspector_intent::SoloRingingBand{}});
  selected_stage = label;
  search_query.clear();
  view_filter = InspectorFilter::All;
  open_editor.reset();
  redraw();
}

// The caller passes how the family was drawn, since that can differ from the stored list:
// family_collapsed weighs other inputs too. Opening also records the family in expanded_families,
// and collapsing takes it out again. Should collapsing append an identifier already in the list, a
// later opening still works, because std::erase removes every copy.
void ControlsState::toggle_family(const std::string& identifier, bool shown_collapsed) {
  play(4);
  auto collapsed = string_list(Key::inspectorCollapsedFamilies);
  if (shown_collapsed) {
    std::erase(collapsed, identifier);
    expanded_families.insert(identifier);
  } else {
    collapsed.push_back(identifier);
    expanded_families.erase(identifier);
  }
  redraw();
  set_preference(Key::inspectorCollapsedFamilies, PrefValue::of_string_array(std::move(collapsed)));
}

// Only gathers the inputs; the decision is made by the free function of the same name. An index
// past the end of the schema's families counts as open.
bool ControlsState::family_collapsed(std::size_t family, bool filtering) const {
  const auto& families = host_->core().schema().families;
  if (family >= families.size()) return false;
  // A family without a key could never be opened again.
  if (families[family].title.empty()) return false;
  const std::string& identifier = families[family].identifier;
  CollapseInputs in;
  const auto stored = string_list(Key::inspectorCollapsedFamilies);
  in.stored_collapsed = std::find(stored.begin(), stored.end(), identifier) != stored.end();
  in.expanded_by_user = expanded_families.contains(identifier);
  in.filtering = filtering;
  const Model& m = model();
  for (const auto& category : categories) {
    if (category.family != family) continue;
    // selected_stage holds a label, not an id, so the comparison is by label.
    if (category.label == selected_stage) in.holds_selected = true;
    for (const ParamId id : category.params)
      if (counts_as_changed(m, id) || differs_from_look(m, id)) in.any_changed = true;
  }
  // The qualifier is required: inside the class the plain name finds this member function instead
  // of the free one.
  return inspector::family_collapsed(in);
}

// ---- Search and comparison ----

std::string ControlsState::trimmed_query() const {
  // A query of nothing but whitespace has no first character to keep and becomes empty, so it
  // doesn't count as a search. For two spaces, "gain" and one space, first is 2, last is 5 and the
  // length is 5 - 2 + 1 = 4.
  const auto first = search_query.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  const auto last = search_query.find_last_not_of(" \t\r\n\f\v");
  return search_query.substr(first, last - first + 1);
}

bool ControlsState::compare_active() const {
  return view_filter != InspectorFilter::All || !trimmed_query().empty();
}

void ControlsState::set_search(std::string text) {
  search_query = std::move(text);
  if (scroll_detail_to_top) scroll_detail_to_top();
  redraw();
}

// The list is fixed at the moment the filter is chosen. While the user edits, a control that
// returns to its reference value therefore doesn't vanish under the pointer.
void ControlsState::set_filter(InspectorFilter filter) {
  view_filter = filter;
  comparison_snapshot = comparison_keys(model(), view_filter);
  if (scroll_detail_to_top) scroll_detail_to_top();
  redraw();
}

// Replaces the snapshot, so controls that no longer differ drop out, unlike grow_comparison, which
// only adds.
void ControlsState::refresh_comparison() {
  comparison_snapshot = comparison_keys(model(), view_filter);
  redraw();
}

// std::set::merge adds the controls that differ by now and keeps those already listed. The other
// filters don't read the snapshot, and no redraw is requested here.
void ControlsState::grow_comparison() {
  if (view_filter != InspectorFilter::FromNeutral && view_filter != InspectorFilter::FromLook) return;
  comparison_snapshot.merge(comparison_keys(model(), view_filter));
}

// Gives each allowed parameter a rank, collects the ranked ones by category, then sorts inside the
// groups and between them. Lower ranks come first, and categories without a match are left out.
std::vector<MatchGroup> ControlsState::matching_groups() const {
  std::set<std::string> allowed;
  switch (view_filter) {
    case InspectorFilter::All:
      break;
    case InspectorFilter::FromNeutral:
    case InspectorFilter::FromLook:
      allowed = comparison_snapshot;
      break;
    case InspectorFilter::Pinned: {
      const auto pinned = string_list(Key::pinnedControls);
      allowed.insert(pinned.begin(), pinned.end());
      break;
    }
  }
  // Null means no limit, while an empty set means nothing is allowed: choosing Pinned with no pins
  // gives no groups, not all of them.
  const std::set<std::string>* limit = view_filter == InspectorFilter::All ? nullptr : &allowed;
  // std::less<> lets the lookup below take id.key() as it is, without building a std::string for
  // each parameter.
  std::map<std::string, std::uint8_t, std::less<>> ranks;
  const std::string query = trimmed_query();
  if (!query.empty()) {
    for (const auto& match : search_index_.matches(query, limit)) ranks.emplace(match.key, match.match_class);
  } else if (limit) {
    for (const std::string& key : *limit) ranks.emplace(key, 0);
  } else {
    for (const ParamId id : ParamId::all()) ranks.emplace(std::string(id.key()), 0);
  }
  std::vector<std::pair<std::uint8_t, MatchGroup>> groups;
  for (auto& category : ordered_categories()) {
    std::vector<std::pair<std::uint8_t, ParamId>> members;
    for (const ParamId id : category.params)
      if (auto found = ranks.find(id.key()); found != ranks.end()) members.emplace_back(found->second, id);
    if (members.empty()) continue;
    // Stable sorting keeps the category's own order among equal ranks: ranks 1, 0, 1 put the
    // second parameter first and leave the other two in order. With no query every rank is 0 and
    // nothing moves.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    MatchGroup group{std::move(category), {}};
    for (const auto& member : members) group.params.push_back(member.second);
    // After the sort the front member has the lowest rank, so a group is placed by its best match.
    // Ties between groups keep the category order.
    groups.emplace_back(members.front().first, std::move(group));
  }
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MatchGroup> out;
  for (auto& group : groups) out.push_back(std::move(group.second));
  return out;
}

// The query is looked at before the filter, so a search without results under Pinned doesn't claim
// that there are no pins.
std::string ControlsState::empty_text() const {
  if (!trimmed_query().empty()) return "No controls match this view.";
  switch (view_filter) {
    case InspectorFilter::FromNeutral:
      return "Every control is neutral. Choose a look to explore its settings.";
    case InspectorFilter::FromLook:
      return "No changes from this look.";
    case InspectorFilter::Pinned:
      return "No pinned controls. Open a control's \u22ef menu (or right-click it) and choose Pin Control.";
    case InspectorFilter::All:
      break;
  }
  return "No controls match this view.";
}

// ---- Menus ----

void ControlsState::open_look_actions(Point at) {
  header_menu = HeaderMenu::Actions;
  header_menu_anchor = at;
  redraw();
}

std::vector<MenuItem> ControlsState::look_action_items() const {
  return {action("choose", "Choose starting look"), action("revert", "Revert to Starting Look", model().is_look_dirty())};
}

// No item means the menu was dismissed. Choosing "choose" swaps in the second menu, and a
// dismissal that arrives after that must not close it, hence the test for Actions. Any other item
// counts as the revert.
void ControlsState::look_action_chosen(const std::optional<std::string>& item) {
  if (item == "choose") {
    header_menu = HeaderMenu::ChooseLook;
  } else if (item) {
    header_menu = HeaderMenu::Closed;
    dispatch(ov_model::intent::General{general::RevertLook{}});
  } else if (header_menu == HeaderMenu::Actions) {
    header_menu = HeaderMenu::Closed;
  }
  redraw();
}

// Groups appear in the order their first look does, and looks of one category are gathered even if
// they aren't adjacent. Each item's id is the look's id, which look_chosen passes on to be
// applied.
std::vector<MenuItem> ControlsState::look_choice_items() const {
  const auto& looks = model().looks;
  std::vector<std::string> groups;
  for (const auto& look : looks)
    if (std::find(groups.begin(), groups.end(), look.category) == groups.end()) groups.push_back(look.category);
  std::vector<MenuItem> items;
  for (const std::string& group : groups) {
    items.push_back(Header{QString::fromStdString(group)});
    for (const auto& look : looks)
      if (look.category == group) items.push_back(action(look.id, QString::fromStdString(look.name)));
  }
  return items;
}

void ControlsState::look_chosen(const std::optional<std::string>& item) {
  if (item) dispatch(ov_model::intent::General{general::ApplyLookById{*item}});
  header_menu = HeaderMenu::Closed;
  redraw();
}

void ControlsState::open_menu(RackMenu target) {
  menu_target = std::move(target);
  redraw();
}

// The empty test guards front() and back(), which are undefined on an empty vector. The first
// category of a family can't move up and the last can't move down; restoring is offered only while
// an order is stored.
std::vector<MenuItem> ControlsState::stage_menu_items(const std::string& id) const {
  const auto order = family_order(id);
  const bool saved = !string_list(Key::inspectorCategoryOrder).empty();
  return {action("move-up", "Move Up", order.empty() || order.front() != id),
          action("move-down", "Move Down", order.empty() || order.back() != id), Separator{},
          action("restore-order", "Restore Default Category Order", saved)};
}

// The label names what the click will do, not the present state. Band 1 gets no Remove item, in
// line with changed(), which falls back to band 1.
std::vector<MenuItem> ControlsState::ringing_menu_items(std::uint64_t band) const {
  const std::string n = std::to_string(band);
  const double enabled = shown(model(), ov_model::inspector::ringing_key("Enabled", band));
  std::vector<MenuItem> items{action("enabled", QString::fromStdString((enabled > 0 ? "Bypass" : "Enable") +
                                                                     std::string(" Band ") + n))};
  if (band >= 2) items.push_back(action("remove", QString::fromStdString("Remove Band " + n)));
  return items;
}

namespace {

// What a MIDI mapping of the control would drive.
midi_ui::Target binding_target(const Model& model, ParamId param) {
  std::string key(param.key());
  if (model.core->descriptor(param).kind == ov_model::ParamKind::TriggerTime)
    return midi_ui::Target{ov_midi::binding::target::Trigger{std::move(key)}};
  return midi_ui::Target{ov_midi::binding::target::Parameter{std::move(key)}};
}

}  // namespace

std::vector<MenuItem> ControlsState::control_menu_items(ParamId param) const {
  return midi_ui::control_menu_items(*host_, binding_target(model(), param));
}

void ControlsState::menu_chosen(const std::optional<std::string>& item) {
  // Clears the member before acting, so the menu counts as closed whatever was chosen, and a
  // redraw set off by the action finds no open menu.
  const std::optional<RackMenu> target = std::exchange(menu_target, std::nullopt);
  if (item && target) {
    // Before a double colon the name menu_target is looked up as a namespace or type, so it
    // doesn't clash with the member of the same name used above.
    if (const auto* stage = std::get_if<menu_target::Stage>(&*target)) {
      if (*item == "restore-order") {
        set_preference(Key::inspectorCategoryOrder, PrefValue::of_string_array({}));
      } else if (*item == "move-up" || *item == "move-down") {
        const auto order = family_order(stage->id);
        const auto at = std::find(order.begin(), order.end(), stage->id);
        if (at != order.end()) {
          const std::size_t i = std::size_t(at - order.begin());
          // With a, b, c, moving b up has i = 1 and places b before a, giving b, a, c. The bounds
          // are tested first because i is unsigned and i - 1 would wrap at 0.
          if (*item == "move-up" && i > 0) move_category(stage->id, order[i - 1], false);
          if (*item == "move-down" && i + 1 < order.size()) move_category(stage->id, order[i + 1], true);
        }
      }
    } else if (const auto* band = std::get_if<menu_target::RingingBand>(&*target)) {
      if (*item == "enabled") {
        const std::string key = ov_model::inspector::ringing_key("Enabled", band->band);
        const double now = shown(model(), key);
        // A key that names no parameter counts as off, like a value of zero or below, so choosing
        // the item then asks for 1.
        const bool off = !ParamId::from_key(key) || !(now > 0);
        dispatch(ov_model::intent::Inspector{inspector_intent::SetRingingBands{
            "enable-" + std::to_string(band->band), {{key, off ? 1.0 : 0.0}}}});
      } else if (*item == "remove") {
        editors::remove_band(*this, band->band);
      }
    } else if (const auto* control = std::get_if<menu_target::Control>(&*target)) {
      // The modal is tested here because this action works on the host directly and doesn't pass
      // through dispatch().
      if (!host_->modal_up()) midi_ui::run_control_action(*host_, *item, binding_target(model(), control->param));
    }
  }
  redraw();
}

// ---- Model events, gestures, settling ----

bool ControlsState::changed(ov_model::changes::Changes bit) {
  namespace ch = ov_model::changes;
  // Expects a single bit: the tests are for equality, so a combination of bits would be ignored.
  // Any bit not listed causes no redraw.
  if (bit != ch::PARAMETERS && bit != ch::LOOK && bit != ch::INTERFACE && bit != ch::MEDIA) return false;
  const Model& m = model();
  if (bit == ch::INTERFACE) {
    const bool was = simple_mode;
    simple_mode = menus::is_simple(m);
    // Sent only on the step into simple mode, not at each interface event while it is on.
    if (simple_mode && !was) dispatch(ov_model::intent::Inspector{inspector_intent::SoloRingingBand{}});
  }
  // The look bit also reports the edited-from-stored state flipping; only
  // another look empties the list, so a control set back stays listed.
  if (bit == ch::LOOK && m.current_look().id != compared_look_) {
    comparison_snapshot.clear();
    compared_look_ = m.current_look().id;
  }
  // The selected band may have been removed by an edit made elsewhere. If its Present parameter is
  // zero or doesn't exist, the selection goes back to band 1.
  if (ringing_band >= 2) {
    const std::string key = ov_model::inspector::ringing_key("Present", ringing_band);
    if (!ParamId::from_key(key) || shown(m, key) == 0) ringing_band = 1;
  }
  for (const Palette palette : {Palette::Colorizer, Palette::Synth}) {
    // The enum value doubles as the index, so it must match the order in which the constructor
    // fills palette_modes: Colorizer, then Synth.
    const std::size_t i = std::size_t(palette);
    const std::int32_t mode = palette_mode(m, palette);
    if (mode != palette_modes[i]) {
      palette_stops[i] = 1;
      palette_modes[i] = mode;
    }
    // Runs after a possible mode reset and keeps the selected stop within the gradient, and never
    // above 4. With stop 4 selected, a count falling to 3 selects stop 3.
    palette_stops[i] = std::min({palette_stops[i], stop_count(m, palette), std::uint64_t(4)});
  }
  return true;
}

// One gesture is open at a time. A start while another is open is ignored, and so is an end with a
// different key, so only the control that began the gesture can close it.
void ControlsState::gesture(const std::string& key, SurfacePhase phase) {
  if (phase == SurfacePhase::Began) {
    if (open_gesture) return;
    const std::uint64_t g = ++gesture_count;
    open_gesture = {key, g};
    // The running number tells two drags of one control apart: the third gesture, on key k, is
    // sent as "k:3".
    dispatch(ov_model::intent::BeginGesture{key + ":" + std::to_string(g)});
  } else if (phase == SurfacePhase::Ended) {
    if (!open_gesture || open_gesture->first != key) return;
    open_gesture.reset();
    // Goes past dispatch() on purpose of the pairing: a modal that came up during the drag would
    // otherwise swallow the end and leave the gesture open.
    host_->dispatch_system(ov_model::intent::EndGesture{});
  }
}

void ControlsState::finish_interactions() {
  // Takes the gesture out of the member first, so a late Ended from the control finds nothing open
  // and no second end is sent.
  const auto gesture = std::exchange(open_gesture, std::nullopt);
  resize_drag.reset();
  gradient_drag.reset();
  qualifier_drag.reset();
  if (gesture) host_->dispatch_system(ov_model::intent::EndGesture{});
  if (model().ringing_solo) dispatch(ov_model::intent::Inspector{inspector_intent::SoloRingingBand{}});
}

}  // namespace ov_views::shell::inspector
