// Opening a still image or movie as the picture source, and following the
// loaded movie's events.
#include "ov_model/model/file_name.h"
#include "ov_model/model/model.h"

namespace ov_model::model {

ov_host::HostResult<ov_host::MediaInfo> Model::open_media(const std::string& text) {
  if (services.export_running)
    return ov_core::err(ov_host::HostError{ov_host::HostErrorKind::Busy,
                                           "Stop the active render or recording before opening a session."});
  // Kept absolute: the session refers to it from wherever it is saved.
  const auto path = absolute_path(text);
  if (!path) {
    set_problem(std::string(kEmptyPath));
    return ov_core::err(ov_host::HostError{ov_host::HostErrorKind::InvalidArgument, std::string(kEmptyPath)});
  }
  if (sources.recording.recording) apply(intent::Services{intent::services::SetRecording{false}});

  auto loaded = host->load_media(*path);
  if (!loaded) {
    // The previous media may be gone: take what the host has now.
    if (auto now = host->media_info(); !now) {
      set_problem(now.error().message);
    } else {
      media = *now;
    }
    if (auto now = host->transport_state(); !now) {
      set_problem(now.error().message);
    } else {
      transport = *now;
    }
    set_problem("Could not open " + file_name(*path) + ": " + loaded.error().message);
    return loaded;
  }

  sources.live = {};
  perform.live = false;
  media = *loaded;
  const double now = clock->now();
  frame_timing = FrameTiming{};
  frame_timing.shown_at = frame_timing.window_start = now;
  raise(changes::FRAME_STATISTICS);
  clear_live_triggers();
  media_path = path->string();
  stop_take_if_routing_changed();
  if (auto now_transport = host->transport_state(); now_transport) {
    transport = *now_transport;
  } else {
    transport.reset();
  }
  awaiting_transport = false;
  static_cast<void>(try_push_values());
  // What went wrong on the way is not worth a message once the picture shows.
  status.problem.reset();
  await_media_picture();
  if (media.hdr) status.status = "HDR movie: converted to SDR (Rec. 709) for the look and exports";

  toggle_play();
  performance_armed = false;
  end_current_pass();
  if (auto updated = try_update_performance_provider(); !updated) set_problem(updated.error().message);
  performance = std::make_shared<const ov_host::render::Performance>();
  ++pass_serial;
  if (auto updated = try_update_performance_provider(); !updated) set_problem(updated.error().message);
  return media;
}

void Model::media_event(const ov_host::MediaEvent& event) {
  if (event.info.generation != media.generation) return;  // from media that is gone
  const auto describe = [&] { media = event.info; };
  using Kind = ov_host::MediaEventKind;
  if (event.kind == Kind::Ready) shown_media = event.info.generation;
  if (!transport) {
    if (event.kind == Kind::Loaded || event.kind == Kind::Ready) describe();
    return;
  }
  ov_host::TransportState& t = *transport;
  switch (event.kind) {
    case Kind::Loaded:
    case Kind::Ready:
      describe();
      t.duration = event.info.duration;
      t.frame_rate = event.info.frame_rate;
      break;
    case Kind::Ended:
      if (t.seeking) break;
      if (const auto loop = active_loop_range()) {
        awaiting_transport = true;
        seek(loop->first);
      } else if (state.session.looping) {
        awaiting_transport = true;
        seek(0);
      } else {
        t.playing = false;
      }
      break;
    case Kind::Seeked:
      t.time = event.time;
      t.playing = event.playing;
      t.seeking = false;
      if (awaiting_transport) {
        // A loop restarts playing once the seek back has landed.
        awaiting_transport = false;
        if (event.finished) {
          if (auto played = host->play(); !played) {
            set_problem(played.error().message);
          } else {
            t.playing = true;
          }
        }
      }
      break;
    case Kind::RateChanged: t.playing = event.playing || awaiting_transport; break;
    case Kind::Tick:
      if (!t.seeking) t.time = event.time;
      // A stop always arrives as its own rate change or end. A tick's flag
      // may have been read before a play asked for just now (the one a loop
      // restarts with) reached the player, so it never stops the transport.
      if (event.playing || awaiting_transport) t.playing = true;
      break;
  }
}

}  // namespace ov_model::model
