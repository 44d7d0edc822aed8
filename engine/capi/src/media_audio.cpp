// The sound functions of the media facade: the audio state document (also the
// audio notification), the input devices and the choice among them, the
// settings of slot readings and hit detection, the song's level curve, the
// waveform and file hits, and the calls that steer the song and MIDI clock.
#include <cmath>
#include <nlohmann/json.hpp>

#include "boundary.h"
#include "media_facade.h"
#include "media_json.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::capi {

namespace {

using Json = nlohmann::json;

constexpr int kModulatorSlots = 8;
// The renderer's number of the live input among the sound sources.
constexpr std::int64_t kInputSource = 2;
// Indexed by the renderer's source number, so the entry at kInputSource must stay "Input". A new
// source needs a name here and a higher limit in audioStateDocument.
constexpr const char* kSourceNames[] = {"Off", "Movie", "Input", "File"};

// The list has N entries in either case: with N of 3, a missing reading gives [0, 0, 0], so
// readers need not handle a shorter list or null.
template <std::size_t N>
Json numbers(const std::optional<std::array<double, N>>& values) {
  Json list = Json::array();
  for (std::size_t i = 0; i < N; ++i) {
    if (values) {
      list.push_back((*values)[i]);
    } else {
      list.push_back(0);
    }
  }
  return list;
}

template <class T>
Json numberList(const std::vector<T>& values) {
  // Starting from an explicit array makes an empty input come out as [] and not as null.
  Json list = Json::array();
  for (const T value : values) list.push_back(value);
  return list;
}

Json songDocument(const preview::OVLPreviewRenderer& renderer) {
  const std::filesystem::path& url = renderer.audioFileURL();
  // Without a song file the path is null, not an empty string.
  return Json{{"path", url.empty() ? Json(nullptr) : Json(url.string())},
              {"ready", renderer.audioFileReady()},
              {"duration", renderer.audioFileDuration()},
              {"time", renderer.audioFileTime()},
              {"playing", renderer.audioFilePlaying()},
              {"placement",
               {{"start", renderer.audioFileIn()},
                {"end", renderer.audioFileOut()},
                {"offset", renderer.audioFileOffset()},
                {"in_render", renderer.audioFileInRender()}}}};
}

// Sensitivity may be any finite number, negative included; only the gap has a lower limit.
// configureAnalysis applies the same limits to its own settings.
bool validHitSettings(double sensitivity, double minimumGap) {
  return std::isfinite(sensitivity) && std::isfinite(minimumGap) && minimumGap >= 0;
}

// The temporary shared pointer ends with this call, so the reference holds only while another
// owner keeps the renderer. Call it after checkedMedia has accepted the handle.
preview::OVLPreviewRenderer& rendererOf(MediaState& state) { return *state.renderer.lock(); }

// An empty UID clears the choice and skips the search among devices. The renderer is switched only
// if the live input is the current source; otherwise the choice is just stored and announced.
ov_status setAudioDevice(ov_media* media, const char* bytes, std::uint64_t length) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) return failDeadMedia();
  if (bytes == nullptr && length > 0) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid device UID");
  const std::string_view uid(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  // The search covers the given length, so a zero byte inside the UID is found and refused.
  if (uid.find('\0') != std::string_view::npos || !isUtf8(uid)) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "invalid device UID");
  }
  auto renderer = state->renderer.lock();
  if (!uid.empty()) {
    bool known = false;
    for (const media::AudioDeviceInfo& device : renderer->audioInputDevices()) known = known || device.uid == uid;
    if (!known) return fail(OV_STATUS_NOT_FOUND, "audio device UID not found");
  }
  const std::optional<std::string> previous = state->audioDeviceUID;
  // Stored before the switch, because the renderer's change report leads to a notification and the
  // state document takes the device from here. The old choice is kept for the case of failure.
  state->audioDeviceUID = uid.empty() ? std::nullopt : std::optional<std::string>(uid);
  if (renderer->audioSource() == kInputSource) {
    Error error;
    if (!renderer->setAudioSource(kInputSource, state->audioDeviceUID, &error)) {
      // Put back before notifying, so that the document names the device still chosen.
      state->audioDeviceUID = previous;
      state->notifyAudio(false);
      return fail(OV_STATUS_UNAVAILABLE, &error);
    }
    // The renderer's own change report sends the notification.
    return OV_STATUS_OK;
  }
  state->notifyAudio(false);
  return OV_STATUS_OK;
}

// All checks come before the first change, so a refused config leaves the earlier settings in
// force.
ov_status configureAnalysis(ov_media* media, const ov_audio_analysis_config* config) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) return failDeadMedia();
  if (config == nullptr || config->size < sizeof(ov_audio_analysis_config) || !std::isfinite(config->sensitivity) ||
      !std::isfinite(config->minimum_gap) || config->minimum_gap < 0 || config->value_count != ov_param_count() ||
      config->values == nullptr) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "invalid audio analysis config");
  }
  // A copy is taken because the array belongs to the caller, while the values are used later for
  // each state document.
  std::vector<double> values(config->values, config->values + config->value_count);
  for (const double value : values) {
    if (!std::isfinite(value)) return fail(OV_STATUS_INVALID_ARGUMENT, "nonfinite parameter");
  }
  const bool baseline = config->baseline != 0;
  // Compared before the new settings are stored below; afterwards the values would always be equal
  // and old hits would never be dropped. A baseline request drops them even when nothing changed.
  if (baseline || config->sensitivity != state->hitSensitivity || config->minimum_gap != state->minimumHitGap) {
    rendererOf(*state).invalidatePerformHits();
  }
  state->analysisValues = std::move(values);
  state->hitSensitivity = config->sensitivity;
  state->minimumHitGap = config->minimum_gap;
  // The request stays pending until audioStateDocument next collects hits. A later config without
  // it withdraws it.
  state->baselineRequest = baseline;
  const bool fast = config->fast_refresh != 0;
  // The timer is started again only when the rate really changes, so frequent configs do not keep
  // restarting it.
  if (fast != state->fastRefresh) {
    state->fastRefresh = fast;
    state->startTimer();
  }
  return OV_STATUS_OK;
}

ov_status setMidiClock(ov_media* media, double bpm, double beat, bool running) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) return failDeadMedia();
  // A tempo of 0 is accepted only for a stopped clock: 0 with running false passes, 0 with running
  // true fails. The beat may be negative.
  if (!std::isfinite(bpm) || bpm < 0 || (bpm == 0 && running) || !std::isfinite(beat)) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "invalid MIDI clock");
  }
  rendererOf(*state).setMIDIClock(bpm, beat, running);
  return OV_STATUS_OK;
}

// The string functions share their handle check.
template <class Body>
ov_string mediaString(ov_media* media, Body&& body) {
  // Runs the body only with a live state; a dead handle records its error and returns
  // kFailedString.
  return guardedString([&]() -> ov_string {
    MediaState* state = checkedMedia(media);
    if (state == nullptr) {
      failDeadMedia();
      return kFailedString;
    }
    return body(*state);
  });
}

// The counterpart of mediaString for calls that only steer the renderer: the body returns nothing,
// so a live handle gives OV_STATUS_OK.
template <class Body>
ov_status mediaCall(ov_media* media, Body&& body) {
  return guarded([&]() -> ov_status {
    MediaState* state = checkedMedia(media);
    if (state == nullptr) return failDeadMedia();
    body(rendererOf(*state));
    return OV_STATUS_OK;
  });
}

}  // namespace

// Builds the document for both the getter and the notification. Collecting hits has a side effect
// on the baseline request, so withHits must be set only where the hits are really delivered.
Json audioStateDocument(MediaState& state, bool withHits) {
  // Held for the whole function, so the renderer cannot go away halfway. If it is already gone,
  // the document is an empty object.
  auto renderer = state.renderer.lock();
  if (!renderer) return Json::object();
  const std::optional<std::array<double, 3>> tempo = renderer->detectedTempo();
  Json rawSlots = Json::array();
  Json slots = Json::array();
  // Until configureAnalysis has supplied values, both slot lists stay empty; afterwards each has
  // one reading per modulator slot, in slot order.
  if (state.analysisValues) {
    const preview::OVLPreviewRenderer::Values values(*state.analysisValues);
    for (int slot = 0; slot < kModulatorSlots; ++slot) {
      rawSlots.push_back(renderer->rawAudioReadingForSlot(slot, values));
      slots.push_back(renderer->audioReadingForSlot(slot, values));
    }
  }
  const bool awaitingFrame = renderer->performHitsAwaitingMovieFrame();
  const bool songSeeking = renderer->audioFileSeeking();
  Json hits = Json::array();
  // While a movie frame is awaited or the song seeks, no hits are taken and the baseline request
  // stays pending for a later document. hits_gated lets the reader tell this from a plain lack of
  // hits.
  if (withHits && !awaitingFrame && !songSeeking) {
    hits = numberList(renderer->performHits(state.hitSensitivity, state.minimumHitGap, state.baselineRequest));
    state.baselineRequest = false;
  }
  const std::int64_t source = renderer->audioSource();
  Json detected = nullptr;
  // The array holds tempo, beat and confidence in that order; with no detected tempo the entry
  // stays null.
  if (tempo) detected = Json{{"bpm", (*tempo)[0]}, {"beat", (*tempo)[1]}, {"confidence", (*tempo)[2]}};
  // A number outside the table is shown as "Off": both -1 and 4 fall back to index 0.
  return Json{{"source", kSourceNames[source >= 0 && source <= 3 ? source : 0]},
              {"device_uid", state.audioDeviceUID ? Json(*state.audioDeviceUID) : Json(nullptr)},
              {"media_generation", state.mediaGeneration()},
              {"clock_seconds", renderer->clockSeconds()},
              {"hit_generation", renderer->performHitGeneration()},
              {"hits_gated", awaitingFrame || songSeeking},
              {"movie_ready", renderer->movieAudioReady()},
              {"movie_analyzing", renderer->movieAudioAnalyzing()},
              {"song", songDocument(*renderer)},
              {"levels", numbers(renderer->currentAudioLevels())},
              {"analysis", numbers(renderer->audioAnalysisStatus())},
              {"detected_tempo", detected},
              {"raw_slots", rawSlots},
              {"slots", slots},
              {"hits", hits}};
}

}  // namespace orvelune::capi

using namespace orvelune::capi;

extern "C" {

OV_CAPI_EXPORT ov_string ov_media_audio_state_json(ov_media* media) {
  // Passes false, so polling the state neither collects hits nor uses up a pending baseline
  // request.
  return mediaString(media, [](MediaState& state) { return json(audioStateDocument(state, false)); });
}

OV_CAPI_EXPORT ov_string ov_media_audio_devices_json(ov_media* media) {
  return mediaString(media, [](MediaState& state) {
    // With no input devices the result is an empty array.
    Json devices = Json::array();
    for (const auto& device : rendererOf(state).audioInputDevices()) {
      devices.push_back(Json{{"name", device.name}, {"uid", device.uid}});
    }
    return json(devices);
  });
}

OV_CAPI_EXPORT ov_status ov_media_set_audio_device(ov_media* media, const char* uid, uint64_t length) {
  return guarded([&] { return setAudioDevice(media, uid, length); });
}

OV_CAPI_EXPORT ov_status ov_media_configure_audio_analysis(ov_media* media, const ov_audio_analysis_config* config) {
  return guarded([&] { return configureAnalysis(media, config); });
}

OV_CAPI_EXPORT ov_string ov_media_audio_waveform_json(ov_media* media, bool song_file) {
  return mediaString(media, [song_file](MediaState& state) {
    auto& renderer = rendererOf(state);
    // song_file picks the level curve of the song file; otherwise the renderer's perform waveform
    // is returned.
    return json(numberList(song_file ? renderer.audioFileLevels() : renderer.performWaveform()));
  });
}

// Sensitivity and gap apply to this query alone; the settings stored by configureAnalysis stay
// unchanged.
OV_CAPI_EXPORT ov_string ov_media_file_hits_json(ov_media* media, double sensitivity, double minimum_gap) {
  return mediaString(media, [&](MediaState& state) -> ov_string {
    if (!validHitSettings(sensitivity, minimum_gap)) {
      fail(OV_STATUS_INVALID_ARGUMENT, "invalid hit settings");
      return kFailedString;
    }
    return json(numberList(rendererOf(state).performFileHits(sensitivity, minimum_gap)));
  });
}

OV_CAPI_EXPORT ov_status ov_media_restart_song(ov_media* media) {
  return mediaCall(media, [](orvelune::preview::OVLPreviewRenderer& renderer) { renderer.restartAudioFile(); });
}

OV_CAPI_EXPORT ov_status ov_media_clear_audition_history(ov_media* media) {
  return mediaCall(media, [](orvelune::preview::OVLPreviewRenderer& renderer) { renderer.clearAuditionHistory(); });
}

OV_CAPI_EXPORT ov_status ov_media_set_midi_clock(ov_media* media, double bpm, double beat, bool running) {
  // The handle and the numbers are checked inside the guarded body, so failures there come back as
  // a status.
  return guarded([&] { return setMidiClock(media, bpm, beat, running); });
}

}  // extern "C"
