#include "ov_app/windowed/source_launch.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "ov_app/runtime.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_model/model/output_status.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/model_host.h"

namespace ov_app::source_launch {

namespace {

namespace intent = ov_model::intent;
using ov_host::LiveKind;
using ov_host::OutputKind;

// While a dialog is up the launch's intents are dropped: the dialog owns the
// model until it closes.
void dispatch(ModelHost& host, ov_model::Intent intent) {
  if (host.modal_up()) return;
  ov_ui::update([&] { host.dispatch_system(std::move(intent)); });
}

LiveKind live_kind(const std::string& kind) {
  if (kind == "camera") return LiveKind::Camera;
  if (kind == "display") return LiveKind::Display;
  if (kind == "window") return LiveKind::Window;
  return LiveKind::FrameShare;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

void configure_output(ModelHost& host, OutputKind kind, const LaunchOptions& options) {
  const auto state = host.model().host->output_state();
  ov_host::OutputConfig config = ov_model::output_config(state ? *state : ov_host::OutputState{}, kind, true);
  if (kind == OutputKind::Display) config.screen_id = *options.display_out;
  if (kind == OutputKind::Ndi) config.ndi_name = *options.ndi;
  // Frame sharing and the network output ignore the fit.
  if (kind == OutputKind::FrameShare || kind == OutputKind::Ndi) config.fit = ov_host::OutputFit::Fit;
  dispatch(host, intent::Services{intent::services::ConfigureOutput{config}});
  if (kind != OutputKind::Ndi) return;
  // Without the runtime the output stays off: the person who asked for it
  // hears why.
  const auto capabilities = host.model().host->output_capabilities();
  const bool available = capabilities && std::ranges::any_of(*capabilities, [](const ov_host::OutputCapability& c) {
                           return c.kind == OutputKind::Ndi && c.available;
                         });
  if (!available) std::fprintf(stderr, "orvelune: ndi: %s\n", ov_model::ndi_status({}, false).c_str());
}

// Of the asked length, what the movie must hold for the run to succeed.
constexpr double kShortestShare = 0.75;

std::string seconds_text(double seconds) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

std::chrono::nanoseconds span(double seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

}  // namespace

struct LiveRun::State : std::enable_shared_from_this<State> {
  ModelHost& host;
  Ending ending;
  LiveKind kind;
  // As the person typed it: a failure speaks their words, not the host's.
  std::string typed_kind;
  std::string filter;
  std::optional<std::filesystem::path> record_path;
  double record_seconds;
  // Each limit counts the run's own waiting since its last progress. A
  // software device compiles each kernel as a picture first needs it, which
  // with a cold shader cache on a busy machine takes longer than a limit by
  // itself: a kernel made or done compiling is progress too. And the time
  // the interface thread spent on other work (laying out and drawing the
  // window, which the picture waits behind) or waiting for a core is none
  // of the source's.
  double waited_seconds = 0;
  double polled_at = 0;
  double busy_at = 0;
  std::optional<ov_host::KernelBuilds> kernels;
  std::optional<ov_host::LiveSource> found;
  // The preview's frame count when the live source first delivered: once it
  // moves the window shows the live picture.
  std::optional<std::pair<double, std::uint64_t>> shown_mark;
  double recorded_length = 0;  // the recorder's seconds when it was asked to stop
  Stage stage = Stage::Searching;
  ov_ui::Task timer;

  State(ModelHost& h, Ending e, const LiveOption& live, std::optional<std::filesystem::path> path, double seconds)
      : host(h), ending(std::move(e)), kind(live_kind(live.kind)), typed_kind(live.kind), filter(live.name),
        record_path(std::move(path)), record_seconds(seconds) {}

  void later(double seconds, void (State::*step)()) {
    timer = ov_ui::after(span(seconds), [weak = weak_from_this(), step] {
      if (auto self = weak.lock()) ((*self).*step)();
    });
  }
  // The application ended underneath the run.
  bool gone() {
    if (!host.shut_down()) return false;
    stage = Stage::Ended;
    return true;
  }
  void end_with(const std::string& message) {
    stage = Stage::Ended;
    ending.fail(message);
  }

  void progressed() {
    waited_seconds = 0;
    polled_at = ov_ui::now();
    busy_at = ov_ui::busy_seconds();
  }
  // The engine's kernels now; any change since the last reading is progress.
  void watch_kernels() {
    const auto now = host.model().host->kernel_builds();
    if (!now) return;
    if (kernels && *kernels != *now) progressed();
    kernels = *now;
  }
  // Whether the run has waited `allowed` seconds since the last progress.
  bool waited(double allowed) {
    watch_kernels();
    const double now = ov_ui::now();
    const double busy = ov_ui::busy_seconds();
    // Where the system keeps no count, a poll that came late still tells.
    waited_seconds += std::clamp(now - polled_at - (busy - busy_at), 0.0, 2 * kPollSeconds);
    polled_at = now;
    busy_at = busy;
    return waited_seconds >= allowed;
  }
  // What the run waited for when it gave up, and whether kernels were still
  // compiling then.
  void gave_up(const std::string& waiting_for) {
    end_with(kernels && kernels->building > 0 ? waiting_for + ": the engine was still building kernels" : waiting_for);
  }

  void begin() {
    progressed();
    watch_kernels();
    search();
  }

  void search() {
    if (gone()) return;
    auto listed = host.model().live_sources();
    const auto sources = listed ? std::move(*listed) : std::vector<ov_host::LiveSource>{};
    const std::string wanted = lower(filter);
    for (const auto& source : sources) {
      if (source.kind == kind && lower(source.name).find(wanted) != std::string::npos) {
        found = source;
        break;
      }
    }
    if (!found) {
      if (waited(kDeadlineSeconds)) return gave_up("no live source '" + typed_kind + ":" + filter + "'");
      return later(kPollSeconds, &State::search);
    }
    dispatch(host, intent::Services{intent::services::StartLive{*found, false}});
    if (!record_path) {
      stage = Stage::Ended;  // the live input stays the user's
      return;
    }
    stage = Stage::WaitingForFrame;
    wait_for_frame();
  }

  void wait_for_frame() {
    if (gone()) return;
    const ov_host::LiveState& live = host.model().sources.live;
    if (!live.live || live.width <= 0) {
      if (waited(kDeadlineSeconds)) return gave_up("live source did not produce a frame");
      return later(kPollSeconds, &State::wait_for_frame);
    }
    // Whatever is at the path stays as it is.
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(*record_path, ignored)))
      return end_with(record_path->string() + " already exists");
    // While the window comes up the program draws nothing, and a recording
    // started then would hold a few frames and a gap.
    const auto& shown = host.model().frame_timing;
    const std::pair now{shown.window_start, shown.frames};
    if (!shown_mark) {
      // The source's first frame: the window's wait starts from it.
      shown_mark = now;
      progressed();
    }
    if (*shown_mark == now) {
      if (waited(kDeadlineSeconds)) return gave_up("the window did not show the live source");
      return later(kPollSeconds, &State::wait_for_frame);
    }
    const auto problem_before = host.model().status.problem;
    dispatch(host, intent::Sources{intent::sources::StartRecording{launch_media_path(*record_path).string()}});
    if (!host.model().sources.recording.recording) {
      // The recorder's refusal says why, in the words an export would use.
      const auto& problem = host.model().status.problem;
      return end_with(problem && problem != problem_before ? *problem : "could not start live recording");
    }
    stage = Stage::Recording;
    progressed();
    record();
  }

  // The length counts from the first recorded frame, whenever it came.
  void record() {
    if (gone()) return;
    const auto read = host.model().host->recording_state();
    const ov_host::RecordingState state = read ? *read : ov_host::RecordingState{};
    if (state.error) return end_with("Recording failed: " + *state.error);
    if (state.seconds < record_seconds && !waited(record_seconds + kDeadlineSeconds))
      return later(kPollSeconds, &State::record);
    recorded_length = state.seconds;
    stop();
  }

  void stop() {
    if (gone()) return;
    stop_recording(host);
    stage = Stage::Stopping;
    progressed();
    wait_for_finish();
  }

  void wait_for_finish() {
    if (gone()) return;
    const auto read = host.model().host->recording_state();
    const ov_host::RecordingState state = read ? *read : ov_host::RecordingState{};
    if (state.error) return end_with("Recording failed: " + *state.error);
    if (state.recording || state.finishing) {
      if (waited(kDeadlineSeconds)) return gave_up("live recording did not finish");
      return later(kPollSeconds, &State::wait_for_finish);
    }
    // A first frame that came too late for the limit leaves a movie much
    // shorter than asked, which is no success.
    if (recorded_length < kShortestShare * record_seconds)
      return end_with("Recording failed: the movie holds " + seconds_text(recorded_length) + " s of the " +
                      seconds_text(record_seconds) + " s asked");
    stage = Stage::Finished;
    host.shutdown();
    ending.quit();
  }
};

LiveRun::LiveRun(std::shared_ptr<State> state) : state_(std::move(state)) {}
LiveRun::~LiveRun() = default;
Stage LiveRun::stage() const { return state_->stage; }

void stop_recording(ModelHost& host) { dispatch(host, intent::Services{intent::services::SetRecording{false}}); }

std::unique_ptr<LiveRun> start(ModelHost& host, const LaunchOptions& options, Ending ending) {
  dispatch(host, intent::Sources{intent::sources::RestoreOutputs{}});
  if (options.source_b)
    dispatch(host, intent::Inspector{intent::inspector::SetSourceB{launch_media_path(*options.source_b).string()}});
  // In this order whatever the order on the command line.
  if (options.syphon) configure_output(host, OutputKind::FrameShare, options);
  if (options.display_out) configure_output(host, OutputKind::Display, options);
  if (options.ndi) configure_output(host, OutputKind::Ndi, options);
  if (options.camera_out) configure_output(host, OutputKind::VirtualCamera, options);
  if (!options.live) return nullptr;

  const LiveKind kind = live_kind(options.live->kind);
  dispatch(host, intent::Sources{intent::sources::DiscoverLiveSources{}});
  if ((kind == LiveKind::Display || kind == LiveKind::Window) && !host.model().sources.screen_sources_requested)
    dispatch(host, intent::Sources{intent::sources::FetchScreenSources{}});
  std::optional<std::filesystem::path> path;
  if (options.record_live) path = *options.record_live;
  auto state = std::make_shared<LiveRun::State>(host, std::move(ending), *options.live, std::move(path),
                                                options.record_seconds.value_or(kDefaultRecordSeconds));
  // The run starts from the event loop, as a task of its own.
  state->timer = ov_ui::spawn([weak = std::weak_ptr<LiveRun::State>(state)] {
    if (auto self = weak.lock()) self->begin();
  });
  return std::unique_ptr<LiveRun>(new LiveRun(std::move(state)));
}

}  // namespace ov_app::source_launch
