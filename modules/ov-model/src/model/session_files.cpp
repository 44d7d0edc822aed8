// The working session as a document, and the session files: opening one (or
// a recovery copy), saving, a new session and the recent sessions list.
#include "ov_model/model/session_files.h"

#include <cmath>
#include <cstdio>

#include "ov_model/model/file_name.h"
#include "ov_model/model/model.h"
#include "ov_model/recovery_writer/earlier_runs.h"
#include "ov_model/session/atomic_write.h"
#include "ov_model/session/recorded_moves.h"
#include "session_state.h"

namespace ov_model::model {
namespace {

constexpr std::size_t kRecentSessions = 10;

// The problem text shows in the picture; a script or a log hears of it too,
// as of a look or preference file that could not be read.
void say_not_opened(const Model& m, const std::filesystem::path& path) {
  if (!m.status.problem) return;
  std::fprintf(stderr, "orvelune: session: %s: %s\n", path.c_str(), m.status.problem->c_str());
}

}  // namespace

// Starts from the stored session, so fields the model doesn't keep elsewhere carry through, and
// overwrites the rest from the live state. save_path is what the assets are recorded against; with
// none given, the result doesn't depend on where the session file lies.
session::Session session_snapshot(const Model& m, const std::optional<std::filesystem::path>& save_path) {
  session::Session s = m.state.session;
  // While a recorded pass runs, the look it started from is the one to keep.
  const Bank& bank = m.held_base_values ? *m.held_base_values : m.base_values;
  const MacroAmounts& amounts = m.held_macros ? *m.held_macros : m.macros;
  const Core& core = *m.core;
  s.version = session::kSessionVersion;
  s.look_id = m.looks[m.look_index].id;
  s.parameters.clear();
  for (ParamId id : ParamId::all())
    if (core.descriptor(id).kind != ParamKind::TriggerTime) s.parameters.emplace(id.key(), bank[index(id)]);
  s.macros.clear();
  for (const auto& macro : core.schema().macros)
    if (macro.index < kMacroCount) s.macros[macro.key] = amounts[macro.index];
  s.modulation_targets = m.modulation_targets(bank);

  s.global_modulation.reset();
  const auto slots = static_cast<ModulatorSlot>(core.schema().modulator_count);
  for (ModulatorSlot slot = 0; slot < slots; ++slot) {
    // One visible modulator is enough to store the whole global bank, hence the break after the
    // first. With none visible the block stays absent, and restored_global then gives the
    // defaults.
    if (!m.modulator_visible(slot, true)) continue;
    session::GlobalModulation global;
    for (ParamId id : ParamId::all())
      if (core.descriptor(id).group == "Modulation") global.parameters.emplace(id.key(), m.state.global_values[index(id)]);
    global.targets = m.modulation_targets(m.state.global_values);
    s.global_modulation = std::move(global);
    break;
  }

  const auto asset = [&](const auto& path) -> std::optional<session::Asset> {
    if (!path) return std::nullopt;
    return session::Asset::create(std::filesystem::path(*path), save_path);
  };
  s.media = asset(m.media_path);
  s.source_b = asset(m.state.source_b_path);
  s.audio = asset(m.state.song);

  double playhead = 0;
  if (m.transport) {
    playhead = m.transport->time;
  } else if (m.state.session.audio_source == "file") {
    // With no transport, the position is the song's, which seek_song keeps in the session. Any
    // other source without a transport is written as 0.
    playhead = m.state.session.playhead;
  }
  // A negative, infinite or undefined time is written as 0.
  s.playhead = std::isfinite(playhead) && playhead > 0 ? playhead : 0;
  s.lanes = session::recorded_lanes(m.performance->lanes, core, true, s.playhead);
  s.hits = session::recorded_hits(m.performance->hits);
  s.perform = m.perform.settings();

  // A take in progress is held in m.perform. Copying its moves and length so far into the document
  // means a snapshot made in the middle of recording includes them.
  if (m.perform.recording && s.perform_document && s.perform_document->take) {
    session::PerformTake& take = *s.perform_document->take;
    take.duration = m.perform.take_time;
    take.lanes = session::recorded_lanes(m.perform.take_moves.lanes, core, true, m.perform.take_time);
    take.hits = session::recorded_hits(m.perform.take_moves.hits);
  }
  return s;
}

// A file that can't be read ends here, before the current work is touched.
void open_session(Model& m, const std::filesystem::path& path, bool recovery) {
  auto read = session::Session::read(path, m.catalog);
  if (!read) {
    m.status.problem =
        std::string("Couldn't ") + (recovery ? "recover" : "open") + " the session: " + read.error().message();
    return say_not_opened(m, path);
  }
  open_session_document(m, *read, path, recovery);
}

void open_session_document(Model& m, const session::Session& document, const std::filesystem::path& path,
                           bool recovery) {
  if (!restore_session(m, document, path)) return say_not_opened(m, path);
  // A recovery copy isn't the user's own file. With no path and no baseline, and marked dirty, the
  // recovered work counts as unsaved until it is saved somewhere.
  m.state.session_path = recovery ? std::nullopt : std::optional(path);
  if (recovery) {
    m.state.saved_session_data.reset();
  } else {
    // Taken from the restored model, not from the document as read: clamped numbers and fallbacks
    // may differ from it, and would otherwise look like edits when a later snapshot is compared.
    auto baseline = session_snapshot(m, std::nullopt).data(m.catalog);
    if (!baseline) {
      m.status.problem = baseline.error().message();
      return;
    }
    m.state.saved_session_data = std::move(*baseline);
  }
  m.state.session_dirty = recovery;
  m.state.recovery_pending = false;
  if (recovery) {
    settle_recovered(m, path);
    m.status.status = "Recovered session. Save it to keep your work.";
  } else {
    discard_recovery(m);
    remember_session(m, path);
    m.status.status = "Opened " + file_name(path);
  }
  m.state.pending_changes |= changes::SESSION;
}

void save_session(Model& m, const std::filesystem::path& path) {
  // The pass has to end first, because while one runs session_snapshot writes the held look and
  // macros in place of the current ones.
  m.performance_armed = false;
  end_pass(m);
  cancel_recovery_writes(m);
  // The file first, then the baseline that later copies compare with.
  auto saved = [&]() -> ov_core::Result<std::string, session::Problem> {
    auto bytes = session_snapshot(m, path).data(m.catalog);
    if (!bytes) return ov_core::err(bytes.error());
    if (auto written = session::atomic_write(path, *bytes); !written) return ov_core::err(written.error());
    // Made without a path, unlike the bytes just written, so it matches the baseline that opening
    // a session builds.
    return session_snapshot(m, std::nullopt).data(m.catalog);
  }();
  if (!saved) {
    // The path, the baseline and the dirty flag stay as they were, so the session still belongs to
    // the file it had before.
    m.status.problem = "Couldn't save the session: " + saved.error().message();
    // The work is still unsaved: its recovery copy must not wait for the
    // next change or the half-minute timer.
    if (m.state.session_dirty) m.state.autosave_at = m.clock->now();
    return;
  }
  m.state.session_path = path;
  m.state.saved_session_data = std::move(*saved);
  m.state.session_dirty = false;
  remember_session(m, path);
  discard_recovery(m);
  // The saved file holds the work now, whatever became of its copies.
  if (!m.state.paths.recovery.empty()) autosave_succeeded(m);
  // Newer news than a refusal of the try before, which would hide it.
  m.status.problem.reset();
  m.status.status = "Saved session " + file_name(path);
}

void new_session(Model& m) {
  const std::size_t chosen = looks::index_named(m.looks, "Orvelune").value_or(0);
  const Bank& look_values = m.looks[chosen].values;
  session::NumberMap parameters;
  for (ParamId id : ParamId::all()) parameters.emplace(id.key(), look_values[index(id)]);
  session::Session fresh = session::Session::create(m.looks[chosen].id, std::move(parameters), {});
  // The names are needed beside the numbers: restored_bank ignores a target's number, so without
  // them every modulator target would fall to position 0.
  fresh.modulation_targets = m.modulation_targets(look_values);
  // The fresh session has no assets, so restoring it also clears the media, Source B and the song.
  // If that is refused, its problem text stays up.
  if (!restore_session(m, fresh, std::nullopt)) return;
  m.state.session_path.reset();
  m.state.saved_session_data.reset();
  // commit leaves the session marked dirty, but a new one holds nothing to save yet.
  m.state.session_dirty = false;
  discard_recovery(m);
}

void remember_session(Model& m, const std::filesystem::path& path) {
  auto& recent = m.state.recent_sessions;
  const std::string text = session::lossy_utf8(path.string());
  // Removing the path before inserting it moves a known session to the top without a duplicate: A,
  // B, C with C opened again becomes C, A, B.
  std::erase(recent, text);
  recent.insert(recent.begin(), text);
  if (recent.size() > kRecentSessions) recent.resize(kRecentSessions);
  m.persist_pref(prefs::Key::recentSessions, prefs::PrefValue::of_string_array(recent));
  m.state.pending_changes |= changes::SESSION;
}

}  // namespace ov_model::model
