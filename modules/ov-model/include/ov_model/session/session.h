// The saved state of a working session: one versioned JSON document, read
// and validated as a whole and written in one canonical form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/json/reader.h"
#include "ov_core/result.h"
#include "ov_model/session/asset.h"
#include "ov_model/session/catalog.h"
#include "ov_model/session/lanes.h"
#include "ov_model/session/perform.h"
#include "ov_model/session/problem.h"
#include "ov_model/session/records.h"

namespace ov_model::session {

// The version every document the application builds carries.
inline constexpr std::int64_t kSessionVersion = 3;
// Largest session file or serialised document, in bytes.
inline constexpr std::size_t kMaxSessionBytes = 16'777'216;

// A failure of the JSON reader, with where it was found.
using ReadError = ov_core::json::ReadError;

struct Session {
  std::int64_t version = kSessionVersion;
  std::string look_id;
  NumberMap parameters;
  NumberMap macros;
  TextMap modulation_targets;
  std::optional<Asset> media;
  std::optional<Asset> source_b;
  std::optional<Asset> audio;
  std::string audio_source;
  double song_in = 0;
  double song_out = 0;
  double song_offset = 0;
  bool song_in_render = false;
  double playhead = 0;
  bool looping = false;
  std::int64_t codec = 0;
  double loop_blend = 0;
  double feedback_warmup = 0;
  std::vector<Lane> lanes;
  std::vector<Hit> hits;
  std::optional<std::vector<Cue>> cues;
  std::optional<Id> selected_cue_id;
  std::optional<PerformSettings> perform;
  std::optional<PerformDocument> perform_document;
  std::optional<GlobalModulation> global_modulation;

  // A fresh document for a look and its values.
  static Session create(std::string look_id, NumberMap parameters, NumberMap macros);

  // The document in `bytes`, unvalidated; nothing partial on failure.
  static ov_core::Result<Session, ReadError> from_json_slice(std::string_view bytes);
  // Parse, classify a failure for the user, validate.
  static ov_core::Result<Session, Problem> decode(std::string_view bytes,
                                                  const ParameterCatalog& catalog);
  // Read a regular file of at most kMaxSessionBytes and decode it.
  static ov_core::Result<Session, Problem> read(const std::filesystem::path& path,
                                                const ParameterCatalog& catalog);

  // Every limit and consistency rule; the first failing check decides.
  ov_core::Result<void, Problem> validate(const ParameterCatalog& catalog) const;

  // The canonical bytes of the validated document (no BOM, no final line feed).
  ov_core::Result<std::string, Problem> data(const ParameterCatalog& catalog) const;

  bool operator==(const Session&) const = default;
};

// Exactly "off", "file", "movie" or "input".
bool audio_source(std::string_view text);

}  // namespace ov_model::session
