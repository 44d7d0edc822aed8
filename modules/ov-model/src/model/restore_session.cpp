// Making a session document the working session. Everything is checked
// first, so an unusable document leaves the current work as it was; after
// that the model changes step by step and a failure stops where it is.
#include <algorithm>
#include <array>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_model/model/session_files.h"
#include "ov_model/session/recorded_moves.h"
#include "session_state.h"

namespace ov_model::model {
namespace {

using Path = std::optional<std::filesystem::path>;

// Picks out the keys whose bank value is a position in the destination list rather than an amount.
// Those are restored from names, so restored_bank treats them apart from every other parameter.
bool is_modulator_target(std::string_view key) {
  return key.size() >= 6 && key.starts_with("mod") && key.ends_with("Target");
}

// The position counts from zero in this schema's own order: with the keys a, b, c, the name b
// gives 1. An unlisted name gives nothing, and each caller chooses its own fallback for that.
std::optional<std::size_t> destination_position(const SchemaInfo& schema, std::string_view destination) {
  const auto& keys = schema.modulation_destination_keys;
  const auto found = std::find(keys.begin(), keys.end(), destination);
  if (found == keys.end()) return std::nullopt;
  return static_cast<std::size_t>(found - keys.begin());
}

// The look's bank as the document gives it; destinations by name, never by
// a stored position.
Bank restored_bank(const Model& m, const session::Session& document) {
  // Starting from the neutral values gives a parameter the document doesn't mention its neutral
  // setting; only the modulator targets are zeroed instead.
  Bank bank = m.neutral_values;
  for (ParamId id : ParamId::all()) {
    const ParamDesc& desc = m.core->descriptor(id);
    // session_snapshot leaves trigger times out as well, so a number given for one is passed over
    // here.
    if (desc.kind == ParamKind::TriggerTime) continue;
    double& value = bank[index(id)];
    // A number outside the descriptor's range is pulled to the nearest bound: with a range of 0 to
    // 1, a stored 1.7 becomes 1.
    if (const auto given = document.parameters.find(std::string(id.key())); given != document.parameters.end())
      value = std::clamp(given->second, desc.minimum, desc.maximum);
    // Drops even a number just read from the document. Without this, a target whose name is absent
    // or unknown would keep a position that may have been counted in a different order of
    // destinations.
    if (is_modulator_target(id.key())) value = 0;
  }
  for (const auto& [key, destination] : document.modulation_targets) {
    if (!is_modulator_target(key)) continue;
    const auto id = ParamId::from_key(key);
    const auto position = destination_position(m.core->schema(), destination);
    // Both the modulator key and its destination must be known to this schema; otherwise the
    // target keeps the 0 set above.
    if (id && position) bank[index(*id)] = static_cast<double>(*position);
  }
  return bank;
}

Bank restored_global(const Model& m, const session::Session& document) {
  Bank bank{};
  // Unlike the look's bank, the global one starts from the descriptors' defaults, and a document
  // without global modulation gets just those.
  for (ParamId id : ParamId::all()) bank[index(id)] = m.core->descriptor(id).default_value;
  const auto& global = document.global_modulation;
  if (!global) return bank;
  for (ParamId id : ParamId::all()) {
    const ParamDesc& desc = m.core->descriptor(id);
    if (desc.group != "Modulation") continue;
    const std::string key(id.key());
    double& value = bank[index(id)];
    if (key.ends_with("Target")) {
      const auto given = global->targets.find(key);
      const std::string destination = given == global->targets.end() ? std::string() : given->second;
      // A global modulator cannot steer a modulation setting.
      if (const auto target = ParamId::from_key(destination); target && m.core->descriptor(*target).group == "Modulation")
        continue;
      // Reached only for a destination outside the modulation group. One inside it leaves the
      // target at its default from the first loop, while a name the schema doesn't list ends at
      // position 0.
      value = static_cast<double>(destination_position(m.core->schema(), destination).value_or(0));
    } else if (const auto given = global->parameters.find(key); given != global->parameters.end()) {
      value = std::clamp(given->second, desc.minimum, desc.maximum);
    }
  }
  return bank;
}

// Turns a host error into the shown problem and into commit's own false, so a failing step can
// leave in one statement.
bool failed(Model& m, const ov_host::HostError& error) {
  m.status.problem = error.message;
  return false;
}

bool commit(Model& m, const session::Session& document, const Bank& restored, std::optional<std::size_t> found_look,
            const Path& media_file, const Path& source_b, const Path& song) {
  // The work is cut loose from its file before anything else changes. If a later step fails, what
  // is left counts as unsaved and can't be taken for that file's contents; after a success the
  // callers set these fields again.
  m.state.session_path.reset();
  m.state.saved_session_data.reset();
  m.state.session_dirty = true;
  m.state.pending_changes |= changes::SESSION;
  // Clears older news, so that the tests of status.problem further down see only what this restore
  // raised.
  m.status = {};

  m.performance_armed = false;
  end_pass(m);
  // end_pass returns nothing, so a failure in it can be seen only through the status.
  if (m.status.problem) return false;
  if (m.transport)
    if (auto paused = m.host->pause(); !paused) return failed(m, paused.error());
  if (!media_file) {
    if (auto cleared = m.host->clear_media(); !cleared) return failed(m, cleared.error());
    m.media = {};
    m.media_path.reset();
    m.transport.reset();
    m.idle_card_shown = true;
  } else {
    if (auto opened = m.open_media(media_file->string()); !opened) {
      // Keeps a problem that open_media has already put up, and uses the returned error only when
      // there is none.
      if (!m.status.problem) m.status.problem = opened.error().message;
      return false;
    }
    // A restored session starts paused, so the host is stopped and the model's flag is set to
    // agree with it.
    if (m.transport) {
      if (auto paused = m.host->pause(); !paused) return failed(m, paused.error());
      m.transport->playing = false;
    }
  }

  // Cleared even when the document names another Source B: if that load fails, the model no longer
  // names the old one.
  if (auto cleared = m.host->clear_source_b(); !cleared) return failed(m, cleared.error());
  m.state.source_b_path.reset();
  if (source_b) {
    if (auto loaded = m.host->load_source_b(*source_b); !loaded) return failed(m, loaded.error());
    m.state.source_b_path = *source_b;
  }
  if (auto stopped = m.host->set_audio_file_playing(false); !stopped) return failed(m, stopped.error());
  m.state.song.reset();
  if (song) {
    if (auto loaded = m.host->load_audio_file(*song); !loaded) return failed(m, loaded.error());
    m.state.song = *song;
    if (auto stopped = m.host->set_audio_file_playing(false); !stopped) return failed(m, stopped.error());
  }
  // A session never reopens a live input.
  const std::string& source = document.audio_source;
  // Any text other than "file", "off" and "input" selects the movie's sound. For "input" the host
  // is told Off here, and the session's own text is changed to "off" below to match.
  const auto audio = source == "file"                        ? ov_host::AudioSource::File
                     : source == "off" || source == "input" ? ov_host::AudioSource::Off
                                                             : ov_host::AudioSource::Movie;
  if (auto told = m.host->set_audio_source(audio); !told) return failed(m, told.error());
  if (auto placed = m.host->set_song_placement(
          {document.song_in, document.song_out, document.song_offset, document.song_in_render});
      !placed)
    return failed(m, placed.error());
  if (m.status.problem) return false;

  // The document becomes the session only after the host has taken the assets, the audio source
  // and the song placement.
  m.state.session = document;
  ++m.session_generation;
  if (m.state.session.audio_source == "input") m.state.session.audio_source = "off";
  // An unknown look id falls back to Clean Slate, or to the first look if that isn't listed. Only
  // the index falls back; the values still come from the document.
  m.look_index = found_look ? *found_look : looks::index_named(m.looks, "Clean Slate").value_or(0);
  m.look_file.reset();
  m.state.global_values = restored_global(m, document);
  m.state.kept_global_modulators.clear();
  m.restore_perform_controller();
  if (auto pushed = m.try_push_global(); !pushed) return failed(m, pushed.error());

  m.base_values = restored;
  // Macros the document doesn't name stay at 0, and the others are held between -1 and 1, so 1.4
  // becomes 1. An index past the array is skipped, as writing it would go out of bounds.
  m.macros.fill(0);
  for (const auto& macro : m.core->schema().macros) {
    if (macro.index >= kMacroCount) continue;
    if (const auto given = document.macros.find(macro.key); given != document.macros.end())
      m.macros[macro.index] = std::clamp(given->second, -1.0, 1.0);
  }
  auto& selected = m.state.session.selected_cue_id;
  // A selection that finds no cue is dropped rather than left pointing at nothing.
  if (selected && !m.find_cue(*selected)) selected.reset();

  m.performance = std::make_shared<const ov_host::render::Performance>(
      session::restored_performance(document.lanes, document.hits, *m.core));
  ++m.pass_serial;
  m.performance_armed = false;
  // base_values and macros must both be in place by now, because the applied values are worked out
  // from the two together.
  if (auto applied = m.try_apply_macros(); !applied) return failed(m, applied.error());
  // Older undo steps belong to the work just replaced and would bring its values into this
  // session.
  m.undo = {};

  const double playhead = document.playhead;
  if (!m.transport) {
    // Without a transport, the playhead belongs to the song. It is sought at once and also left as
    // a pending seek that names the song, the form seek_song uses for a song that isn't ready.
    if (m.state.session.audio_source == "file") {
      if (auto sought = m.host->seek_audio_file(playhead); !sought) return failed(m, sought.error());
      if (m.state.song) m.perform.pending_song_seek = perform_controller::PendingSongSeek{*m.state.song, playhead};
    }
  } else if (auto sought = m.try_seek(playhead); !sought) {
    return failed(m, sought.error());
  }
  m.state.pending_changes |= changes::SESSION | changes::PERFORMANCE | changes::INTERFACE;
  return true;
}

}  // namespace

// Up to the call of commit, a refusal changes nothing but the problem text. The path is what the
// document's assets are resolved against; new_session passes none.
bool restore_session(Model& m, const session::Session& document, const Path& path) {
  if (auto valid = document.validate(m.catalog); !valid) {
    m.status.problem = valid.error().message();
    return false;
  }
  const auto found_look = looks::index_of_id(m.looks, document.look_id);
  const Bank restored = restored_bank(m, document);

  struct Reference {
    const char* label;
    Path path;
  };
  // An asset the document lacks gives no path. Both checks below then skip it, and commit leaves
  // that slot empty.
  const auto resolve = [&](const std::optional<session::Asset>& asset) -> Path {
    if (!asset) return std::nullopt;
    return asset->resolved(path);
  };
  // The order is fixed: the third entry is recognised by its address as the audio file, and commit
  // receives the three by index.
  const std::array<Reference, 3> references = {Reference{"media", resolve(document.media)},
                                               Reference{"Source B", resolve(document.source_b)},
                                               Reference{"audio", resolve(document.audio)}};
  std::string missing;
  for (const Reference& reference : references) {
    std::error_code ec;
    if (!reference.path) continue;
    (void)std::filesystem::status(*reference.path, ec);
    // Gathers all the absent files instead of stopping at the first, so media and audio together
    // read "Missing media, audio."
    if (ec) missing += (missing.empty() ? "" : ", ") + std::string(reference.label);
  }
  if (!missing.empty()) {
    m.status.problem = "Missing " + missing + ". Use Open Session to locate the files. The current work was kept.";
    return false;
  }
  for (const Reference& reference : references) {
    if (!reference.path) continue;
    const bool audio = &reference == &references[2];
    if (auto usable = m.host->validate_session_asset(*reference.path, audio); !usable) {
      // The host's sentence may end in its own full stop.
      std::string reason = usable.error().message;
      if (reason.ends_with('.')) reason.pop_back();
      m.status.problem = "Couldn't read a session asset: " + reason + ". The current work was kept.";
      return false;
    }
  }

  cancel_recovery_writes(m);
  // Autosave stays suspended while the session is half replaced. commit reports failure by its
  // return value, so the flag is lifted on either outcome.
  m.state.autosave_suspended = true;
  const bool done =
      commit(m, document, restored, found_look, references[0].path, references[1].path, references[2].path);
  m.state.autosave_suspended = false;
  return done;
}

}  // namespace ov_model::model
