#include "ov_app/windowless_export.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "orvelune/engine/engine.h"
#include "orvelune/exec/queue.h"
#include "orvelune/export/export_session.h"
#include "orvelune/look.h"
#include "orvelune/media/export_file.h"
#include "ov_app/program_start.h"

namespace ov_app {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

orvelune::CRTParameters look_of(const ov_host::core::Values& values) {
  orvelune::CRTParameters look;
  for (std::size_t i = 0; i < values.size(); ++i)
    orvelune::setValue(look, static_cast<orvelune::ParamId>(i), values[i]);
  return look;
}

// The host writes the still as a 16-bit PNG that never replaces an existing
// file.
void export_still(ov_model::model::Model& model, const fs::path& destination) {
  auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<void, ov_host::HostError>>();
  model.dispatch(ov_model::Intent{ov_model::intent::ExportStill{destination.string(), std::move(reply), false}});
  auto written = answer.try_take();
  if (!written) fail("the still export did not return a result");
  if (!*written) fail(written->error().message);
}

struct Outcome {
  bool finished = false;
  std::optional<orvelune::Error> error;
  std::uint64_t activity = 0;
};

void export_movie(const ov_host::core::Values& values, const fs::path& source,
                  ExportCodec codec, const fs::path& destination) {
  auto& main = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  orvelune::Status status;
  std::shared_ptr<orvelune::gpu::Engine> engine = orvelune::gpu::Engine::create(nullptr, status);
  if (!engine) fail(status.message);

  auto outcome = std::make_shared<Outcome>();
  orvelune::media::OVLExportSession::Configuration configuration;
  configuration.engine = std::move(engine);
  configuration.look = look_of(values);
  configuration.analyzeAudio = true;
  configuration.source = source;
  configuration.destination = destination;
  configuration.codec = static_cast<orvelune::media::OVLExportCodec>(codec);
  configuration.progress = [outcome](double) { ++outcome->activity; };
  configuration.completion = [outcome](const std::optional<orvelune::Error>& error,
                                       const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) std::fprintf(stderr, "orvelune: export: %s\n", warning.c_str());
    outcome->error = error;
    outcome->finished = true;
    ++outcome->activity;
  };
  auto session = orvelune::media::OVLExportSession::create(std::move(configuration));
  if (!session) fail("the export could not be prepared");
  session->setOverwriteExisting(false);
  session->setProtectedInputURLs({source});
  session->start();

  const auto finished = [&] { return outcome->finished; };
  const auto activity = [&] { return outcome->activity; };
  if (pump_until_finished(main, finished, activity, kExportStallLimit) == WaitOutcome::Stalled) {
    // Give the cancelled export a moment to take its working files away.
    session->cancel();
    main.pumpUntil(finished, 10s);
    fail("export stopped making progress and was cancelled");
  }
  // A cancelled export reports an error without a message.
  if (outcome->error) fail(outcome->error->message.empty() ? "export was cancelled" : outcome->error->message);
  main.pumpUntil([] { return false; }, 10ms);
}

}  // namespace

WaitOutcome pump_until_finished(orvelune::exec::PumpedMainQueue& main, const std::function<bool()>& finished,
                                const std::function<std::uint64_t()>& activity,
                                std::chrono::steady_clock::duration limit) {
  std::uint64_t seen = activity();
  auto quiet_since = std::chrono::steady_clock::now();
  while (!finished()) {
    main.pumpUntil(finished, 10ms);
    const auto now = std::chrono::steady_clock::now();
    if (const std::uint64_t current = activity(); current != seen) {
      seen = current;
      quiet_since = now;
    } else if (!finished() && now - quiet_since >= limit) {
      return WaitOutcome::Stalled;
    }
  }
  return WaitOutcome::Finished;
}

ExportCodec export_codec(const LaunchOptions& options, ov_prefs::Prefs& prefs) {
  if (options.codec) return *options.codec;
  if (auto saved = prefs.get(ov_prefs::Key::exportCodec); saved && *saved) {
    if (const auto* codec = (*saved)->get_if<std::int64_t>(); codec && *codec >= 0 && *codec <= 3)
      return static_cast<ExportCodec>(*codec);
  }
  return ExportCodec::ProRes;
}

void run_windowless_export(const LaunchOptions& options, std::unique_ptr<Runtime> runtime) {
  const fs::path destination = *options.export_path;
  const ExportCodec codec = export_codec(options, runtime->prefs());
  std::unique_ptr<ov_model::model::Model> model = runtime->take_model();
  runtime->release_shared();
  if (model->media.kind == ov_host::MediaKind::Movie) {
    // The movie renders in an engine of its own. The model's host stays until
    // the end: taking it away interrupts its own reading of the movie.
    export_movie(model->values, launch_media_path(*options.open), codec, destination);
  } else {
    export_still(*model, destination);
  }
  // Success is the file in place, not the absence of a complaint.
  std::error_code ec;
  if (!fs::is_regular_file(destination, ec)) fail("the export finished without writing " + destination.string());
  std::printf("exported %s\n", destination.c_str());
  std::fflush(stdout);
}

}  // namespace ov_app
