// The modulators in use, as agents read them.
#include <cmath>

#include "ov_mcp/controller/readers.h"
#include "ov_mcp/controller/reports.h"
#include "ov_model/model/model.h"

namespace ov_mcp::controller {

using ov_canonical_json::Object;

namespace {

// The wave that follows the sound.
constexpr std::int64_t kAudioShape = 6;

// Endings of the settings reported under their full key, such as "mod2Gain", unlike the four audio
// settings below that get plain names like "listen".
constexpr const char* kAudioSettings[] = {"AudioMode", "Gain",      "Auto",    "Attack",      "Hold",
                                          "Release",   "Bandwidth", "Channel", "Sensitivity", "TempoSource",
                                          "BPM",       "Division",  "Phase"};

}  // namespace

// Builds one entry for each modulator in use, so positions in the list needn't match slots; the
// "slot" member, counted from 1, is what identifies it. The audio state is read first, and if that
// fails there is no listing, even when no modulator follows the sound.
Report modulators(const ov_model::model::Model& model) {
  const auto audio = model.host->audio_state();
  if (!audio) return ov_core::err(error_text(audio.error()));
  const auto& schema = model.core->schema();
  const auto& destinations = schema.modulation_destination_keys;

  ov_canonical_json::Array list;
  for (std::uint32_t i = 0; i < schema.modulator_count; ++i) {
    if (!model.modulator_visible(i, false)) continue;
    const std::string prefix = "mod" + std::to_string(i + 1);
    auto value = [&](const char* suffix) { return model.value(prefix + suffix, false); };
    // A setting rendered in its own form, or none when the key names none.
    auto rendered = [&](const char* suffix) -> std::optional<Value> {
      const auto id = ov_host::core::ParamId::from_key(prefix + suffix);
      if (!id) return std::nullopt;
      return value_json(model.core->descriptor(*id), model.values[ov_model::index(*id)]);
    };

    Object entry{{"slot", static_cast<std::uint64_t>(i) + 1}};
    // The position is kept as a floating-point value, hence the rounding. The sign is tested
    // before the cast, as -1 would turn into a huge unsigned index. A position outside the list,
    // or one with an empty key, is reported as a null target.
    const std::int64_t target = rounded_int64(value("Target"));
    if (target >= 0 && static_cast<std::uint64_t>(target) < destinations.size() &&
        !destinations[static_cast<std::size_t>(target)].empty()) {
      entry.emplace("target", destinations[static_cast<std::size_t>(target)]);
    } else {
      entry.emplace("target", nullptr);
    }
    entry.emplace("wave", rendered("Shape").value_or(nullptr));
    entry.emplace("rate_hz", tidy(value("Rate")));
    entry.emplace("depth", tidy(value("Depth")));
    const bool per_line = value("Line") != 0;
    entry.emplace("per_line", per_line);
    // Scroll is shown only for a modulator that works per line.
    if (per_line) entry.emplace("scroll", tidy(value("Scroll")));

    if (rounded_int64(value("Shape")) == kAudioShape) {
      // A wave that follows the sound drops the rate_hz added above and gets its audio settings
      // instead.
      entry.erase("rate_hz");
      for (const auto& [key, suffix] : {std::pair{"listen", "Audio"}, std::pair{"freq_hz", "Freq"},
                                        std::pair{"smooth", "Smooth"}, std::pair{"gate", "Gate"}})
        if (auto shown = rendered(suffix)) entry.emplace(key, std::move(*shown));
      for (const char* setting : kAudioSettings)
        if (auto shown = rendered(setting)) entry.emplace(prefix + setting, std::move(*shown));
      // The host may report fewer readings than there are modulators; a slot past the end reads 0.
      entry.emplace("reading_now", i < audio->raw_slots.size() ? tidy(audio->raw_slots[i]) : Value(std::int64_t{0}));
    }
    list.push_back(std::move(entry));
  }
  return Value(std::move(list));
}

}  // namespace ov_mcp::controller
