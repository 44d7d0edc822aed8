// The user's looks on disk: saving, renaming, duplicating and deleting look
// files in the user looks folder that the editor plug-ins share, and
// exporting and importing single look files elsewhere.
#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <string>
#include <system_error>

#include "look_file.h"
#include "ov_model/model/file_name.h"
#include "ov_model/model/model.h"
#include "ov_model/session/asset.h"
#include "ov_model/session/atomic_write.h"

namespace ov_model::model {
namespace {

namespace fs = std::filesystem;

// A file written anew is no longer one the library could not read.
void forget_skipped(std::vector<looks::SkippedLook>& skipped, const fs::path& path) {
  const std::string file = session::lossy_utf8(path.filename().string());
  std::erase_if(skipped, [&](const looks::SkippedLook& s) { return s.file == file; });
}

// The reason a name cannot become a look file in `folder`, if any. The file
// must land in the looks folder whatever the name holds.
std::optional<std::string> unusable_name(const fs::path& folder, std::string_view name) {
  if (!folder.is_absolute()) return "the looks folder is not known";
  const std::string trimmed = looks::trim_white_space(name);
  if (trimmed.empty()) return "the name is empty";
  // A line break or another control character would follow the name into
  // every listing that shows the file.
  if (std::ranges::any_of(name, [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
    return "the name holds a character a file name cannot";
  // "." and ".." would make hidden files the library never lists.
  if (trimmed == "." || trimmed == "..") return "the name can't be . or ..";
  // The file is written as ".<file name>.<36-character id>" first.
  constexpr std::size_t kWorkingNameExtra = 38;
  if (looks::user_look_path(folder, name).filename().native().size() + kWorkingNameExtra > NAME_MAX)
    return "the name is too long";
  return std::nullopt;
}

// Writes the look file of `values` at `path`, creating the folder first;
// a folder made here is the user's alone, as the session files it sits beside.
std::optional<std::string> write_look_file(const Core& core, const fs::path& path, const Bank& values) {
  if (auto made = ov_fs::create_private_folders(path.parent_path()); !made) return made.error().text;
  auto json = core.look_json(values);
  if (!json) return json.error().message;
  if (auto written = session::atomic_write(path, *json); !written) return written.error().message();
  return std::nullopt;
}

// Moves `from` to `to` without replacing another file; a file that is `from`
// itself under another spelling (a folder that ignores case) may be replaced.
std::optional<ov_fs::FileError> rename_look_file(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const bool same_file = fs::exists(fs::symlink_status(to, ec)) && fs::equivalent(from, to, ec);
  if (!same_file && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return std::nullopt;
  // Folders that cannot refuse to replace are checked beforehand instead.
  if (!same_file && errno != EINVAL) return ov_fs::from_errno(errno);
  if (!same_file && fs::exists(fs::symlink_status(to, ec))) return ov_fs::from_errno(EEXIST);
  fs::rename(from, to, ec);
  if (ec) return ov_fs::from_errno(ec.value());
  return std::nullopt;
}

// Only user looks are renamed, duplicated or deleted here.
std::vector<looks::Look>::iterator user_look_with_id(std::vector<looks::Look>& all, std::string_view id) {
  return std::find_if(all.begin(), all.end(),
                      [&](const looks::Look& look) { return look.is_user && looks::ids_equal(look.id, id); });
}

}  // namespace

bool Model::is_user_look_name_taken(std::string_view name, std::optional<std::size_t> ignore) const {
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (looks[i].is_user && i != ignore && looks::names_equal(looks[i].name, name)) return true;
  // Only the letter case changes: the look's own file may carry the name.
  if (ignore && *ignore < looks.size() && looks::names_equal(looks[*ignore].name, name)) return false;
  std::error_code ec;
  return fs::exists(fs::symlink_status(looks::user_look_path(state.paths.looks, name), ec));
}

void Model::save_look(const std::string& name) {
  const fs::path& folder = state.paths.looks;
  if (auto unusable = unusable_name(folder, name)) {
    set_problem("Could not save the look: " + *unusable);
    return;
  }
  std::string stem = name;
  std::replace(stem.begin(), stem.end(), '/', '-');
  fs::path path = looks::user_look_path(folder, stem);
  // Saving under a name that differs only in letter case replaces that look.
  for (const looks::Look& look : looks)
    if (look.is_user && look.path && looks::names_equal(look.name, stem)) {
      path = *look.path;
      break;
    }

  const Bank bank = without_triggers(values);
  if (auto failed = write_look_file(*core, path, bank)) {
    set_problem("Could not save the look: " + *failed);
    return;
  }
  std::erase_if(looks, [&](const looks::Look& look) { return look.is_user && looks::names_equal(look.name, stem); });
  forget_skipped(skipped_looks, path);
  looks.push_back(looks::Look::user(stem, bank, path));
  look_index = looks.size() - 1;
  look_file.reset();
  // The saved look shows exactly what was saved.
  base_values = values;
  macros.fill(0);
  status.status = "Saved look " + name;
  reconcile_look_references();
  schedule_session_autosave();
  raise(changes::LOOK | changes::LIBRARY);
}

void Model::rename_look(const std::string& id, const std::string& name) {
  const auto found = user_look_with_id(looks, id);
  if (found == looks.end() || !found->path) return;
  const std::size_t i = static_cast<std::size_t>(found - looks.begin());

  std::string renamed = looks::trim_white_space(name);
  std::replace(renamed.begin(), renamed.end(), '/', '-');
  if (renamed.empty() || renamed == found->name) return;
  if (renamed.find('\0') != std::string::npos) {
    set_problem("Could not rename the look: the name holds a character a file name cannot");
    return;
  }
  if (is_user_look_name_taken(renamed, i)) {
    set_problem("A look named " + renamed + " already exists");
    return;
  }
  const fs::path path = looks::user_look_path(state.paths.looks, renamed);
  if (auto failed = rename_look_file(*found->path, path)) {
    // Another file already has the name: a look file the library has not read.
    set_problem(failed->code == EEXIST ? "A look named " + renamed + " already exists"
                                       : "Could not rename the look: " + failed->text);
    return;
  }

  const std::string old_id = found->id;
  looks[i] = looks::Look::user(renamed, found->values, path);
  const std::string& new_id = looks[i].id;

  const auto favourites = state.layout.find(prefs::Key::favouriteLooks);
  if (favourites != state.layout.end())
    if (const auto* list = favourites->second.get_if<prefs::StringArray>())
      set_layout(prefs::Key::favouriteLooks,
                 prefs::PrefValue::of_string_array(looks::replace_look_references(*list, old_id, new_id)));
  if (auto recent = looks::replace_look_references(recent_looks, old_id, new_id); recent != recent_looks)
    store_recent_looks(std::move(recent));
  bool cues_changed = false;
  if (state.session.cues)
    for (session::Cue& cue : *state.session.cues)
      if (looks::ids_equal(cue.look_id, old_id)) {
        cue.look_id = new_id;
        cues_changed = true;
      }
  if (cues_changed) {
    schedule_session_autosave();
    raise(changes::PERFORMANCE);
  }
  if (i == look_index) schedule_session_autosave();
  status.status = "Renamed look to " + renamed;
  raise(changes::LOOK | changes::LIBRARY);
}

void Model::duplicate_look(const std::string& id) {
  const auto found = user_look_with_id(looks, id);
  if (found == looks.end()) return;
  std::string name = found->name + " copy";
  for (int n = 2; is_user_look_name_taken(name, std::nullopt); ++n) name = found->name + " copy " + std::to_string(n);

  const fs::path path = looks::user_look_path(state.paths.looks, name);
  const Bank bank = found->values;
  std::optional<std::string> failed;
  if (!state.paths.looks.is_absolute()) failed = "the looks folder is not known";
  if (!failed) failed = write_look_file(*core, path, bank);
  if (failed) {
    set_problem("Could not duplicate the look: " + *failed);
    return;
  }
  forget_skipped(skipped_looks, path);
  looks.push_back(looks::Look::user(name, bank, path));
  status.status = "Duplicated look as " + name;
  raise(changes::LIBRARY);
}

void Model::delete_look(const std::string& id) {
  const auto found = user_look_with_id(looks, id);
  if (found == looks.end()) return;
  if (found->path) {
    std::error_code ec;
    fs::remove(*found->path, ec);
    if (ec) {
      set_problem(ov_fs::os_error_text(ec.value()));
      return;
    }
  }
  const std::string current = looks[look_index].id;
  std::erase_if(looks, [&](const looks::Look& look) { return looks::ids_equal(look.id, id); });
  look_index = looks::index_of_id(looks, current).value_or(0);
  raise(changes::LIBRARY);
}

void Model::export_look(const fs::path& path) {
  auto json = core->look_json(without_triggers(values));
  if (!json) {
    set_problem("Could not export the look: " + json.error().message);
    return;
  }
  if (auto written = session::atomic_write(path, *json); !written) {
    set_problem("Could not export the look: " + written.error().message());
    return;
  }
  tell_written("Exported look · " + file_name(path));
}

void Model::import_look(const fs::path& path) {
  auto text = read_look_file(path);
  if (!text) {
    set_problem("Could not apply " + file_name(path) + ": " + text.error());
    return;
  }
  apply_look_json(*text, file_name(path));
}

}  // namespace ov_model::model
