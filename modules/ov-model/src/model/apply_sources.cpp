// The sources group: live-source discovery, the outputs restored from the
// preferences, the analysed audio source, live orientation, the display
// identification, the virtual camera and starting a live recording.
#include <algorithm>

#include "ov_model/model/model.h"
#include "overloaded.h"

namespace ov_model::model {
namespace {

namespace sources_intent = intent::sources;
using prefs::Key;

// Connects the model to the host's inputs and outputs: live and screen sources, the analysed
// sound, the camera installer, recording and the four outputs restored from preferences. The usual
// pattern is to ask the host first, then update the model, then store the preference, so a refusal
// leaves the later steps undone. Arms report through a bool whether views need refreshing, which
// is separate from success, because some failures still count as done after setting a problem.
constexpr std::int64_t kMaxOutputHeight = 4096;
// Used only when no height is stored. A stored 0 is kept as 0.
constexpr std::int64_t kDefaultOutputHeight = 1080;

// A failed read, a missing key and a value of another type all come back empty, so a caller's
// fallback covers the three alike.
template <class T>
std::optional<T> stored(prefs::Prefs& store, Key key) {
  auto value = store.get(key);
  if (!value || !*value) return std::nullopt;
  if (const T* typed = (*value)->get_if<T>()) return *typed;
  return std::nullopt;
}

ov_host::OutputFit fit_of(std::optional<std::int64_t> stored_fit) {
  // 1 is Fill and 2 is Stretch. Anything else, such as 0, 7 or no stored value, falls back to Fit.
  if (stored_fit == 1) return ov_host::OutputFit::Fill;
  if (stored_fit == 2) return ov_host::OutputFit::Stretch;
  return ov_host::OutputFit::Fit;
}

}  // namespace

void Model::apply_sources(SourceIntent& intent) {
  const bool done = std::visit(
      Overloaded{
          [&](sources_intent::DiscoverLiveSources&) {
            // A failed discovery is reported but does not stop the screen sources, which are
            // fetched only if capture access is already granted.
            if (auto started = host->start_live_discovery(); !started) set_problem(started.error().message);
            if (host->screen_capture_access()) fetch_screen_sources();
            return true;
          },
          [&](sources_intent::FetchScreenSources&) {
            fetch_screen_sources();
            return true;
          },
          [&](sources_intent::RestoreOutputs&) {
            restore_outputs();
            return true;
          },
          [&](sources_intent::SetAudioSource& i) {
            // A refusal has already set its problem text, so nothing is remembered or saved.
            // Choosing the song also skips both steps here.
            if (!select_audio_source(i.source, i.device_uid)) return false;
            if (i.source != ov_host::AudioSource::File) {
              remember_audio_source(i.source, i.device_uid);
              schedule_session_autosave();
            }
            return true;
          },
          [&](sources_intent::SetLiveOrientation& i) {
            // The host goes first. If it refuses, the flags and the stored orientation keep their
            // old values.
            if (auto oriented = host->set_live_orientation(i.flip, i.mirror); !oriented) {
              set_problem(oriented.error().message);
              return false;
            }
            sources.live.flip = i.flip;
            sources.live.mirror = i.mirror;
            if (sources.live.source_a) {
              // The whole map is read, one entry changed and the map written back, so orientations
              // stored for other sources survive.
              auto orientations = stored<prefs::IntegerMap>(*prefs, Key::liveOrientation).value_or(prefs::IntegerMap{});
              // Flip counts 1 and mirror 2, so both together store 3 and neither stores 0.
              orientations[sources.live.source_a->id] = (i.flip ? 1 : 0) + (i.mirror ? 2 : 0);
              persist_pref(Key::liveOrientation, prefs::PrefValue::of_integer_map(std::move(orientations)));
            }
            return true;
          },
          [&](sources_intent::IdentifyDisplay&) {
            if (auto shown = host->identify_display(); !shown) set_problem(shown.error().message);
            return true;
          },
          [&](sources_intent::InstallCamera&) {
            // A host without an installer returns null, and the request then does nothing.
            if (ov_host::CameraInstaller* installer = host->camera_installer())
              if (auto asked = installer->install(); !asked) set_problem(asked.error().message);
            return true;
          },
          [&](sources_intent::RemoveCamera&) {
            if (ov_host::CameraInstaller* installer = host->camera_installer())
              if (auto asked = installer->remove(); !asked) set_problem(asked.error().message);
            return true;
          },
          [&](sources_intent::StartRecording& i) {
            // Recording needs a live source. Without one the arm ends before the audition is
            // touched and no change is raised.
            if (!sources.live.live) return false;
            end_inspector_audition();
            sources.reveal_finished_recording = false;
            if (auto started = host->start_recording(i.path); !started) {
              set_problem(started.error().message);
            } else {
              // Refreshed only after the host has started, so a refused start leaves the recording
              // state as it was.
              refresh_source_recording();
            }
            return true;
          },
      },
      intent);
  if (done) raise(changes::SERVICES | changes::MEDIA);
}

void Model::fetch_screen_sources() {
  // Both flags are set before the host is asked and stay set if it fails.
  live.include_screen_sources = true;
  sources.screen_sources_requested = true;
  if (auto asked = host->fetch_screen_sources(); !asked) set_problem(asked.error().message);
}

void Model::restore_outputs() {
  const auto height = stored<std::int64_t>(*prefs, Key::outputHeight);
  const auto screen = stored<std::int64_t>(*prefs, Key::displayOutScreen);
  const ov_host::OutputState defaults;
  const auto enabled = [&](Key key) { return stored<bool>(*prefs, key).value_or(false); };

  // The clamp comes before the cast to unsigned, where a negative number would wrap to a huge one.
  // A stored 9000 becomes 4096, -5 becomes 0, and no stored value gives 1080.
  const auto told = host->set_output_height(
      static_cast<std::uint32_t>(height ? std::clamp<std::int64_t>(*height, 0, kMaxOutputHeight) : kDefaultOutputHeight));
  if (!told) set_problem(told.error().message);

  using Kind = ov_host::OutputKind;
  ov_host::OutputConfig frame_share{"", "", enabled(Key::syphonOutput), ov_host::OutputFit::Fit, Kind::FrameShare};
  // The display is named by its number as text. No stored screen and a negative one both give "0".
  ov_host::OutputConfig display{std::to_string(std::max<std::int64_t>(screen.value_or(0), 0)), "",
                                enabled(Key::displayOut), fit_of(stored<std::int64_t>(*prefs, Key::displayOutFit)),
                                Kind::Display};
  ov_host::OutputConfig ndi{"", stored<std::string>(*prefs, Key::ndiName).value_or(defaults.ndi.name),
                            enabled(Key::ndiOut), ov_host::OutputFit::Fit, Kind::Ndi};
  ov_host::OutputConfig camera{"", "", enabled(Key::cameraOut), fit_of(stored<std::int64_t>(*prefs, Key::cameraOutFit)),
                               Kind::VirtualCamera};
  // Each output is configured on its own, so one refusal sets a problem and the remaining outputs
  // still get their turn.
  for (const ov_host::OutputConfig& config : {frame_share, display, ndi, camera})
    if (auto configured = host->configure_output(config); !configured) set_problem(configured.error().message);

  // Reads the state back, so the model takes what the host really has and not what the preferences
  // asked for.
  if (auto now = host->output_state()) output_state_event(*now);
}

bool Model::select_audio_source(ov_host::AudioSource source, const std::optional<std::string>& uid) {
  // A session that analyses a song it does not have could not be saved.
  if (source == ov_host::AudioSource::File && !state.session.audio) {
    set_problem("Load a song before using it as the sound source");
    return false;
  }
  std::optional<ov_host::AudioState> before;
  if (source == ov_host::AudioSource::Input) {
    // The current state is kept before the device changes, because a refused source below needs it
    // to put the old device back. If it cannot be read, there is nothing to restore from.
    if (auto heard = host->audio_state()) before = std::move(*heard);
    if (auto selected = host->set_audio_device(uid); !selected) {
      set_problem(selected.error().message);
      return false;
    }
  }
  if (auto told = host->set_audio_source(source); !told) {
    // A refused input leaves the device chosen before, as it leaves the sound.
    if (before) (void)host->set_audio_device(before->device_uid);
    set_problem(told.error().message);
    return false;
  }
  // Reached only when the host has accepted both device and source, so the session never names a
  // source that was refused.
  perform.pending_song_seek.reset();
  state.session.audio_source = std::string(ov_host::audio_source_text(source));
  stop_take_if_routing_changed();
  return true;
}

void Model::remember_audio_source(ov_host::AudioSource source, const std::optional<std::string>& uid) {
  // The song is the session's, not a standing choice.
  if (source == ov_host::AudioSource::File) return;
  // The source is stored before the device. If that fails, the function ends and the stored device
  // is not touched.
  if (auto stored_source = prefs->set(Key::audioSource, prefs::PrefValue::of_string(std::string(
                                                             ov_host::audio_source_text(source))));
      !stored_source) {
    set_problem(stored_source.error().text());
    return;
  }
  if (source != ov_host::AudioSource::Input) return;
  // Choosing input without a device removes the key, so a device from an earlier choice is not
  // restored later.
  auto stored_uid = uid ? prefs->set(Key::audioInputUID, prefs::PrefValue::of_string(*uid))
                        : prefs->remove(Key::audioInputUID);
  if (!stored_uid) set_problem(stored_uid.error().text());
}

}  // namespace ov_model::model
