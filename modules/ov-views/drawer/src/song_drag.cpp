// The song timeline's gestures on the drawer: presses, drags and hovers in
// the lane turned into placements, seeks and the picture scrub.
#include <algorithm>

#include "drawer_views.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/modulation/modulation_drawer.h"

namespace ov_views::shell::modulation {

namespace {

namespace song_intent = ov_model::intent::audio;
using song_timeline::SongDragMode;
using song_timeline::SongValues;
using song_timeline::SongZone;

}  // namespace

const std::shared_ptr<const std::vector<double>>& ModulationDrawer::song_levels() {
  const SongValues song = SongValues::read(host_->model());
  song_timeline::SongTimelineState::WaveformKey key{song.path, song.ready, song.duration};
  if (!song_.waveform || !(song_.waveform->key == key)) {
    std::vector<double> levels;
    if (const auto& host = host_->model().host)
      if (auto read = host->audio_waveform(true)) levels = std::move(*read);
    song_.waveform = {std::move(key), std::make_shared<const std::vector<double>>(std::move(levels))};
  }
  return song_.waveform->levels;
}

void ModulationDrawer::place_song(const song_timeline::Placement& placement) {
  port_->dispatch(ov_model::intent::Audio{song_intent::PlaceSong{placement.in, placement.out, placement.starts_at}});
}

bool ModulationDrawer::press_song_lane(double x, double y) {
  const auto& bounds = *song_.lane_bounds;
  if (!bounds || song_.drag_mode || host_->modal_up()) return false;
  const SongValues song = SongValues::read(host_->model());
  const auto range = song_timeline::view_range(song, song_);
  SongDragMode mode = SongDragMode::Scrub;
  switch (song_timeline::zone_at(song, range, bounds->w, x, y)) {
    case SongZone::InEdge: mode = SongDragMode::TrimIn; break;
    case SongZone::OutEdge: mode = SongDragMode::TrimOut; break;
    case SongZone::Body: mode = SongDragMode::Move; break;
    case SongZone::Empty:
      if (song.movie) {
        auto token = begin_song_drag();
        if (!token) return false;
        song_.scrub_token = token;
      }
      break;
  }
  song_.drag_in = song.in;
  song_.drag_out = song.effective_out();
  song_.drag_starts_at = song.starts_at;
  song_.drag_view_start = range.start;
  song_.drag_view_end = range.end;
  song_.drag_x = float(x);
  song_.drag_mode = mode;
  // A click on the ruler or an empty place seeks there at once.
  continue_song_drag(x);
  redraw();
  return true;
}

void ModulationDrawer::continue_song_drag(double x) {
  const auto& bounds = *song_.lane_bounds;
  if (!song_.drag_mode || !bounds) return;
  const SongValues song = SongValues::read(host_->model());
  if (*song_.drag_mode == SongDragMode::Scrub) {
    const double t = song_timeline::scrub_time(song_, bounds->w, x);
    if (song.movie) {
      port_->dispatch(ov_model::intent::Seek{t});
    } else {
      port_->dispatch(ov_model::intent::Audio{song_intent::SeekSong{t}});
    }
    return;
  }
  place_song(song_timeline::drag_placement(song, song_, bounds->w, x));
}

void ModulationDrawer::end_song_drag() {
  const bool was = song_.drag_mode || song_.hover || song_.scrub_token;
  song_.drag_mode.reset();
  song_.hover.reset();
  if (auto token = std::exchange(song_.scrub_token, std::nullopt)) release_song_drag(*token);
  if (was) redraw();
}

void ModulationDrawer::hover_song_lane(std::optional<std::pair<double, double>> at) {
  if (!at) {
    if (std::exchange(song_.hover, std::nullopt)) redraw();
    return;
  }
  const auto& bounds = *song_.lane_bounds;
  if (song_.drag_mode || !bounds) return;
  const SongValues song = SongValues::read(host_->model());
  const auto zone = song_timeline::zone_at(song, song_timeline::view_range(song, song_), bounds->w, at->first, at->second);
  if (song_.hover == zone) return;
  song_.hover = zone;
  redraw();
}

std::optional<model_host::SongScrubToken> ModulationDrawer::begin_song_drag() {
  return host_->begin_song_scrub(content_.data());
}

void ModulationDrawer::release_song_drag(const model_host::SongScrubToken& token) {
  // A stale token (another scrub began, or the model already left this one)
  // changes nothing. Leaving the scrub clears the host's record of it.
  if (host_->shut_down() || host_->song_scrub() != token) return;
  host_->dispatch_system(ov_model::intent::Perform{ov_model::perform_controller::intent::EndScrub{false}});
}

}  // namespace ov_views::shell::modulation
