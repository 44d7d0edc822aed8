// The limits and consistency rules of a session document.
#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <unordered_map>

#include "ov_model/session/recorded_moves.h"
#include "text_rules.h"
#include "validation.h"

namespace ov_model::session {
namespace {

constexpr std::size_t kMaxCues = 64;
// This total spans the triggers of all cues and equals kMaxCues × kMaxTriggersPerCue: 64 × 8 =
// 512. Changing one of the three without the others breaks that balance.
constexpr std::size_t kMaxTriggers = 512;
constexpr std::size_t kMaxTriggersPerCue = 8;
constexpr std::size_t kMaxNameGraphemes = 64;
constexpr std::size_t kMaxHostGraphemes = 256;
constexpr std::size_t kMaxAddressGraphemes = 512;

// First address pieces the application's own OSC interface answers to.
constexpr std::array<std::string_view, 17> kReservedRoots = {
    "pad",    "norm",   "look",   "undo",   "redo",    "param",      "macro",   "clock",   "glitch",
    "amount", "record", "output", "launch", "trigger", "perform", "transition", "orvelune"};

// Multiplying the second hash before the XOR makes the order of the pair matter: ("a", "b") and
// ("b", "a") normally land apart, and two equal strings don't cancel out to 0 as they would with a
// plain XOR. The keys are views, so the strings behind them must outlive any set that uses this
// hash.
struct PairHash {
  std::size_t operator()(const std::pair<std::string_view, std::string_view>& pair) const {
    const std::hash<std::string_view> hash;
    return hash(pair.first) ^ (hash(pair.second) * 0x9E3779B97F4A7C15ull);
  }
};

// Splits at slashes and drops empty pieces, so "/a//b/" gives "a" and "b", and "/" gives nothing.
// The pieces are views into the address and stay valid only as long as its text does.
std::vector<std::string_view> address_pieces(std::string_view address) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= address.size()) {
    std::size_t end = address.find('/', start);
    if (end == std::string_view::npos) end = address.size();
    if (end > start) pieces.push_back(address.substr(start, end - start));
    // Steps past the slash. After the last piece this is size + 1, which ends the loop even though
    // its condition admits start == size.
    start = end + 1;
  }
  return pieces;
}

// A signed 64-bit decimal text (optional sign) above zero.
bool is_positive_whole_number(std::string_view text) {
  // std::from_chars doesn't accept a leading plus, so it is removed here. A lone "+" becomes empty
  // and is refused below, and "+-5" parses as −5 and fails the test for values above zero.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // All three conditions are needed: the error code catches overflow and text without digits, the
  // end pointer catches trailing characters as in "12a", and the last one refuses 0 and negatives.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && value > 0;
}

// Accepts exactly two forms, such as /composition/columns/3/connect and
// /composition/layers/2/clips/5/connect. The size is tested first so that no index goes past the
// end, and numbers start at 1.
bool is_composition_shape(const std::vector<std::string_view>& p) {
  if (p.size() == 4)
    return p[0] == "composition" && p[1] == "columns" && is_positive_whole_number(p[2]) && p[3] == "connect";
  if (p.size() == 6)
    return p[0] == "composition" && p[1] == "layers" && is_positive_whole_number(p[2]) && p[3] == "clips" &&
           is_positive_whole_number(p[4]) && p[5] == "connect";
  return false;
}

// An empty map passes. Only the values are examined; keys are not looked up in the catalog.
bool finite_values(const NumberMap& map) {
  for (const auto& [key, value] : map)
    if (!std::isfinite(value)) return false;
  return true;
}

ov_core::Result<void, Problem> validate_settings(const Session& s) {
  // HUGE_VAL as the upper bound means "no upper limit", since within already refuses infinity and
  // NaN. The song offset only has to be finite, so it may be negative. The song's in and out
  // points are checked separately and not against each other: in 9.95 with out 0 passes.
  const bool ok = !s.look_id.empty() && finite_values(s.parameters) && finite_values(s.macros) &&
                  std::isfinite(s.song_offset) && within(s.song_in, 0, HUGE_VAL) &&
                  within(s.song_out, 0, HUGE_VAL) && within(s.playhead, 0, HUGE_VAL) &&
                  within(s.loop_blend, 0, 2) && within(s.feedback_warmup, 0, 2) && audio_source(s.audio_source);
  if (!ok) return invalid("settings");
  return {};
}

ov_core::Result<void, Problem> validate_global_modulation(const GlobalModulation& modulation,
                                                          const ParameterCatalog& catalog) {
  std::unordered_map<std::string_view, ParameterInfo> modulation_parameters;
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    const ParameterInfo info = catalog.descriptor(i);
    if (info.group == "Modulation") modulation_parameters.emplace(info.key, info);
  }
  // Keys outside the Modulation group are refused below, so a valid document can't hold more
  // values than the group has parameters. Comparing sizes first turns away oversized maps before
  // they are walked.
  if (modulation.parameters.size() > modulation_parameters.size() ||
      modulation.targets.size() > catalog.modulator_count())
    return invalid("global modulation");
  for (const auto& [key, value] : modulation.parameters) {
    const auto found = modulation_parameters.find(key);
    if (found == modulation_parameters.end() || !within(value, found->second.minimum, found->second.maximum))
      return invalid("global modulation");
  }
  for (const auto& [key, destination] : modulation.targets) {
    // A target key must both end in "Target" and belong to the Modulation group; a key with the
    // right ending from another group is refused.
    if (key.size() < 6 || !key.ends_with("Target") || !modulation_parameters.contains(key))
      return invalid("global modulation");
  }
  return {};
}

ov_core::Result<void, Problem> validate_lanes(const std::vector<Lane>& lanes) {
  // Counts the points of all lanes and passes together, so the limit applies to the whole
  // recording and not to a single lane.
  std::size_t points = 0;
  for (const Lane& lane : lanes) {
    if ((lane.kind != "macro" && lane.kind != "glitch" && lane.kind != "parameter") || lane.key.empty())
      return invalid("recorded controls");
    for (const auto& pass : lane.passes) {
      // The pass is added to the total before its points are walked, so an oversized recording is
      // reported as too large before the points of that pass are judged.
      points += pass.size();
      if (points > kMaxPoints) return ov_core::err(Problem::too_large());
      // Starts afresh for each pass, because times only have to be in order within one pass. Equal
      // neighbouring times are allowed: 1, 1, 2 passes and 2, 1 does not.
      double previous = -HUGE_VAL;
      for (const Point& point : pass) {
        if (!within(point.time, 0, HUGE_VAL) || point.time < previous || !std::isfinite(point.value))
          return invalid("performance points");
        previous = point.time;
      }
    }
  }
  return {};
}

ov_core::Result<void, Problem> validate_cues(const std::vector<Cue>& cues, const ParameterCatalog& catalog) {
  if (cues.size() > kMaxCues || !unique<Id, IdHash>(cues, [](const Cue& cue) { return cue.id; }))
    return invalid("cues");
  // Gathers the triggers of all cues so that the uniqueness rules reach across cues. The pointers
  // refer into the cues, which must stay unchanged while they are in use.
  std::vector<const OscLookTrigger*> triggers;
  for (const Cue& cue : cues)
    if (cue.osc_triggers)
      for (const OscLookTrigger& trigger : *cue.osc_triggers) triggers.push_back(&trigger);
  using HostAddress = std::pair<std::string_view, std::string_view>;
  // Both the trigger id and the pair of host and address must be unique in the whole session. The
  // same address may appear twice if the hosts differ. The pair is compared as written, without
  // folding case.
  if (triggers.size() > kMaxTriggers ||
      !unique<Id, IdHash>(triggers, [](const OscLookTrigger* t) { return t->id; }) ||
      !unique<HostAddress, PairHash>(triggers, [](const OscLookTrigger* t) { return HostAddress(t->host, t->address); }))
    return invalid("OSC triggers");
  for (const OscLookTrigger* trigger : triggers)
    if (!trigger->is_valid()) return invalid("OSC triggers");
  for (const Cue& cue : cues) {
    if (cue.osc_triggers && cue.osc_triggers->size() > kMaxTriggersPerCue) return invalid("OSC triggers");
    if (text::trim_white_space(cue.name).empty() || text::grapheme_count(cue.name) > kMaxNameGraphemes)
      return invalid("cue names");
    // Cue::validate wraps the cue in a temporary session and calls Session::validate, which comes
    // back to this function. The recursion ends there because Session::create adds no cues.
    if (auto valid = cue.validate(catalog); !valid) return valid;
  }
  return {};
}

ov_core::Result<void, Problem> validate_perform_settings(const PerformSettings& p) {
  // Settings that are absent pass: value_or puts in a number inside the range, and the multiplier
  // and driver are examined only when present.
  const bool ok = std::isfinite(p.bpm) && std::isfinite(p.glide_beats) && std::isfinite(p.advance_beats) &&
                  p.bpm >= 30 && p.bpm <= 300 && p.glide_beats >= 0 && p.advance_beats >= 0 &&
                  (!p.audio_multiplier || std::isfinite(*p.audio_multiplier)) &&
                  within(p.hit_sensitivity.value_or(1), 0.25, 4) && within(p.hit_gap.value_or(0.15), 0.03, 10) &&
                  (!p.driver || *p.driver == "beats" || *p.driver == "hand" || *p.driver == "hits");
  if (!ok) return invalid("Perform timing");
  return {};
}

// A missing asset is valid. One that is present needs an absolute path, and its relative path is
// checked only if it has one.
bool valid_reference(const std::optional<Asset>& asset) {
  return !asset || (is_absolute_asset_path(asset->path) &&
                    (!asset->relative_path || is_relative_asset_path(*asset->relative_path)));
}

}  // namespace

bool audio_source(std::string_view text) {
  return text == "off" || text == "file" || text == "movie" || text == "input";
}

Session Session::create(std::string look_id, NumberMap parameters, NumberMap macros) {
  Session session;
  session.version = kSessionVersion;
  session.look_id = std::move(look_id);
  session.parameters = std::move(parameters);
  session.macros = std::move(macros);
  // "movie" passes the settings check without an audio asset, whereas "file" would need one.
  // Cue::validate depends on this, since it supplies only a look, parameters and macros.
  session.audio_source = "movie";
  session.song_in_render = true;
  session.looping = true;
  return session;
}

bool OscLookTrigger::is_valid() const {
  if (host.empty() || text::contains_white_space(host) || text::grapheme_count(host) > kMaxHostGraphemes)
    return false;
  if (address.empty() || address.front() != '/' || text::contains_white_space(address) ||
      address.find_first_of("*?[]{}#") != std::string::npos ||
      text::grapheme_count(address) > kMaxAddressGraphemes)
    return false;
  const std::vector<std::string_view> pieces = address_pieces(address);
  // Lower case makes the reserved names match in any spelling, so "/Pad/1" is refused like
  // "/pad/1".
  const std::string root = text::lower_case(pieces.empty() ? std::string_view() : pieces.front());
  for (std::string_view reserved : kReservedRoots)
    if (root == reserved) return false;
  // The root was folded for this choice, but the pieces keep their case, so
  // "/Composition/columns/1/connect" is sent to the shape check and refused there.
  if (root == "composition") return is_composition_shape(pieces);
  return true;
}

ov_core::Result<void, Problem> Cue::validate(const ParameterCatalog& catalog) const {
  return Session::create(look_id, parameters, macros).validate(catalog);
}

// Stops at the first failure and returns it, so the order of the checks decides which problem is
// reported. The version comes first: a document from a newer format gets its own error before its
// fields are judged by the present rules.
ov_core::Result<void, Problem> Session::validate(const ParameterCatalog& catalog) const {
  if (version > kSessionVersion) return ov_core::err(Problem::newer_version());
  if (version < 1) return invalid("session version");
  if (auto valid = validate_settings(*this); !valid) return valid;
  if (global_modulation) {
    if (auto valid = validate_global_modulation(*global_modulation, catalog); !valid) return valid;
  }
  if (audio_source == "file" && !audio) return invalid("audio reference");
  if (lanes.size() > kMaxLanes || hits.size() > kMaxHits) return ov_core::err(Problem::too_large());
  if (auto valid = validate_lanes(lanes); !valid) return valid;
  for (const Hit& hit : hits)
    if (!within(hit.time, 0, HUGE_VAL)) return invalid("performance hits");
  static const std::vector<Cue> kNoCues;
  // Binds to the session's cues or to a lasting empty list, without copying. The performance
  // document is validated against the same list, after the cues themselves have passed.
  const std::vector<Cue>& session_cues = cues ? *cues : kNoCues;
  if (auto valid = validate_cues(session_cues, catalog); !valid) return valid;
  if (perform) {
    if (auto valid = validate_perform_settings(*perform); !valid) return valid;
  }
  if (perform_document) {
    if (auto valid = perform_document->validate(session_cues, catalog); !valid) return valid;
  }
  if (!valid_reference(media) || !valid_reference(source_b) || !valid_reference(audio))
    return invalid("media references");
  return {};
}

}  // namespace ov_model::session
