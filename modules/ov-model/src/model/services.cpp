// The services group: live outputs, live inputs and recording, the agents'
// one-shot requests and the shut-down of the services. The movie export and
// the render queue keep their own arms.
#include <cmath>
#include <system_error>

#include "ov_fs/os_error.h"
#include "ov_model/model/model.h"
#include "ov_model/model/output_status.h"
#include "overloaded.h"

namespace ov_model::model {
namespace {

namespace services_intent = intent::services;
using prefs::Key;
using prefs::PrefValue;

constexpr std::uint32_t kMaxOutputHeight = 4096;
// The slot numbers handed to the host when a live input starts or stops.
constexpr std::uint32_t kMainPicture = 0;
constexpr std::uint32_t kSourceB = 1;
// Frames a second a measured rate needs to show, and to stay shown.
constexpr double kRateShownFrom = 5.0;
constexpr double kRateKeptFrom = 2.5;

// Having no default case lets a compiler warn when a kind is added; the last return only serves a
// value outside the enumeration.
Key on_off_key(ov_host::OutputKind kind) {
  switch (kind) {
    case ov_host::OutputKind::FrameShare: return Key::syphonOutput;
    case ov_host::OutputKind::Ndi: return Key::ndiOut;
    case ov_host::OutputKind::VirtualCamera: return Key::cameraOut;
    case ov_host::OutputKind::Display: return Key::displayOut;
  }
  return Key::syphonOutput;
}

}  // namespace

// apply_export has the first try, and an intent it accepts ends the call before the flags below
// are raised. Any other intent goes to its arm, and the catch-all at the end answers false for
// kinds with no arm here.
void Model::apply_services(ServiceIntent& intent) {
  if (apply_export(intent)) return;
  // False for the arms that leave the change flags alone.
  const bool handled = std::visit(
      Overloaded{
          [&](services_intent::DismissProblem&) {
            status.problem.reset();
            return true;
          },
          [&](services_intent::SetMenuBarMode& i) {
            services.menu_bar_enabled = i.on;
            persist_pref(Key::menuBarEnabled, PrefValue::of_bool(i.on));
            return true;
          },
          [&](services_intent::ListLiveSources& i) {
            list_live_sources(std::move(i.reply));
            return true;
          },
          [&](services_intent::CameraInstallChanged& i) {
            services.camera_install = i.state;
            raise(changes::SERVICES);
            return true;
          },
          [&](services_intent::MidiClock& i) {
            // A tempo or beat that is infinite or not a number reaches neither the host nor the
            // clock follower.
            if (!std::isfinite(i.bpm) || !std::isfinite(i.beat)) return false;
            // A refusal by the host is shown, but the model goes on to follow the clock all the
            // same.
            if (auto told = host->set_midi_clock(i.running, i.bpm, i.beat); !told) set_problem(told.error().message);
            follow_midi_clock(i.bpm, i.beat, clock->now(), i.running);
            return true;
          },
          [&](services_intent::ShowStatus& i) {
            status.status = i.text;
            return true;
          },
          [&](services_intent::SetOutputEnabled& i) {
            // The intent says only which output and whether it is on. The rest of the
            // configuration comes from the host's present state, and the result takes the same
            // path as a full ConfigureOutput.
            if (auto now = host->output_state(); !now) {
              set_problem(now.error().message);
            } else {
              configure_service_output(output_config(*now, i.kind, i.enabled));
            }
            return true;
          },
          [&](services_intent::ConfigureOutput& i) {
            configure_service_output(i.config);
            return true;
          },
          [&](services_intent::SetOutputHeight& i) {
            // A height above the limit is lowered, not refused: 5000 is sent and stored as 4096.
            const std::uint32_t height = std::min(i.height, kMaxOutputHeight);
            if (auto told = host->set_output_height(height); !told) {
              set_problem(told.error().message);
            } else {
              // Stored only after the host has taken the height, so a refused one doesn't come
              // back from the preferences.
              persist_pref(Key::outputHeight, PrefValue::of_integer(height));
              if (auto now = host->output_state()) output_state_event(*now);
            }
            raise(changes::SERVICES);
            return true;
          },
          [&](services_intent::SetRecording& i) {
            set_service_recording(i.on);
            return true;
          },
          [&](services_intent::SetRecordingsFolder& i) {
            services.recordings_folder = i.path;
            return true;
          },
          [&](services_intent::SetAudioInputDevice& i) {
            if (auto selected = host->set_audio_device(i.device_uid); !selected) {
              set_problem(selected.error().message);
            } else {
              // The empty text stands for the system's default input.
              persist_pref(Key::audioInputUID, PrefValue::of_string(i.device_uid.value_or("")));
            }
            return true;
          },
          [&](services_intent::StartLive& i) { return start_live(i.source, i.as_source_b); },
          [&](services_intent::StopLive& i) {
            stop_live(i.source_b);
            return true;
          },
          [&](services_intent::RenderPreview& i) {
            render_preview(std::move(i.reply), i.width, i.height, i.with_unprocessed);
            return true;
          },
          [&](services_intent::Explore& i) {
            explore(i.seed, i.mutate);
            return true;
          },
          [&](services_intent::StopServices&) {
            stop_services();
            return true;
          },
          [](auto&) { return false; },
      },
      intent);
  if (handled) raise(changes::TEXTS | changes::RENDER_QUEUE);
}

// Answers at once with an error if discovery can't start, and at once with the known sources if
// screens may not be captured or their fetch can't begin. Otherwise the reply waits in
// live.waiters for the screen fetch.
void Model::list_live_sources(LiveSourcesReply reply) {
  live.include_screen_sources = host->screen_capture_access();
  if (auto started = host->start_live_discovery(); !started) {
    reply.send(ov_core::err(started.error()));
    return;
  }
  if (!live.include_screen_sources) {
    reply.send(live_sources());
    return;
  }
  // One screen fetch answers every request made while it runs.
  if (!live.waiters.empty()) {
    live.waiters.push_back(std::move(reply));
    return;
  }
  if (auto asked = host->fetch_screen_sources(); !asked) {
    // The failure is recorded first, as an empty result with its message, and only then is the
    // list read for the reply. The caller still gets a list rather than an error.
    complete_screen_sources({{}, asked.error().message});
    reply.send(live_sources());
    return;
  }
  // A list with waiters in it is the sign that a fetch is running, so the first request joins only
  // after the host has accepted the fetch. Joining before a fetch that then failed would make
  // later requests wait for nothing.
  live.waiters.push_back(std::move(reply));
}

// The host decides first: a refused configuration leaves the stored preferences as they were. An
// accepted one stores the on/off choice for its kind, then whatever further settings that kind
// has.
void Model::configure_service_output(const ov_host::OutputConfig& config) {
  // Only switching an output on ends the audition; switching one off leaves it running.
  if (config.enabled) end_inspector_audition();
  if (auto configured = host->configure_output(config); !configured) {
    set_problem(configured.error().message);
    return;
  }
  persist_pref(on_off_key(config.kind), PrefValue::of_bool(config.enabled));
  switch (config.kind) {
    case ov_host::OutputKind::VirtualCamera:
      persist_pref(Key::cameraOutFit, PrefValue::of_integer(static_cast<std::int64_t>(config.fit)));
      break;
    case ov_host::OutputKind::Display:
      persist_pref(Key::displayOutScreen, PrefValue::of_integer(screen_number(config.screen_id)));
      persist_pref(Key::displayOutFit, PrefValue::of_integer(static_cast<std::int64_t>(config.fit)));
      break;
    case ov_host::OutputKind::Ndi: persist_pref(Key::ndiName, PrefValue::of_string(config.ndi_name)); break;
    case ov_host::OutputKind::FrameShare: break;
  }
  // The state is read back from the host, so the model shows what the host made of the request
  // rather than the request itself.
  if (auto now = host->output_state()) output_state_event(*now);
  raise(changes::SERVICES);
}

// Whether a recording runs is asked of the host, not of the model's own flag, so repeating a
// request that is already met does nothing.
void Model::set_service_recording(bool on) {
  auto now = host->recording_state();
  if (!now) {
    set_problem(now.error().message);
    return;
  }
  if (now->recording == on) return;
  if (!on) {
    if (auto stopped = host->stop_recording(); !stopped) set_problem(stopped.error().message);
    // The flag drops even when stopping reports an error; the host's state, read next, then brings
    // the model up to date.
    perform.live_recording = false;
    if (auto after = host->recording_state()) recording_state_event(*after);
    return;
  }
  // Only a running live input is recorded, and one recording at a time.
  if (!sources.live.live || now->finishing) return;
  end_inspector_audition();
  const std::filesystem::path folder = services.recordings_folder;
  std::error_code ec;
  // A folder that already exists is no error here, so ec is set only when the folder can't be had.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    set_problem(ov_fs::os_error_text(ec.value()));
    return;
  }
  auto name = host->recording_filename();
  if (!name) {
    set_problem(name.error().message);
    return;
  }
  if (name->empty()) return;
  sources.reveal_finished_recording = true;
  if (auto started = host->start_recording(folder / *name); !started) {
    set_problem(started.error().message);
  } else {
    perform.live_recording = true;
    status.status.reset();
    refresh_source_recording();
  }
  // Raised after a failed start as well as a good one.
  raise(changes::SERVICES);
}

// The result tells apply_services whether to raise its flags. It is false only when a running
// export turns the request away; a host failure still returns true, because the problem text has
// changed.
bool Model::start_live(const ov_host::LiveSource& source, bool as_source_b) {
  // A running export owns the picture.
  if (services.export_running) return false;
  end_inspector_audition();
  if (auto started = host->start_live(as_source_b ? kSourceB : kMainPicture, source); !started) {
    set_problem(started.error().message);
    return true;
  }
  if (auto now = host->live_state()) {
    live_state_event(*now);
    // Source B is shown only if the host reports the very source asked for, alike in kind and id.
    // If it still names another one, or isn't live yet, the call to show_source_b is left out.
    if (as_source_b && now->live && now->source_b && now->source_b->kind == source.kind &&
        now->source_b->id == source.id)
      show_source_b();
    if (!as_source_b) perform.live = now->live;
  }
  if (!as_source_b) stop_take_if_routing_changed();
  raise(changes::MEDIA);
  return true;
}

void Model::stop_live(bool source_b) {
  // If the host can't stop the input, the model is left alone and goes on showing it as live.
  if (auto stopped = host->stop_live(source_b ? kSourceB : kMainPicture); !stopped) {
    set_problem(stopped.error().message);
    return;
  }
  if (auto now = host->live_state()) live_state_event(*now);
  if (source_b) {
    // The Source B path is written into the session document, so dropping it calls for an
    // autosave. The main picture's branch changes only the live flag.
    state.source_b_path.reset();
    schedule_session_autosave();
  } else {
    perform.live = false;
    stop_take_if_routing_changed();
  }
  raise(changes::MEDIA);
}

void Model::render_preview(RenderPreviewReply reply, std::uint32_t width, std::uint32_t height,
                           bool with_unprocessed) {
  // The host gets one set of values, or two that differ only in the enabled parameter.
  std::vector<Bank> sets{values};
  if (with_unprocessed) {
    sets.push_back(values);
    sets.back()[index(ParamId::enabled)] = 0;  // the picture as it comes in
  }
  // The host answers from the background; the reply travels with it.
  auto shared_reply = std::make_shared<RenderPreviewReply>(std::move(reply));
  auto rendered = host->render_current_frame(sets, width, height, [shared_reply](auto images) {
    if (images) {
      shared_reply->send(std::move(*images));
    } else {
      shared_reply->send(ov_core::err(images.error()));
    }
  });
  if (!rendered) set_problem(rendered.error().message);
}

// mutate starts from the current base values and leaves the macros as they are. surprise works
// from the seed alone, so the macros go back to 0; otherwise old amounts would be laid over the
// new values.
void Model::explore(std::uint64_t seed, bool mutate) {
  auto explored = mutate ? core->mutate(base_values, seed, 0.5) : core->surprise(seed);
  if (!explored) {
    set_problem(explored.error().message);
    return;
  }
  // Comes after the core has succeeded, so a failure adds no undo step, and before base_values
  // changes, so the step can still capture the earlier values.
  record_undo(mutate ? "mutate" : "surprise");
  base_values = *explored;
  if (!mutate) macros.fill(0);
  apply_macros();
  await_look_picture();
}

void Model::stop_services() {
  // The list is emptied before the first reply goes out, so a request made in answer to one joins
  // a new list and not the one being walked.
  for (LiveSourcesReply& waiter : std::exchange(live.waiters, {}))
    waiter.send(ov_core::err(ov_host::HostError{ov_host::HostErrorKind::Cancelled, "Live source refresh cancelled"}));
  if (services.export_session)
    if (auto cancelled = services.export_session->cancel(); !cancelled) set_problem(cancelled.error().message);
  services.export_session.reset();
  services.export_events.reset();
  services.export_running = false;
  // Queued renders end with the run: none would be started again.
  if (auto cancelled = services.render_queue.cancel(std::nullopt); !cancelled) set_problem(cancelled.error().message);
  // Goes through the ordinary stop, so the live recording flag and the recording state follow as
  // they do for a stop request.
  if (auto now = host->recording_state(); now && now->recording) set_service_recording(false);
}

void Model::frame_processed(double gpu_time) {
  if (!std::isfinite(gpu_time) || gpu_time < 0) return;
  FrameTiming& t = frame_timing;
  // The shown figures are kept for the comparison at the end. The smoothed time moves with nearly
  // every frame, but a change is raised only when something on display differs.
  const std::optional<double> shown = t.gpu_time;
  const std::optional<double> rate = t.frame_rate;
  const double now = clock->now();
  // Each new frame counts for a tenth: a smoothed 10 followed by a frame of 20 gives 11. The first
  // frame is taken as it is, with nothing before it to blend with.
  t.smoothed = t.smoothed ? 0.1 * gpu_time + 0.9 * *t.smoothed : gpu_time;
  ++t.frames;
  // The shown time refreshes slowly enough to be read.
  if (!t.gpu_time || now - t.shown_at >= 0.25) {
    t.gpu_time = t.smoothed;
    t.shown_at = now;
  }
  if (now - t.window_start >= 1.0) {
    // Divides by the time that really passed, since a window closes on the first frame at or after
    // one second: 30 frames in 1.2 seconds give 25.
    const double measured = static_cast<double>(t.frames) / (now - t.window_start);
    // A rate shows from 5 frames a second and stays down to half that: one
    // played at about 5 a second measures either side of it window by
    // window, and the readout would blink.
    const double least = t.frame_rate ? kRateKeptFrom : kRateShownFrom;
    // At a measured 4, a rate already on display stays, while one not yet shown remains hidden.
    t.frame_rate = measured >= least ? std::optional(measured) : std::nullopt;
    t.frames = 0;
    t.window_start = now;
  }
  if (t.gpu_time != shown || t.frame_rate != rate) raise(changes::FRAME_STATISTICS);
}

}  // namespace ov_model::model
