// Interface preferences, the recent and favourite look lists, and the panel
// and workspace queries.
#include "ov_model/model/model.h"

namespace ov_model::model {

using prefs::Key;
using prefs::PrefValue;
using prefs::StringArray;

void Model::set_layout(Key key, const PrefValue& value) {
  const auto cached = state.layout.find(key);
  // Keys absent from the cache are ignored, and an equal value is neither stored nor announced.
  if (cached == state.layout.end() || cached->second == value) return;
  // The cached value fixes the type of its key, so readers using get_if keep finding the type they
  // expect.
  if (value.type() != cached->second.type()) {
    set_problem(prefs::PrefError::wrong_type(key).text());
    return;
  }
  // Stored before the cache changes, so a failed write leaves the old value in force.
  if (auto stored = prefs->set(key, value); !stored) {
    set_problem(stored.error().text());
    return;
  }
  cached->second = value;
  if (key == Key::favouriteLooks) {
    raise(changes::LIBRARY);
    return;
  }
  if (key == Key::drawerTab) {
    const auto* tab = value.get_if<std::string>();
    // performEditorTab follows the drawer except on "modulation": going from "beats" to
    // "modulation" leaves it at "beats". The nested call has another key, so it goes no deeper.
    if (!tab || *tab != "modulation") set_layout(Key::performEditorTab, value);
  }
  raise(changes::INTERFACE);
}

// Writes to the store alone; the cached layout is not updated and no change is raised.
void Model::persist_pref(Key key, const PrefValue& value) {
  if (auto stored = prefs->set(key, value); !stored) set_problem(stored.error().text());
}

void Model::store_recent_looks(std::vector<std::string> ids) {
  if (auto stored = prefs->set(Key::recentLooks, PrefValue::of_string_array(ids)); !stored)
    set_problem(stored.error().text());
  // Unlike set_layout, this keeps the new list in memory even when storing it failed.
  recent_looks = std::move(ids);
}

void Model::reconcile_look_references() {
  const auto current_ids = [&](StringArray ids) {
    for (std::string& id : ids)
      if (auto found = looks::index_of_id(looks, id)) id = looks[*found].id;
    return ids;
  };

  // A read can fail, find nothing or find another type. Each leaves the recent list empty, but
  // only a failure is reported.
  auto recent = prefs->get(Key::recentLooks);
  if (!recent) {
    set_problem(recent.error().text());
    recent_looks.clear();
  } else if (const auto* list = *recent ? (*recent)->get_if<StringArray>() : nullptr) {
    StringArray mapped = current_ids(*list);
    if (mapped != *list) {
      store_recent_looks(std::move(mapped));
    } else {
      recent_looks = std::move(mapped);
    }
  } else {
    recent_looks.clear();
  }

  const auto favourites = state.layout.find(Key::favouriteLooks);
  if (favourites == state.layout.end()) return;
  // set_layout returns early if no id changed, so this needs no comparison of its own.
  if (const auto* list = favourites->second.get_if<StringArray>())
    set_layout(Key::favouriteLooks, PrefValue::of_string_array(current_ids(*list)));
}

Workspace Model::workspace() const {
  const auto& document = state.session.perform_document;
  // Without a document, or with any workspace text but "arrange", the answer is Live.
  return document && document->workspace == "arrange" ? Workspace::Arrange : Workspace::Live;
}

bool Model::is_panel_showing(std::string_view name) const {
  const auto windows = state.layout.find(Key::openPanelWindows);
  const auto tab = state.layout.find(Key::drawerTab);
  if (windows == state.layout.end() || tab == state.layout.end()) return false;
  const auto* open = windows->second.get_if<StringArray>();
  const auto* shown = tab->second.get_if<std::string>();
  // The selected tab alone is not enough: at least one panel window must be open as well.
  return open && !open->empty() && shown && *shown == name;
}

void Model::set_panel_window_open() {
  apply(intent::General{intent::general::SetPreference{Key::openPanelWindows, PrefValue::of_string_array({"panel"})}});
}

void Model::reveal_perform_panel() {
  // The tab is selected first, so it is already in place when the window is marked open.
  apply(intent::General{intent::general::SetPreference{Key::drawerTab, PrefValue::of_string("modulation")}});
  set_panel_window_open();
}

}  // namespace ov_model::model
