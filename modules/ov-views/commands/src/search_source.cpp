/*
 * Gathers what the command palette searches from the model, reading some parts straight from its
 * fields and the rest from the menu state that menus::capture() works out.
 */
#include "ov_model/model/model.h"
#include "ov_views/shell/command_palette/search.h"

namespace ov_views::shell::command_palette::search {

Source Source::of(const ov_model::model::Model& model) {
  Source source;
  source.looks = model.looks;
  source.controls.reserve(ov_model::kParameterCount);
  // These are pointers to the descriptors that model.core hands out, so they last no longer than
  // those do.
  for (const auto id : ov_model::ParamId::all()) source.controls.push_back(&model.core->descriptor(id));
  source.recent_looks = model.recent_looks;
  const auto& layout = model.state.layout;
  // A missing key, or a value that is not a string array, leaves the favourites as they were made.
  if (const auto found = layout.find(ov_prefs::Key::favouriteLooks); found != layout.end())
    if (const auto* ids = found->second.get_if<ov_prefs::StringArray>()) source.favourites = *ids;
  // With no looks, index 0 fails the test (0 < 0) and the id stays unset.
  if (model.look_index < model.looks.size()) source.current_look_id = model.looks[model.look_index].id;
  const auto menu = menus::capture(model, {});
  source.library_shown = menu.library_shown;
  source.modulation_shown = menu.modulation_shown;
  source.split = menu.split;
  source.b_held = menu.b_held;
  source.midi_learn = menu.midi_learn;
  source.simple_mode = menu.simple_mode;
  source.media_loaded = menus::has_media(model);
  source.export_label = menu.export_label;
  source.perform = menu.perform;
  return source;
}

}  // namespace ov_views::shell::command_palette::search
