// The reports of the sound, the placed song, the video outputs and the
// render queue.
#include <charconv>

#include "ov_mcp/controller/executor.h"
#include "ov_mcp/controller/readers.h"
#include "ov_mcp/controller/reports.h"
#include "ov_mcp/midi.h"
#include "ov_model/model/model.h"
#include "ov_model/model/output_status.h"

namespace ov_mcp::controller {

using ov_canonical_json::Array;
using ov_canonical_json::Object;

namespace {

// The tempo, the running flag, the selection and the source list all come from one snapshot, not
// from separate calls to the control.
Value midi_clock(const midi::Control* control) {
  // Without the MIDI service there is no clock to report; the rest of the
  // report stands.
  if (control == nullptr) return nullptr;
  const midi::Snapshot snapshot = control->snapshot();
  Array sources;
  for (const auto& source : snapshot.sources)
    sources.push_back(Object{{"id", static_cast<std::int64_t>(source.id)}, {"name", source.name}});
  return Object{{"bpm", tidy(snapshot.tempo)},
                {"running", snapshot.receiving},
                {"selected_source_id", static_cast<std::int64_t>(snapshot.selected)},
                {"sources", std::move(sources)}};
}

// Fit leaves the switch and shares the final return with a value outside the enum, so a string
// comes back in every case.
const char* fit_name(ov_host::OutputFit fit) {
  switch (fit) {
    case ov_host::OutputFit::Fill: return "fill";
    case ov_host::OutputFit::Stretch: return "stretch";
    case ov_host::OutputFit::Fit: break;
  }
  return "fit";
}

// A decimal identifier as an integer, anything else as its text.
Value screen_id(const std::string& id) {
  // The sign is stripped from this view only for the digit test; the conversion below starts again
  // from the whole id.
  std::string_view digits = id;
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  // A lone "+" or "-" leaves nothing after the sign and stays text, as do "main" and "+-5", where
  // a second sign is not a digit.
  const bool decimal = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (decimal) {
    std::int64_t number = 0;
    std::string_view text = id;
    // std::from_chars takes a leading minus but not a leading plus, so only the plus is removed:
    // "-5" gives -5, and "+12" gives 12.
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Digits alone do not prove the number fits. "99999999999999999999" passes the digit test, but
    // from_chars reports it out of range for 64 bits, and the id is returned as text. "007"
    // converts to 7, so leading zeros are lost.
    if (error == std::errc() && end == text.data() + text.size()) return number;
  }
  return id;
}

// Built like fit_name: Failed and any value outside the enum both end at the last return.
const char* job_state(ov_model::render_queue::JobState state) {
  using ov_model::render_queue::JobState;
  switch (state) {
    case JobState::Waiting: return "waiting";
    case JobState::Rendering: return "rendering";
    case JobState::Completed: return "completed";
    case JobState::Cancelled: return "cancelled";
    case JobState::Failed: break;
  }
  return "failed";
}

}  // namespace

// The members every source has are built first, then the switch adds those that belong to the
// current source. A failed host query ends the report with its error; status passes that error on,
// so it costs the whole status report too.
Report audio_status(Executor& executor) {
  const ov_model::model::Model& model = executor.model();
  const auto audio = model.host->audio_state();
  if (!audio) return ov_core::err(error_text(audio.error()));
  // Both lists are read by position, so the order of the host's values is part of the contract.
  // The fifth analysis value is reported only as a boolean, true when it is above zero.
  const auto& a = audio->analysis;
  const auto& l = audio->levels;
  Object report{
      {"source", std::string(ov_host::audio_source_text(audio->source))},
      {"midi_clock", midi_clock(executor.midi())},
      {"analysis", Object{{"left_peak", tidy(a[0])},
                          {"right_peak", tidy(a[1])},
                          {"estimated_bpm", tidy(a[2])},
                          {"tempo_confidence", tidy(a[3])},
                          {"receiving_frames", a[4] > 0}}},
      {"now", Object{{"level", tidy(l[0])},
                     {"bass", tidy(l[1])},
                     {"mid", tidy(l[2])},
                     {"high", tidy(l[3])},
                     {"beat", tidy(l[4])}}},
  };
  // Off adds no member, so a reader has to expect "soundtrack", "song", "file_ready" and "input"
  // to be absent.
  switch (audio->source) {
    case ov_host::AudioSource::Movie:
      // Ready is tested first and wins if both flags are set; "none" means neither is.
      report.emplace("soundtrack", audio->movie_ready ? "ready" : audio->movie_analyzing ? "analyzing" : "none");
      break;
    case ov_host::AudioSource::File:
      report.emplace("song", song_status(*audio));
      report.emplace("file_ready", audio->song.ready);
      break;
    case ov_host::AudioSource::Input: {
      // The device list is fetched for this source alone, so a failure to list devices cannot
      // spoil the report of a movie, a file or silence.
      const auto devices = model.host->audio_devices();
      if (!devices) return ov_core::err(error_text(devices.error()));
      // This name stands when no device is chosen, and also when the chosen uid matches none of
      // the listed devices, for instance after it was unplugged.
      std::string name = "System Input";
      if (audio->device_uid)
        for (const auto& device : *devices)
          if (device.uid == *audio->device_uid) {
            name = device.name;
            break;
          }
      report.emplace("input", name);
      break;
    }
    case ov_host::AudioSource::Off: break;
  }
  return Value(std::move(report));
}

// Also the "song" member of audio_status. An end of zero or less stands for the end of the file:
// with start 5, end 0 and duration 180 the report says in_seconds 5 and out_seconds 180. Without a
// path, "file" is null rather than left out.
Value song_status(const ov_host::AudioState& audio) {
  const ov_host::SongState& song = audio.song;
  const auto& placement = song.placement;
  return Object{
      {"file", song.path ? Value(song.path->string()) : Value(nullptr)},
      {"in_seconds", tidy(placement.start)},
      {"out_seconds", tidy(placement.end > 0 ? placement.end : song.duration)},
      {"starts_at", tidy(placement.offset)},
      {"in_render", placement.in_render},
      {"duration", tidy(song.duration)},
  };
}

// Three host queries have to succeed before anything is built; the first to fail supplies the
// error, and no partial report is returned.
Report outputs_status(const ov_model::model::Model& model) {
  const auto state = model.host->output_state();
  if (!state) return ov_core::err(error_text(state.error()));
  const auto capabilities = model.host->output_capabilities();
  if (!capabilities) return ov_core::err(error_text(capabilities.error()));
  const auto screens = model.host->screens();
  if (!screens) return ov_core::err(error_text(screens.error()));

  // One available NDI entry is enough. The flag feeds both the status text and the "available"
  // member, so the two agree.
  bool ndi_available = false;
  for (const auto& capability : *capabilities)
    ndi_available |= capability.kind == ov_host::OutputKind::Ndi && capability.available;
  Array screen_list;
  for (const auto& screen : *screens)
    screen_list.push_back(Object{{"id", screen_id(screen.id)}, {"name", screen.name}, {"this_one", screen.is_main}});

  // display_status reads the host's own screens, not screen_list, so moving the JSON list within
  // this same expression takes nothing from it.
  return Value(Object{
      {"output_height", static_cast<std::uint64_t>(state->height)},
      {"syphon", Object{{"on", state->frame_share.enabled}, {"receiving", state->frame_share.has_clients}}},
      {"display", Object{{"on", state->display.enabled},
                         {"status", ov_model::display_status(state->display, *screens)},
                         {"fit", fit_name(state->display.fit)},
                         {"screens", std::move(screen_list)}}},
      {"ndi", Object{{"on", state->ndi.enabled},
                     {"status", ov_model::ndi_status(state->ndi, ndi_available)},
                     {"name", state->ndi.name},
                     {"available", ndi_available},
                     {"receivers", state->ndi.connections}}},
      {"camera", Object{{"on", state->camera.enabled},
                        {"status", ov_model::camera_status(state->camera, model.services.camera_install)},
                        {"fit", fit_name(state->camera.fit)}}},
  });
}

// Reads the model alone and asks the host nothing, so unlike the reports above it has no error to
// return. A job without a message and a queue without a waiting reason give empty strings, which
// keeps the members present in every answer.
Value queue_status(const ov_model::model::Model& model) {
  const auto& queue = model.services.render_queue;
  Array jobs;
  for (const auto& job : queue.jobs)
    jobs.push_back(Object{{"id", job.id.text()},
                          {"source", job.source.string()},
                          {"destination", job.destination.string()},
                          {"look", job.look},
                          {"state", job_state(job.state)},
                          {"progress", Value(job.progress)},
                          {"error", job.message.value_or("")}});
  return Object{{"paused", queue.paused}, {"waiting_reason", queue.waiting.value_or("")}, {"jobs", std::move(jobs)}};
}

}  // namespace ov_mcp::controller
