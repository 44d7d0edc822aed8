// The status report of get_status, and the settings changed from a look.
#include <cmath>

#include "ov_mcp/controller/executor.h"
#include "ov_mcp/controller/readers.h"
#include "ov_mcp/controller/reports.h"
#include "ov_model/model/model.h"

namespace ov_mcp::controller {

using ov_canonical_json::Array;
using ov_canonical_json::Object;

// Keys come back in ParamId order. The reference must be indexed like the model's own values,
// since the same index reads both.
std::vector<std::string> changed(const ov_model::model::Model& model, const ov_model::Bank& reference) {
  std::vector<std::string> keys;
  for (ParamId id : ParamId::all()) {
    // Firing a trigger changes its value, which must not make the look count as changed.
    if (model.core->descriptor(id).kind == ov_host::core::ParamKind::TriggerTime) continue;
    const std::size_t i = ov_model::index(id);
    if (std::abs(model.values[i] - reference[i]) > kChangedThreshold) keys.emplace_back(id.key());
  }
  return keys;
}

namespace {

// None and any value outside the enum share the last return.
const char* media_kind(ov_host::MediaKind kind) {
  switch (kind) {
    case ov_host::MediaKind::Still: return "image";
    case ov_host::MediaKind::Movie: return "video";
    case ov_host::MediaKind::None: break;
  }
  return "none";
}

Array string_array(const std::vector<std::string>& texts) { return Array(texts.begin(), texts.end()); }

}  // namespace

// Builds the whole report or none of it: the first part that fails returns its error. Members that
// apply only in some states are added after the fixed ones and are otherwise absent.
Report status(Executor& executor) {
  const ov_model::model::Model& model = executor.model();
  const auto live = model.host->live_state();
  if (!live) return ov_core::err(error_text(live.error()));

  // look_index must be a valid position in looks, as it is used without a check.
  const auto& listed = model.looks[model.look_index];
  const ov_model::looks::Look* look = &listed;
  // Takes the first look with the same id, which need not be the one at look_index if an id occurs
  // twice. The listed look itself matches at the latest, so the pointer is never null.
  for (const auto& candidate : model.looks)
    if (candidate.id == listed.id) {
      look = &candidate;
      break;
    }
  // A look file applied over it is the look on screen, named after its file.
  if (model.look_file) look = model.look_file.get();

  // A running live source decides the kind, even when the model still holds a still or a movie.
  Object source{{"kind", live->live ? "live" : media_kind(model.media.kind)}};
  if (model.media_path) source.emplace("file", *model.media_path);
  if (live->source_a) source.emplace("live", live->source_a->name);
  if (model.media.width != 0 && model.media.height != 0)
    source.emplace("size", Array{model.media.width, model.media.height});

  // A file path takes precedence over a live source; with neither, the member stays in the report
  // as null.
  Value source_b = nullptr;
  if (model.state.source_b_path) {
    source_b = filename(*model.state.source_b_path);
  } else if (live->source_b) {
    source_b = live->source_b->name;
  }

  Array macros;
  for (const auto& macro : model.core->schema().shape_macros()) {
    Object entry;
    entry.emplace("key", macro.key);
    entry.emplace("label", macro.label);
    entry.emplace("amount", tidy(model.macros.at(static_cast<std::size_t>(macro.index))));
    entry.emplace("hint", macro.hint);
    macros.emplace_back(std::move(entry));
  }

  // These parts are fetched and checked before the report is built, because their values are moved
  // into it below.
  auto listing = modulators(model);
  if (!listing) return ov_core::err(listing.error());
  auto audio = audio_status(executor);
  if (!audio) return ov_core::err(audio.error());
  auto outputs = outputs_status(model);
  if (!outputs) return ov_core::err(outputs.error());
  const auto recording = model.host->recording_state();
  if (!recording) return ov_core::err(error_text(recording.error()));

  // "simple" stands when the layout has no such key, and also when its value is not text.
  std::string ui_mode = "simple";
  if (const auto mode = model.state.layout.find(ov_prefs::Key::uiMode); mode != model.state.layout.end())
    if (const auto* text = mode->second.get_if<std::string>()) ui_mode = *text;

  // Each comparison adds 0 or 1, so finished jobs drop out: one waiting, one rendering, one
  // completed and one failed job give 2.
  std::int64_t queued = 0;
  for (const auto& job : model.services.render_queue.jobs)
    queued += job.state == ov_model::render_queue::JobState::Waiting ||
              job.state == ov_model::render_queue::JobState::Rendering;

  // look is the one settled above, so with a look file applied both the name and the changed keys
  // refer to that file, not to the list entry.
  Object report{
      {"look", look->name},
      {"look_modified", model.is_look_dirty()},
      {"changed_from_look", string_array(changed(model, look->values))},
      {"source", std::move(source)},
      {"source_b", std::move(source_b)},
      {"macros", std::move(macros)},
      {"modulators", std::move(*listing)},
      {"audio", std::move(*audio)},
      {"outputs", std::move(*outputs)},
      {"can_undo", !model.undo.undo_steps.empty()},
      {"can_redo", !model.undo.redo_steps.empty()},
      {"ui_mode", ui_mode},
      {"live_render_dropped_frames", recording->dropped_frames},
      {"queued_renders", queued},
  };
  // Absent without a transport, so a reader can tell "nothing to play" from a playback that is
  // paused at zero.
  if (model.transport)
    report.emplace("playback", Object{{"playing", model.transport->playing},
                                      {"seconds", tidy(model.transport->time)},
                                      {"duration", tidy(model.transport->duration)},
                                      {"fps", tidy(model.transport->frame_rate)}});
  // Present only while an export runs; a progress of 0 therefore means just started, not idle.
  if (model.services.export_running) report.emplace("export_progress", tidy(model.services.export_progress));
  // A stopped recording is written out after the stop: the file exists once
  // it is listed as saved.
  if (recording->recording || recording->finishing)
    report.emplace("recording", recording->recording ? "recording" : "finishing");
  if (const auto& saved = model.sources.saved_recording) report.emplace("last_recording", *saved);
  if (model.status.status) report.emplace("last_message", *model.status.status);
  // Cleared as the next export starts.
  if (const auto& failure = model.services.export_presentation.failure) report.emplace("export_failed", *failure);
  // Until a copy is written again: the work has no copy to recover.
  if (const auto& problem = model.state.autosave_problem) report.emplace("autosave_failed", *problem);
  if (model.services.export_presentation.drawn_smaller) report.emplace("export_detail", std::string(ov_model::model::kDrawnSmallerText));
  return Value(std::move(report));
}

}  // namespace ov_mcp::controller
