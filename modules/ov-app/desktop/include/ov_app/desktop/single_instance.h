// One application per user: a later start hands its documents to the
// running instance over a local socket in the user's runtime folder and
// ends. Only the user's own processes can reach the socket; a peer of
// another user is turned away.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ov_app/desktop/opened_urls.h"
#include "ov_core/result.h"

namespace ov_app::desktop {

// <XDG_RUNTIME_DIR>/<identifier>.open, while that folder is the user's own
// and closed to everyone else; none otherwise (then every start runs on its
// own).
std::optional<std::filesystem::path> instance_socket(std::string_view identifier);

// Hands `batch` to the instance listening at `socket` and waits up to `wait`
// for its receipt. An empty batch asks it to show its window again. False
// when no instance took it. The wait is long: an instance that listens is
// alive, and on a loaded machine its interface thread can take many seconds
// to answer, while giving up too soon starts a second instance beside it.
bool hand_over(const std::filesystem::path& socket, const UrlBatch& batch,
               std::chrono::milliseconds wait = std::chrono::milliseconds(60000));

// The running instance's end. UI thread; needs the application object.
class InstanceServer {
 public:
  // Each batch a later start handed over, in arrival order; an empty one is
  // a request to show the window again.
  using Handler = std::function<void(UrlBatch)>;

  // Fails when another instance listens at `socket` or the socket cannot be
  // made. A socket file left by an instance that ended is replaced.
  static ov_core::Result<std::unique_ptr<InstanceServer>, std::string> listen(const std::filesystem::path& socket,
                                                                              Handler handler);
  // Stops listening and removes the socket.
  ~InstanceServer();
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

 private:
  struct Impl;
  explicit InstanceServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

namespace wire {
// A batch on the socket: one line of compact JSON, an array of texts.
std::string encode(const UrlBatch& batch);
// None for anything but an array of texts.
std::optional<UrlBatch> decode(std::string_view line);
// The largest line a server reads before it gives up on the peer.
inline constexpr std::size_t kMaxLine = 1 << 20;
}  // namespace wire

}  // namespace ov_app::desktop
