// The state of the session sound as the drawer tells it: the one-line status,
// whether sound reaches the analysis, and why a sound route stands still.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::modulation::rack {

std::string audio_status(const ov_model::model::Model& model);
bool audio_flowing(const ov_model::model::Model& model);
// The reasons of a route that listens and hears nothing to follow: its
// scopes still draw the flat reading under them.
inline constexpr std::string_view kSilent = "SILENT";
inline constexpr std::string_view kNoBeatYet = "NO BEAT YET";
inline constexpr std::string_view kNoBassHitsYet = "NO BASS HITS YET";
inline constexpr std::string_view kNoHitsYet = "NO HITS YET";
inline bool still_listening(std::optional<std::string_view> reason) {
  return !reason || *reason == kSilent || *reason == kNoBeatYet || *reason == kNoBassHitsYet ||
         *reason == kNoHitsYet;
}

// None when the route moves or may simply be still; a route that follows
// beats or hits and hears none waits for one.
std::optional<std::string_view> quiet_reason(const ov_model::model::Model& model, std::int64_t listen,
                                             std::int64_t clock, std::span<const double> sound,
                                             std::span<const double> response);
// At least 30 samples and each of the last 30 below `threshold` in size; a
// NaN counts as loud.
bool has_settled_silence(std::span<const double> samples, double threshold);

// The last component of the song's path, as UTF-8 with invalid bytes
// replaced; `fallback` when there is no song or no plain name.
std::string song_file_name(const ov_model::model::Model& model, std::string_view fallback);

// The display name of the chosen audio input, or "Default input".
std::string audio_input_name(const ov_model::model::Model& model);

}  // namespace ov_views::shell::modulation::rack
