/*
 * Describes a render in words. Model::export_summary() collects the facts from the session, the
 * media and the performance, and delivery() and treatment() build their texts from those fields
 * alone. The treatment text also goes along with renders put in the queue.
 */
#include "ov_model/model/export_summary.h"

#include <charconv>

#include "ov_core/utf8.h"
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

// Fixed decimals without the C locale, which the application takes from the
// environment.
std::string fixed(double value, int decimals, bool signed_always = false) {
  // A number too long for the buffer gives "0". With signed_always, 1.5 at two decimals becomes
  // "+1.50", and zero gets a plus as well.
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string out = ec == std::errc() ? std::string(text, end) : std::string("0");
  if (signed_always && out.front() != '-') out.insert(out.begin(), '+');
  return out;
}

// Only 1 is singular, so 0 gives "0 look changes". The noun must form its plural with a plain s.
std::string counted(std::uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

// Leaves out what is unknown: the size needs both sides, and the duration appears only along with
// a frame rate. 1920 by 1080 at 24 fps and 12.34 s gives "Whole movie · 1920 × 1080 · 24.00 fps ·
// 12.3 s".
std::string ExportSummary::delivery() const {
  std::string text = "Whole movie";
  if (width != 0 && height != 0) text += " · " + std::to_string(width) + " × " + std::to_string(height);
  if (frame_rate > 0) text += " · " + fixed(frame_rate, 2) + " fps · " + fixed(duration, 1) + " s";
  text += '\n';
  if (audio_source == "off") {
    text += "Audio: original movie track, if present · Audio modulation off";
  } else if (audio_source == "file") {
    text += song_in_render ? "Audio: " + song_name.value_or("None")
                           : "Audio: original movie track · Song controls effects only";
  } else if (audio_source == "input") {
    text += "Audio: original movie track · Live input is not recorded";
  } else {
    text += "Audio: original movie track, if present";
  }
  // Only a loop with some length is mentioned; equal ends add nothing.
  if (loop_out > loop_in) text += "\nPreview loop In/Out is ignored; the whole movie renders.";
  return text;
}

// An initial look alone already makes this a timeline, reading "Timeline · 0 look changes".
// Recorded lanes are counted only in that case; otherwise the text just says whether there are
// recorded moves.
std::string ExportSummary::treatment() const {
  std::string text;
  if (has_initial_look || look_changes != 0) {
    text = "Treatment: Timeline · " + counted(look_changes, "look change");
    if (recorded_lanes != 0) text += " · " + counted(recorded_lanes, "recorded control lane");
  } else if (no_recorded_moves) {
    text = "Treatment: current settings";
  } else {
    text = "Treatment: current settings and recorded control moves";
  }
  if (modulators != 0) text += "\nEvery Look bank: " + counted(modulators, "modulator") + " · current session settings";
  text += '\n';
  if (audio_source == "off") {
    text += "Audio reaction: off";
  } else if (audio_source == "input") {
    text += "Audio reaction: live input cannot be reproduced in a file render; use the movie soundtrack or a song.";
  } else if (audio_source == "file") {
    text += "Audio reaction: " + song_name.value_or("song") + " · song In " + fixed(song_in, 2) + " s · offset " +
            fixed(song_offset, 2, true) + " s";
  } else {
    text += "Audio reaction: the movie soundtrack, analyzed, when it has one";
  }
  return text;
}

ExportSummary Model::export_summary() const {
  const session::Session& session = state.session;
  const auto& document = session.perform_document;
  ExportSummary summary;
  if (state.song) {
    const std::string name = state.song->filename().native();
    // A file name can hold bytes that are not UTF-8. Such a name is left out, and the texts then
    // say "None" or "song".
    if (!name.empty() && ov_core::utf8::is_valid(name)) summary.song_name = name;
  }
  summary.audio_source = session.audio_source;
  summary.frame_rate = media.frame_rate;
  summary.duration = media.duration;
  summary.song_in = session.song_in;
  summary.song_offset = session.song_offset;
  if (document && document->loop_range) {
    summary.loop_in = document->loop_range->start;
    summary.loop_out = document->loop_range->end;
  }
  if (document) {
    summary.look_changes = document->events.size();
    summary.sequence_steps = document->steps.size();
    summary.has_initial_look = document->initial.has_value();
  }
  summary.recorded_lanes = performance->lanes.size();
  // Counts the global modulators that are both visible and enabled; those of the look itself are
  // not included.
  for (ModulatorSlot slot = 0; slot < core->schema().modulator_count; ++slot)
    if (modulator_visible(slot, true) && modulator_enabled(slot, true)) ++summary.modulators;
  summary.width = media.width;
  summary.height = media.height;
  summary.is_movie = media.kind == ov_host::MediaKind::Movie;
  summary.song_in_render = session.song_in_render;
  // No document counts as outside the arrange workspace, so live_look_held below can be true only
  // with a document.
  summary.outside_arrange = !document || document->workspace != "arrange";
  summary.live_look_held = !summary.outside_arrange && perform.program_held;
  // Hits count as moves too, so a performance without lanes but with a hit is not empty.
  summary.no_recorded_moves = performance->lanes.empty() && performance->hits.empty();
  return summary;
}

}  // namespace ov_model::model
