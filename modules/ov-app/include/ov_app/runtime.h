// The long-lived objects of one run, created in a fixed order from the
// checked command line, and the launch state they are brought to: the media
// opened, the look and the --set values applied.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ov_app/assignments.h"
#include "ov_app/launch_options.h"
#include "ov_app/monotonic_clock.h"
#include "ov_app/program_start.h"
#include "ov_host/core.h"
#include "ov_prefs/key.h"
#include "ov_prefs/prefs.h"

struct ov_host_handle;

namespace ov_app {

enum class MediaKind { None, Still, Movie };

class Runtime {
 public:
  // Every failure ends the process through fail().
  static std::unique_ptr<Runtime> create(const LaunchOptions& options, const DataPaths& paths,
                                         std::shared_ptr<const ov_host::core::Core> core,
                                         const std::vector<Assignment>& assignments,
                                         std::map<ov_prefs::Key, std::string> overrides = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  MediaKind media_kind() const { return media_kind_; }
  const std::filesystem::path& media_path() const { return media_path_; }
  // The working values: the look with the --set values on it.
  const ov_host::core::Values& values() const { return values_; }
  ov_prefs::Prefs& prefs() { return *prefs_; }
  const ov_host::Clock& clock() const { return *clock_; }
  const DataPaths& paths() const { return paths_; }

  // Lets the engine host go; the export needs only the launch state.
  void release_host();

 private:
  Runtime() = default;

  ov_host_handle* host_ = nullptr;
  std::shared_ptr<const ov_host::core::Core> core_;
  std::shared_ptr<ov_prefs::Prefs> prefs_;
  std::shared_ptr<MonotonicClock> clock_;
  DataPaths paths_;
  MediaKind media_kind_ = MediaKind::None;
  std::filesystem::path media_path_;
  ov_host::core::Values values_{};
};

// The built-in look the model starts with when no --preset is given.
inline constexpr const char* kDefaultLook = "Orvelune";

}  // namespace ov_app
