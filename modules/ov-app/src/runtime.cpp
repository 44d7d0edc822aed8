/*
 * Builds a running program from launch options: host first, then preferences and clock, then the
 * model that shares them, and last the intents that open media, set the look and apply parameter
 * edits. There is no partly built result: a step that fails ends the process through fail, so a
 * caller that gets a runtime back has a complete one. The runtime and the model hold the same
 * shared objects until release_shared drops the runtime's share.
 */
#include "ov_app/runtime.h"

#include <filesystem>
#include <string>

#include "ov_host_native/native_host.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/oneshot.h"
#include "ov_prefs/native_prefs.h"

namespace ov_app {

namespace {

namespace intent = ov_model::intent;
using ov_model::Intent;

// Unwraps a host result. Since fail does not return, the value is read only when there is one; a
// void result has nothing to move out.
template <class T>
T must(ov_host::HostResult<T> result) {
  if (!result) fail(result.error().message);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace

// Resolved against the current directory without asking whether the file exists. If that directory
// cannot be had, the path stays as given.
std::filesystem::path launch_media_path(const std::filesystem::path& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute;
}

std::unique_ptr<Runtime> Runtime::create(const LaunchOptions& options, const DataPaths& paths,
                                         std::shared_ptr<const ov_host::core::Core> core,
                                         const std::vector<Assignment>& assignments,
                                         std::map<ov_prefs::Key, std::string> overrides,
                                         const WindowedRuntime* windowed) {
  std::unique_ptr<Runtime> runtime(new Runtime());
  Runtime& r = *runtime;
  r.core_ = std::move(core);
  r.paths_ = paths;

  r.host_ = std::shared_ptr<ov_host::Host>(
      must(ov_host_native::NativeHost::create(windowed != nullptr && windowed->test_hooks)));
  if (options.preview_size)
    must(r.host_->set_preview_size(options.preview_size->first, options.preview_size->second));
  if (options.freeze_clock) must(r.host_->set_freezes_clock(true));
  // The dark surround of the preview.
  must(r.host_->set_surround_color(0.035, 0.035, 0.04));

  r.prefs_ = ov_prefs::NativePrefs::suite(paths.prefs_domain, std::move(overrides));
  if (!r.prefs_) fail("cannot open preference suite");
  r.clock_ = std::make_shared<MonotonicClock>();
  if (windowed != nullptr) windowed->connect_events(*r.host_);

  auto eval_state = std::make_shared<ov_model::model::EvalState>();
  // A run without a window keeps no copy of its work: the copies there are
  // a window's, running or earlier.
  const std::filesystem::path recovery = windowed != nullptr ? paths.recovery : std::filesystem::path();
  auto model = ov_model::model::Model::create(r.host_, r.core_, r.prefs_, r.clock_, std::move(eval_state),
                                              {paths.looks, recovery});
  if (!model) fail(model.error().text());
  r.model_ = std::move(*model);
  auto& m = *r.model_;

  m.dispatch(Intent{intent::Services{intent::services::SetRecordingsFolder{paths.recordings.string()}}});
  if (options.open) {
    auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
    m.dispatch(Intent{intent::OpenMedia{launch_media_path(*options.open).string(), std::move(reply)}});
    // try_take does not wait, so the open has to answer within dispatch; a missing answer counts
    // as a failure of its own.
    auto opened = answer.try_take();
    if (!opened) fail("open did not return a result");
    if (!*opened) fail(opened->error().message);
  }
  // The look goes in before the assignments, which are edits on top of it.
  if (options.preset) {
    m.dispatch(Intent{intent::PickLook{*options.preset}});
  } else {
    m.dispatch(Intent{intent::ResetToDefaultLook{}});
  }
  for (const auto& [id, value] : assignments) m.dispatch(Intent{intent::EditParameter{value, id}});
  // One check covers the intents above that give no reply; it comes before the launch is declared
  // finished.
  if (m.status.problem) fail(*m.status.problem);
  m.dispatch(Intent{intent::FinishLaunch{}});
  return runtime;
}

// The windowless export calls this after taking the model, so that the model's end can let the
// host go. Shares kept here would hold it alive past that point.
void Runtime::release_shared() {
  host_.reset();
  core_.reset();
  prefs_.reset();
  clock_.reset();
}

}  // namespace ov_app
