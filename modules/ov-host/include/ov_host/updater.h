// The host's answer about application updates. Updates live in the Setup
// window's own updater; the host only ever reports the empty status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ov_host {

struct UpdateCheck {
  enum class State : std::uint8_t {
    Idle,
    Checking,
    UpToDate,
    Available,  // `detail`: the version offered
    Downloading,
    Installing,
    RestartRequired,
    Failed,  // `detail`: why
  };
  State state = State::Idle;
  std::string detail;

  bool operator==(const UpdateCheck&) const = default;
};

struct UpdaterStatus {
  std::optional<std::string> current_version;
  std::optional<std::string> feed_url;
  std::optional<double> last_check;  // seconds since the epoch
  UpdateCheck check;
  bool automatic_checks = false;

  bool operator==(const UpdaterStatus&) const = default;
};

}  // namespace ov_host
