// What an exported movie will contain and how it is treated, gathered from
// the model before an export or a queued render, with the two short texts
// the interface shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ov_model::model {

struct ExportSummary {
  std::optional<std::string> song_name;
  std::string audio_source;
  double frame_rate = 0;
  double duration = 0;
  double song_in = 0;
  double song_offset = 0;
  double loop_in = 0;
  double loop_out = 0;
  std::uint64_t look_changes = 0;
  std::uint64_t sequence_steps = 0;
  std::uint64_t recorded_lanes = 0;
  std::uint64_t modulators = 0;  // enabled ones of the Every Look bank
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool is_movie = false;
  bool song_in_render = false;
  bool has_initial_look = false;
  bool outside_arrange = false;
  bool live_look_held = false;
  bool no_recorded_moves = false;

  // The picture and the sound the file holds.
  std::string delivery() const;
  // How the picture and the sound are treated.
  std::string treatment() const;
};

}  // namespace ov_model::model
