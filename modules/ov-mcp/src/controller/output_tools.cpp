// The output, sound and recording tools.
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "ov_mcp/controller/readers.h"
#include "ov_mcp/controller/reports.h"
#include "ov_model/model/model.h"
#include "ov_model/model/output_status.h"
#include "tools.h"

namespace ov_mcp::controller::tools {

using ov_canonical_json::Array;
using ov_canonical_json::Object;
namespace services = ov_model::intent::services;
namespace perform = ov_model::perform_controller::intent;

namespace {

// A greater height is lowered to this rather than refused.
constexpr double kMaxOutputHeight = 4096;

// Matches whole words in any ASCII case; other text gives no value, and apply_fit then keeps the
// fit as it was.
std::optional<ov_host::OutputFit> parse_fit(const std::string& text) {
  const std::string lowered = lower_ascii(text);
  if (lowered == "fit") return ov_host::OutputFit::Fit;
  if (lowered == "fill") return ov_host::OutputFit::Fill;
  if (lowered == "stretch") return ov_host::OutputFit::Stretch;
  return std::nullopt;
}

void apply_fit(const Json& arguments, const char* name, ov_host::OutputFit& fit) {
  if (const auto text = string(arguments, name))
    if (const auto parsed = parse_fit(*text)) fit = *parsed;
}

}  // namespace

// Runs as a series of dispatches: height, frame sharing, display, NDI, camera. The first refusal
// ends the call and leaves the earlier steps in force. The last three are sent on every call, even
// without arguments for them, and then carry the settings taken from the current state.
Answer set_outputs(Executor& executor, const Json& arguments) {
  const auto& model = executor.model();
  if (const auto height = number(arguments, "output_height")) {
    // Clamped before the cast, because converting a negative or oversized double to this type is
    // undefined. 5000 becomes 4096, -10 becomes 0, and 1080.9 loses its fraction.
    const auto clamped = static_cast<std::uint32_t>(std::clamp(*height, 0.0, kMaxOutputHeight));
    if (auto refusal = executor.dispatch(service(services::SetOutputHeight{clamped}))) return ov_core::err(*refusal);
  }
  if (const auto on = flag(arguments, "syphon"))
    if (auto refusal = executor.dispatch(service(services::SetOutputEnabled{*on, ov_host::OutputKind::FrameShare})))
      return ov_core::err(*refusal);
  // Read after the first two changes so that it includes them. The three configurations below all
  // start from this one reading.
  const auto state = model.host->output_state();
  if (!state) return ov_core::err(error_text(state.error()));

  // Starts from the present settings, so that an argument left out keeps its value. Screen, fit
  // and the on or off state then go out together in one intent.
  auto display = ov_model::output_config(*state, ov_host::OutputKind::Display, state->display.enabled);
  if (const auto screen = string(arguments, "display_screen")) {
    if (equal_ignoring_ascii_case(*screen, "auto")) {
      display.screen_id = "0";  // the first screen that isn't the deck's
    } else {
      const auto screens = model.host->screens();
      if (!screens) return ov_core::err(error_text(screens.error()));
      const std::string wanted = lower(*screen);
      // An exact id wins over a name. Only if no id matches is the text searched for inside the
      // names, ignoring case, and the first hit is taken: "hall" finds "Main Hall". With no hit
      // the answer lists the names to choose from.
      auto found = std::find_if(screens->begin(), screens->end(), [&](const auto& s) { return s.id == *screen; });
      if (found == screens->end())
        found = std::find_if(screens->begin(), screens->end(),
                             [&](const auto& s) { return lower(s.name).find(wanted) != std::string::npos; });
      if (found == screens->end()) {
        std::string names;
        for (const auto& s : *screens) names += (names.empty() ? "" : ", ") + s.name;
        return ov_core::err("No screen matches \"" + *screen + "\". Screens: " + names);
      }
      display.screen_id = found->id;
    }
  }
  apply_fit(arguments, "display_fit", display.fit);
  if (const auto on = flag(arguments, "display")) display.enabled = *on;
  if (auto refusal = executor.dispatch(service(services::ConfigureOutput{display}))) return ov_core::err(*refusal);

  auto ndi = ov_model::output_config(*state, ov_host::OutputKind::Ndi, state->ndi.enabled);
  // A name that is blank after trimming is ignored, so the current one stays.
  if (const auto name = string(arguments, "ndi_name"); name && !trim(*name).empty()) ndi.ndi_name = *name;
  if (const auto on = flag(arguments, "ndi")) ndi.enabled = *on;
  if (auto refusal = executor.dispatch(service(services::ConfigureOutput{ndi}))) return ov_core::err(*refusal);

  auto camera = ov_model::output_config(*state, ov_host::OutputKind::VirtualCamera, state->camera.enabled);
  apply_fit(arguments, "camera_fit", camera.fit);
  if (const auto on = flag(arguments, "camera")) camera.enabled = *on;
  if (auto refusal = executor.dispatch(service(services::ConfigureOutput{camera}))) return ov_core::err(*refusal);

  // Read again from the model, so the answer reflects the outputs after the changes and not the
  // configurations that were sent.
  auto outputs = outputs_status(executor.model());
  if (!outputs) return ov_core::err(outputs.error());
  return Outcome::json(Object{{"outputs", std::move(*outputs)}});
}

Answer set_audio_source(Executor& executor, const Json& arguments) {
  // Fetched before the source is looked at, since both a wrong device and a wrong source are
  // answered with the input names. A failure here therefore ends the call for every source, even
  // "off".
  const auto devices = executor.model().host->audio_devices();
  if (!devices) return ov_core::err(error_text(devices.error()));
  const std::string source = lowercase(arguments, "source");
  ov_host::AudioSource chosen = ov_host::AudioSource::Movie;
  std::optional<std::string> uid;  // none: the system input
  if (source == "movie" || source == "soundtrack") {
    chosen = ov_host::AudioSource::Movie;
  } else if (source == "input") {
    if (const auto device = string(arguments, "device")) {
      const std::string wanted = lower(*device);
      // Part of a name is enough, in any case, and the first device that contains it is used.
      const auto found = std::find_if(devices->begin(), devices->end(),
                                      [&](const auto& d) { return lower(d.name).find(wanted) != std::string::npos; });
      if (found == devices->end()) {
        std::string names;
        for (const auto& d : *devices) names += (names.empty() ? "" : ", ") + d.name;
        return ov_core::err("No audio input like that. Inputs: " + names + ".");
      }
      uid = found->uid;
    }
    chosen = ov_host::AudioSource::Input;
  } else if (source == "off") {
    chosen = ov_host::AudioSource::Off;
  } else if (source == "file") {
    const auto path = file_path(arguments);
    struct stat info {};
    // The path is tested before stat uses it. Existence is all that is checked; whether the file
    // holds sound is left to the song's loading.
    if (!path || ::stat(path->c_str(), &info) != 0)
      return ov_core::err(std::string("Pass path: the absolute path of an audio file."));
    // Loading the song is the only intent sent for a file. chosen is still Movie at this point,
    // and the test on the source's name further down keeps it from being sent.
    if (auto refusal = executor.dispatch(performance(perform::LoadSong{*path}))) return ov_core::err(*refusal);
  } else {
    Array inputs;
    for (const auto& d : *devices) inputs.emplace_back(d.name);
    // An unknown source gets an ordinary JSON answer with an "error" member, not a failed call, so
    // that the list of inputs can go along with it.
    return Outcome::json(Object{{"error", "source is movie, input or off"}, {"inputs", std::move(inputs)}});
  }
  if (chosen == ov_host::AudioSource::Input) {
    // The device goes with the source in one change, so that an input that
    // cannot be opened changes neither. (The performance's own source change
    // would put the system input back.)
    if (auto refusal = executor.dispatch(ov_model::intent::Audio{ov_model::intent::audio::SetAudioSource{chosen, uid}}))
      return ov_core::err(*refusal);
  } else if (source != "file") {
    // Only Movie and Off get here, and neither carries a device.
    if (auto refusal = executor.dispatch(performance(perform::SetAudioSource{chosen}))) return ov_core::err(*refusal);
  }
  auto audio = audio_status(executor);
  if (!audio) return ov_core::err(audio.error());
  return Outcome::json(Object{{"audio", std::move(*audio)}});
}

// Changes only the parts of the placement that are given; the rest are filled in from the current
// one. With a song placed from 5 to 60 at offset 2, passing only out_seconds 30 sends 5, 30 and 2.
Answer place_song(Executor& executor, const Json& arguments) {
  const auto audio = executor.model().host->audio_state();
  if (!audio) return ov_core::err(error_text(audio.error()));
  // Both conditions are needed: a song's path alone isn't enough while another source is selected.
  if (audio->source != ov_host::AudioSource::File || !audio->song.path)
    return ov_core::err(std::string("Load a song first: set_audio_source with source file and a path."));
  const auto& placement = audio->song.placement;
  const double in = number(arguments, "in_seconds").value_or(placement.start);
  const double out = number(arguments, "out_seconds").value_or(placement.end);
  const double offset = number(arguments, "starts_at").value_or(placement.offset);
  const bool in_render = flag(arguments, "in_render").value_or(placement.in_render);
  if (auto refusal = executor.dispatch(performance(perform::PlaceSong{in, out, offset, in_render})))
    return ov_core::err(*refusal);
  // Read back from the host, so the answer tells where the song ended up and not merely what was
  // asked for.
  const auto after = executor.model().host->audio_state();
  if (!after) return ov_core::err(error_text(after.error()));
  return Outcome::json(Object{{"song", song_status(*after)}});
}

constexpr std::string_view kRecordingNeedsLive =
    "Recording needs a live input: start one with start_live_source first. A movie or still is written with export.";

// Checks the action against the recording state read at the start, so stopping when idle and
// starting twice are both refused without a dispatch. After a dispatch the state is read again, as
// acceptance alone doesn't show that a recording began or that its file is in place.
Answer record(Executor& executor, const Json& arguments) {
  const auto state = executor.model().host->recording_state();
  if (!state) return ov_core::err(error_text(state.error()));
  const std::string action = lowercase(arguments, "action");
  if (action == "stop") {
    if (!state->recording) return ov_core::err(std::string("Not recording."));
    // A copy is needed: a reference would show the value after the stop and compare equal to
    // itself. A path that is present and differs from this one means the file was finished within
    // the call.
    const auto before = executor.model().sources.saved_recording;
    if (auto refusal = executor.dispatch(service(services::SetRecording{false}))) return ov_core::err(*refusal);
    const auto& saved = executor.model().sources.saved_recording;
    if (saved && saved != before) return Outcome::text("Stopped. Saved " + *saved + ".");
    // Frames still on their way are written before the file is moved into
    // place, which can take a while after the stop.
    return Outcome::text(
        "Stopping. The recording is being finished in Videos/Orvelune: get_status lists it as last_recording once "
        "it is saved.");
  }
  if (action != "start") return ov_core::err(std::string("action is start or stop."));
  if (state->recording) return ov_core::err(std::string("Already recording."));
  // The model starts a recording of a live input only and says nothing else.
  if (!executor.model().sources.live.live) return ov_core::err(std::string(kRecordingNeedsLive));
  if (auto refusal = executor.dispatch(service(services::SetRecording{true}))) return ov_core::err(*refusal);
  const auto after = executor.model().host->recording_state();
  if (!after) return ov_core::err(error_text(after.error()));
  // The host's own state decides. If it isn't recording after an accepted start, the model's
  // problem text is returned, or a general one when there is none.
  if (after->recording) {
    // The song's restart and its laying on happen only with a song in the
    // render; without one the answer says only what did happen.
    const auto audio = executor.model().host->audio_state();
    // A failed audio read counts as no song, so it only shortens the answer and doesn't turn a
    // started recording into an error. The result is tested first because the other conditions
    // dereference it.
    const bool song = audio && audio->source == ov_host::AudioSource::File && audio->song.path &&
                      audio->song.placement.in_render;
    if (!song) return Outcome::text("Recording.");
    return Outcome::text(
        "Recording. With a song in the render, it started from the top and the song is laid on when you stop.");
  }
  return ov_core::err(executor.model().status.problem.value_or("Couldn't start recording."));
}

}  // namespace ov_mcp::controller::tools
