// The song: loading it, choosing the analysed sound, placing the song against
// the picture and playing or seeking it.
#include <cmath>

#include "ov_model/model/file_name.h"
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

// The shortest piece of song that can be placed.
constexpr double kShortestSong = 0.05;

}  // namespace

// A file the host can't load leaves the previous song in place. After a good load the length is 0
// and the song not ready, so place_song sets no upper limit and seek_song holds its seeks back.
bool Model::load_song(const std::filesystem::path& path) {
  if (auto loaded = host->load_audio_file(path); !loaded) {
    set_problem(loaded.error().message);
    return false;
  }
  perform.pending_song_seek.reset();
  state.song = path;
  state.session.audio = session::Asset::create(path, std::nullopt);
  perform.song_ready = false;
  perform.playhead = 0;
  perform.song_duration = 0;
  // A refused source is reported, but the song stays loaded and the call still returns true.
  if (auto told = host->set_audio_source(ov_host::AudioSource::File); !told) {
    set_problem(told.error().message);
  } else {
    state.session.audio_source = "file";
  }
  stop_take_if_routing_changed();
  return true;
}

void Model::place_song(double song_in, double song_out, double offset) {
  // The minimum and maximum skip a NaN operand.
  const double duration = perform.song_duration;
  if (duration > 0) {
    // In a song 10 seconds long, a start of 12 becomes 9.95. An end of 9.97 is then less than 0.05
    // past the start and becomes 0. The outer maximum keeps the start from going negative when the
    // song is shorter than 0.05.
    song_in = std::fmax(std::fmin(song_in, duration - kShortestSong), 0);
    song_out = song_out > song_in + kShortestSong ? std::fmin(song_out, duration) : 0;
  } else {
    song_in = std::fmax(song_in, 0);
    song_out = song_out > song_in + kShortestSong ? song_out : 0;
  }
  set_song_placement({song_in, song_out, offset, state.session.song_in_render});
}

void Model::set_song_placement(const ov_host::SongPlacement& placement) {
  // An unusable placement is dropped without a message. Only the offset may be negative.
  if (!std::isfinite(placement.start) || !std::isfinite(placement.end) || !std::isfinite(placement.offset) ||
      placement.start < 0 || placement.end < 0)
    return;
  if (auto placed = host->set_song_placement(placement); !placed) {
    set_problem(placed.error().message);
    return;
  }
  state.session.song_in = placement.start;
  state.session.song_out = placement.end;
  state.session.song_offset = placement.offset;
  state.session.song_in_render = placement.in_render;
  stop_take_if_routing_changed();
}

// A source that can't be selected is neither autosaved nor remembered.
void Model::set_session_audio_source(ov_host::AudioSource source, const std::optional<std::string>& uid) {
  if (!select_audio_source(source, uid)) return;
  schedule_session_autosave();
  raise(changes::PERFORMANCE);
  remember_audio_source(source, uid);
}

void Model::set_song(const std::string& text) {
  const auto path = absolute_path(text);
  if (!path) {
    set_problem(std::string(kEmptyPath));
    return;
  }
  // Compared before load_song replaces state.song; afterwards the two would always match. The same
  // file loaded again keeps its placement, while another song starts with zeros.
  const bool same = state.song && state.song->compare(*path) == 0;
  const double song_in = state.session.song_in;
  const double song_out = state.session.song_out;
  const double offset = state.session.song_offset;
  if (!load_song(*path)) return;
  if (same) {
    place_song(song_in, song_out, offset);
  } else {
    place_song(0, 0, 0);
  }
  if (auto playing = host->set_audio_file_playing(true); !playing) {
    set_problem(playing.error().message);
  } else {
    perform.song_playing = true;
  }
  schedule_session_autosave();
  raise(changes::PERFORMANCE | changes::TRANSPORT);
}

void Model::seek_song(double t) {
  // Any new seek, even one refused below, cancels the one still waiting, so an older position
  // can't be applied later.
  perform.pending_song_seek.reset();
  if (!std::isfinite(t) || media.kind == ov_host::MediaKind::Movie || state.session.audio_source != "file" ||
      !state.song)
    return;
  // Written as a negated comparison so that a length that is not a number also counts as not
  // ready.
  if (!perform.song_ready || !(perform.song_duration > 0)) {
    // Performed once the song is ready.
    perform.pending_song_seek = perform_controller::PendingSongSeek{*state.song, t};
    return;
  }
  if (auto sought = host->seek_audio_file(t); !sought) {
    set_problem(sought.error().message);
    return;
  }
  perform.playhead = t;
  state.session.playhead = t;
  raise(changes::TRANSPORT);
}

}  // namespace ov_model::model
