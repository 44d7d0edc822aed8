// The long-lived objects of one run, created in a fixed order from the
// checked command line, and the launch state they are brought to: the media
// opened, the look and the --set values applied.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ov_app/assignments.h"
#include "ov_app/launch_options.h"
#include "ov_app/monotonic_clock.h"
#include "ov_app/program_start.h"
#include "ov_host/core.h"
#include "ov_host/host.h"
#include "ov_model/model/model.h"
#include "ov_prefs/key.h"
#include "ov_prefs/prefs.h"

namespace ov_app {

// Media paths enter the session absolute, whatever folder the run was
// started in.
std::filesystem::path launch_media_path(const std::filesystem::path& path);

// What a windowed run adds: an engine host with the test hooks the command
// line asked for, and its events connected before the model sees the media.
struct WindowedRuntime {
  bool test_hooks = false;
  std::function<void(ov_host::Host&)> connect_events;
};

class Runtime {
 public:
  // Every failure ends the process through fail().
  static std::unique_ptr<Runtime> create(const LaunchOptions& options, const DataPaths& paths,
                                         std::shared_ptr<const ov_host::core::Core> core,
                                         const std::vector<Assignment>& assignments,
                                         std::map<ov_prefs::Key, std::string> overrides = {},
                                         const WindowedRuntime* windowed = nullptr);

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  ov_model::model::Model& model() { return *model_; }
  // Hands the model over; the model keeps its own host, core, prefs and clock.
  std::unique_ptr<ov_model::model::Model> take_model() { return std::move(model_); }
  ov_prefs::Prefs& prefs() { return *prefs_; }
  const ov_host::Clock& clock() const { return *clock_; }
  // The shared objects, for the model host.
  const std::shared_ptr<ov_host::Host>& host_handle() const { return host_; }
  const std::shared_ptr<const ov_host::core::Core>& core_handle() const { return core_; }
  const std::shared_ptr<ov_prefs::Prefs>& prefs_handle() const { return prefs_; }
  std::shared_ptr<const ov_host::Clock> clock_handle() const { return clock_; }
  const DataPaths& paths() const { return paths_; }
  // Drops the runtime's own references to the shared objects.
  void release_shared();

 private:
  Runtime() = default;

  std::unique_ptr<ov_model::model::Model> model_;
  std::shared_ptr<ov_host::Host> host_;
  std::shared_ptr<const ov_host::core::Core> core_;
  std::shared_ptr<ov_prefs::Prefs> prefs_;
  std::shared_ptr<MonotonicClock> clock_;
  DataPaths paths_;
};

}  // namespace ov_app
