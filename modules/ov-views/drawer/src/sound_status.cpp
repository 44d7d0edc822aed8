/*
 * Turns the model's audio state into short texts: the name of the sound being heard, how ready it
 * is, and why a route's meter is still. The sources "input", "file" and "off" are matched by name,
 * and other values are handled as the movie's own sound. quiet_reason goes from the source's
 * readiness to audio_flowing and then to the recent samples, so a cause that is known for certain
 * comes before a guess from silence. The model is only read here.
 */
#include "ov_views/shell/modulation/sound_status.h"

#include <cmath>

#include <unicode/unistr.h>

#include "ov_model/model/model.h"

namespace ov_views::shell::modulation::rack {
namespace {

using ov_model::model::Model;

const std::string& source_of(const Model& model) { return model.state.session.audio_source; }

bool song_playing(const Model& model) { return model.perform.song_playing; }

}  // namespace

std::string song_file_name(const Model& model, std::string_view fallback) {
  const auto& path = model.state.song ? model.state.song : model.perform.audio_state.song.path;
  if (!path) return std::string(fallback);
  const auto name = path->filename().string();
  // A path that ends in a separator has an empty file name, and "." or ".." names a folder, so the
  // fallback is shown for these.
  if (name.empty() || name == "." || name == "..") return std::string(fallback);
  std::string text;
  // The round trip through ICU replaces malformed UTF-8 bytes with U+FFFD, so the result is valid
  // UTF-8.
  icu::UnicodeString::fromUTF8(name).toUTF8String(text);
  return text;
}

std::string audio_input_name(const Model& model) {
  const auto& uid = model.perform.audio_state.device_uid;
  if (uid && model.host) {
    // A failed listing, or a uid that is not in the list, ends at "Default input".
    if (auto devices = model.host->audio_devices())
      for (const auto& device : *devices)
        if (device.uid == *uid) return device.name;
  }
  return "Default input";
}

std::string audio_status(const Model& model) {
  const auto& source = source_of(model);
  const auto& audio = model.perform.audio_state;
  if (source == "input") return "Monitoring: " + audio_input_name(model);
  if (source == "file") {
    const auto name = song_file_name(model, "Audio file");
    return audio.song.ready ? name : "Analyzing " + name + "\u2026";
  }
  if (source == "off") return "Audio off \u00b7 live input closed";
  if (model.media.kind != ov_host::MediaKind::Movie) return "Open a movie to use its sound";
  if (audio.movie_analyzing) return "Analyzing the soundtrack\u2026";
  if (audio.movie_ready) return "Soundtrack ready";
  return "This movie has no sound";
}

bool audio_flowing(const Model& model) {
  const auto& source = source_of(model);
  // Without a transport the movie's sound never flows; with one, a song follows the transport and
  // not song_playing.
  if (!model.transport) {
    if (source == "input") return true;
    if (source == "file") return song_playing(model);
    return false;
  }
  if (source == "off") return false;
  if (source == "input") return true;
  return model.transport->playing;
}

bool has_settled_silence(std::span<const double> samples, double threshold) {
  if (samples.size() < 30) return false;
  // The negated comparison makes a NaN count as not silent.
  for (const double v : samples.last(30))
    if (!(std::abs(v) < threshold)) return false;
  return true;
}

std::optional<std::string_view> quiet_reason(const Model& model, std::int64_t listen, std::int64_t clock,
                                             std::span<const double> sound, std::span<const double> response) {
  // With listen 7, clocks 1 and 2 are not judged by the sound, even when the source is "off".
  if (listen == 7 && (clock == 1 || clock == 2)) return std::nullopt;
  const auto& source = source_of(model);
  const auto& audio = model.perform.audio_state;
  if (source == "file") {
    if (!audio.song.ready) return "ANALYZING";
  } else if (source != "input" && source != "off") {
    if (audio.movie_analyzing) return "ANALYZING";
    if (!audio.movie_ready) return "NO SOUND";
  }
  if (!audio_flowing(model)) return "NO SOUND";
  if (!has_settled_silence(sound, 0.0001)) return std::nullopt;
  if (!has_settled_silence(response, 0.001)) return std::nullopt;
  // Beat and hit routes hear pulses, not loudness: a steady tone gives them
  // none, and "SILENT" over a loud soundtrack would send the person to the
  // volume.
  switch (listen) {
    case 4: return kNoBassHitsYet;
    case 6: return kNoHitsYet;
    case 7: return kNoBeatYet;
    default: return kSilent;
  }
}

}  // namespace ov_views::shell::modulation::rack
