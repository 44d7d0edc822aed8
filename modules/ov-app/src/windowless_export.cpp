#include "ov_app/windowless_export.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "orvelune/exec/queue.h"
#include "ov_model/model/render_queue.h"
#include "ov_app/program_start.h"

namespace ov_app {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void tell_if_drawn_smaller(const ov_model::model::Model& model) {
  if (model.services.export_presentation.drawn_smaller)
    std::fprintf(stderr, "orvelune: export: %s\n", ov_model::model::kDrawnSmallerText);
}

// The host writes the still as a 16-bit PNG that never replaces an existing
// file.
void export_still(ov_model::model::Model& model, const fs::path& destination) {
  auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<void, ov_host::HostError>>();
  model.dispatch(ov_model::Intent{ov_model::intent::ExportStill{destination.string(), std::move(reply), false}});
  auto written = answer.try_take();
  if (!written) fail("export did not return a result");
  if (!*written) fail(written->error().message);
  tell_if_drawn_smaller(model);
}

void service(ov_model::model::Model& model, ov_model::ServiceIntent intent) {
  model.dispatch(ov_model::intent::Services{std::move(intent)});
}

// Progress, frame rate and preview reports: any change shows the export is
// alive.
class ExportActivity {
 public:
  std::uint64_t count(const ov_model::model::ServiceState& services) {
    const Reading now{services.export_progress, services.export_presentation.frames_per_second,
                      services.export_presentation.preview_time};
    if (now != last_) ++count_;
    last_ = now;
    return count_;
  }

 private:
  struct Reading {
    double progress = -1, frames_per_second = -1, preview_time = -1;
    bool operator==(const Reading&) const = default;
  };
  Reading last_;
  std::uint64_t count_ = 0;
};

void export_movie(ov_model::model::Model& model, ExportCodec codec, const fs::path& destination,
                  const Interruption& interruption) {
  namespace services = ov_model::intent::services;
  auto& main = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto& session = model.state.session;
  // Nobody sees previews here: the export skips scaling and encoding them.
  service(model, services::StartExport{destination.string(), session.loop_blend, session.feedback_warmup,
                                       static_cast<std::uint32_t>(codec), false, false});
  if (model.services.export_running) {
    // The export reads the movie with a decoder of its own; the preview's
    // player, its decoded frames and its decoder's threads serve no window
    // here, so they go before the export's peak.
    if (auto cleared = model.host->clear_media(); !cleared) fail(cleared.error().message);
    ExportActivity activity;
    const auto tick = [&] {
      service(model, services::ServiceTick{false});
      return model.services.export_running;
    };
    const auto seen = [&] { return activity.count(model.services); };
    const auto tick_until_interrupted = [&] { return interruption.signal() == 0 && tick(); };
    const WaitOutcome waited = pump_export(main, tick_until_interrupted, seen, kExportStallLimit);
    if (interruption.signal() != 0) {
      service(model, services::CancelExport{});
      main.pumpUntil([&] { return !tick(); }, 30s);
      return;
    }
    if (waited == WaitOutcome::Stalled) {
      service(model, services::CancelExport{});
      // Give the cancelled export a moment to take its working files away.
      main.pumpUntil([&] { return !tick(); }, 10s);
      fail("export stopped making progress and was cancelled");
    }
  }
  if (model.status.problem) fail(*model.status.problem);
  const auto& notice = model.services.export_presentation.notice;
  if (notice && notice->kind == ov_model::model::ExportNotice::Kind::Cancelled) fail("export was cancelled");
  tell_if_drawn_smaller(model);
}

}  // namespace

WaitOutcome pump_export(orvelune::exec::PumpedMainQueue& main, const std::function<bool()>& tick,
                        const std::function<std::uint64_t()>& activity, std::chrono::steady_clock::duration limit) {
  std::uint64_t seen = activity();
  auto quiet_since = std::chrono::steady_clock::now();
  for (;;) {
    main.pumpUntil([] { return false; }, 10ms);
    if (!tick()) return WaitOutcome::Finished;
    const auto now = std::chrono::steady_clock::now();
    if (const std::uint64_t current = activity(); current != seen) {
      seen = current;
      quiet_since = now;
    } else if (now - quiet_since >= limit) {
      return WaitOutcome::Stalled;
    }
  }
}

ExportCodec export_codec(const LaunchOptions& options, std::int64_t current) {
  if (options.codec) return *options.codec;
  const auto held = current >= 0 && current <= 3 ? static_cast<ov_host::ExportCodec>(current)
                                                 : ov_host::ExportCodec::ProRes422HQ;
  const fs::path destination = options.export_path ? fs::path(*options.export_path) : fs::path();
  return static_cast<ExportCodec>(ov_model::render_queue::codec_for_name(destination, held));
}

void run_windowless_export(const LaunchOptions& options, std::unique_ptr<Runtime> runtime,
                           const Interruption& interruption) {
  const fs::path destination = *options.export_path;
  std::unique_ptr<ov_model::model::Model> model = runtime->take_model();
  runtime->release_shared();
  // What the engine left for the main queue runs while the model lives; then
  // the engine goes, joining its threads, and what its going left runs:
  // nothing of it is left for the static destructors.
  auto& main = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto release = [&main, &model] {
    const auto drain = [&main] {
      while (main.pump() > 0) {
      }
    };
    drain();
    model.reset();
    drain();
  };
  std::error_code ec;
  const bool was_there = fs::exists(fs::symlink_status(destination, ec));
  if (model->media.kind == ov_host::MediaKind::Movie) {
    export_movie(*model, export_codec(options, model->state.session.codec), destination, interruption);
  } else {
    // A still has one form; a codec given for it would be silently dropped.
    if (options.codec) fail("--codec is for movies: a still is written as a 16-bit PNG");
    export_still(*model, destination);
  }
  if (interruption.signal() != 0) {
    // The export never replaces a file, so whatever is there now is its own.
    release();
    if (!was_there) fs::remove(destination, ec);
    std::fflush(stdout);
    std::fputs("orvelune: export interrupted: nothing was written\n", stderr);
    std::fflush(stderr);
    std::_Exit(interruption.status());
  }
  // Success is the file in place, not the absence of a complaint.
  if (!fs::is_regular_file(destination, ec)) fail("the export finished without writing " + destination.string());
  std::printf("exported %s\n", destination.c_str());
  std::fflush(stdout);
  release();
}

}  // namespace ov_app
