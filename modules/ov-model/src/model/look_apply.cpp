// Applying looks: a library look by index or name, a look file's text, a
// seeded variation, the audition in the preview, and the lists of recent,
// favourite and pinned items.
#include <algorithm>

#include "look_file.h"
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

constexpr std::size_t kRecentLooks = 8;
// A variation keeps how strongly the look is applied and the kind of screen.
constexpr std::string_view kKeptByVariations[] = {"intensity", "lookAmount", "flatScreen"};

}  // namespace

void Model::apply_look(std::size_t i, bool remember) {
  if (i >= looks.size()) return;
  perform.glide.reset();
  prepare_live_tuning();
  end_inspector_audition();
  record_undo("look:" + std::to_string(i));
  look_index = i;
  look_file.reset();
  // The library look takes the output from the session look that held it:
  // the controls, the channel and the picture all name it now.
  if (!perform.pad_edit && state.session.selected_cue_id) {
    state.session.selected_cue_id.reset();
    raise(changes::PERFORMANCE);
  }
  if (remember) {
    std::vector<std::string> recent{looks[i].id};
    for (const std::string& id : recent_looks)
      if (recent.size() < kRecentLooks && !looks::ids_equal(id, looks[i].id)) recent.push_back(id);
    store_recent_looks(std::move(recent));
  }
  base_values = looks[i].values;
  macros.fill(0);
  if (auto set = try_set_values(base_values); !set) set_problem(set.error().message);
  await_look_picture();
}

void Model::apply_named_look(const std::string& name, bool remember) {
  if (const auto found = looks::index_named(looks, name)) {
    apply_look(*found, remember);
  } else {
    set_problem("unknown preset '" + name + "'");
  }
}

void Model::apply_look_json(const std::string& json, const std::string& name) {
  auto bank = look_values(*core, json);
  if (!bank) {
    set_problem("Could not apply " + name + ": " + bank.error().message);
    return;
  }
  // Numbered so that two loads in a row never merge into one undo step.
  ++edit_serial;
  const std::string id = "look-file:" + std::to_string(edit_serial);
  replace_values(*bank, id, name);
  // The file is the look on screen now, under its own name: what it
  // applied is what the controls compare with.
  looks::Look applied;
  applied.id = id;
  applied.name = name;
  applied.values = base_values;
  look_file = std::make_shared<const looks::Look>(std::move(applied));
}

void Model::apply_variation(std::uint32_t seed) {
  Bank varied = current_look().values;
  if (seed != 0) {
    auto mutated = core->mutate(varied, seed, 0.5);
    if (!mutated) {
      set_problem(mutated.error().message);
      return;
    }
    varied = *mutated;
  }
  for (std::string_view key : kKeptByVariations)
    if (const auto id = param(key)) varied[index(*id)] = base_values[index(*id)];
  perform.glide.reset();
  prepare_live_tuning();
  end_inspector_audition();
  record_undo("variation");
  base_values = varied;
  apply_macros();
  await_look_picture();
}

void Model::step_look(std::int32_t step) {
  const auto n = static_cast<std::int64_t>(looks.size());
  const std::int64_t next = ((static_cast<std::int64_t>(look_index) + step) % n + n) % n;
  apply_look(static_cast<std::size_t>(next), true);
}

void Model::preview_look(std::optional<std::size_t> i) {
  if (i && *i < looks.size() && can_audition_looks()) {
    audition = looks[*i].clone();
  } else {
    audition.reset();
  }
  if (auto pushed = try_push_values(); !pushed) set_problem(pushed.error().message);
}

void Model::toggle_preference_item(prefs::Key key, const std::string& item, bool sort) {
  const auto cached = state.layout.find(key);
  if (cached == state.layout.end()) return;
  const auto* list = cached->second.get_if<prefs::StringArray>();
  if (!list) return;
  prefs::StringArray items = *list;
  if (std::find(items.begin(), items.end(), item) != items.end()) {
    std::erase(items, item);
  } else {
    items.push_back(item);
  }
  if (sort) std::stable_sort(items.begin(), items.end());
  set_layout(key, prefs::PrefValue::of_string_array(std::move(items)));
}

Bank Model::without_triggers(const Bank& bank) const {
  Bank unfired = bank;
  for (ParamId id : trigger_params) unfired[index(id)] = -1.0;
  return unfired;
}

void Model::clear_live_triggers() {
  if (state.trigger_releases.empty()) return;
  for (const auto& [id, release] : state.trigger_releases) base_values[index(id)] = -1.0;
  state.trigger_releases.clear();
  apply_macros();
}

}  // namespace ov_model::model
