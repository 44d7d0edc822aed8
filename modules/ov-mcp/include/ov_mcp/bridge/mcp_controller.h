// The agent bridge: decides from the preferences (or the test launch option)
// whether the agent server runs and on which port, starts and stops it, and
// runs its requests one at a time on the UI thread against the model host.
// It keeps what the Setup window's agents page shows. Everything but the
// server's own thread runs on the UI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ov_core/result.h"
#include "ov_mcp/bridge/model_host_access.h"
#include "ov_mcp/outcome.h"
#include "ov_mcp/tool.h"
#include "ov_prefs/prefs.h"

namespace ov_mcp::midi {
class Control;
}
namespace ov_mcp::server {
struct Options;
}

namespace ov_mcp::bridge {

struct ServerStatus {
  enum class Kind : std::uint8_t { Stopped, Listening, Failed };
  Kind kind = Kind::Stopped;
  std::uint16_t port = 0;  // the port bound, while listening
  std::string message;     // why it failed

  bool operator==(const ServerStatus&) const = default;
};

// The default port, used when mcpPort holds no integer.
inline constexpr std::uint16_t kDefaultPort = 8765;

class McpController : public std::enable_shared_from_this<McpController> {
 public:
  struct Options;

  // Reads the configuration (a test port enables the server on it without
  // touching the preferences), makes the run's session identifier and
  // starts the server when enabled. The application calls shutdown() when
  // it quits.
  static std::shared_ptr<McpController> start(std::shared_ptr<ModelHostAccess> host,
                                              std::shared_ptr<ov_prefs::Prefs> prefs,
                                              std::optional<std::uint16_t> test_port,
                                              std::shared_ptr<midi::Control> midi);
  static std::shared_ptr<McpController> start(std::shared_ptr<ModelHostAccess> host,
                                              std::shared_ptr<ov_prefs::Prefs> prefs,
                                              std::optional<std::uint16_t> test_port,
                                              std::shared_ptr<midi::Control> midi, Options options);
  ~McpController();
  McpController(const McpController&) = delete;
  McpController& operator=(const McpController&) = delete;

  // Stops any running server, then starts one when enabled with a port up
  // to 65535. Blocks only while the port is bound.
  void restart();
  // Ends the request loop (queued requests are answered "Orvelune isn't
  // ready yet.") and stops the server; returns once it has stopped.
  void shutdown();
  // The agents page's change: saved first (unless the configuration came
  // from the test option), then applied. A failed save changes nothing.
  ov_core::Result<void, ov_prefs::PrefError> configure(bool enabled, std::int64_t port);

  const ServerStatus& status() const { return status_; }
  const std::string& session_id() const { return session_id_; }
  bool enabled() const { return enabled_; }
  std::int64_t port() const { return port_; }
  bool persist() const { return persist_; }
  // The name the agent gave when it connected.
  const std::optional<std::string>& client() const { return client_; }
  std::optional<Tool> last_tool() const { return last_tool_; }
  std::optional<std::chrono::steady_clock::time_point> last_call_at() const { return last_call_at_; }

  // Called after every change of what the agents page shows.
  std::size_t add_observer(std::function<void()> observer);
  void remove_observer(std::size_t id);

 private:
  struct Running;
  struct Call;
  struct Waits;

  McpController(std::shared_ptr<ModelHostAccess> host, std::shared_ptr<ov_prefs::Prefs> prefs,
                std::shared_ptr<midi::Control> midi, std::unique_ptr<Options> options);

  void notify();
  void pump();
  void handle_tool(std::shared_ptr<Call> call);
  void refresh_done(std::shared_ptr<Call> call, std::uint64_t generation, std::optional<std::string> failure);
  void run_tool(std::shared_ptr<Call> call);
  void await_media(std::shared_ptr<Call> call, std::shared_ptr<Outcome> opened, std::uint64_t media,
                   std::chrono::steady_clock::time_point deadline, std::uint64_t generation);
  void call_done(std::uint64_t generation);

  std::shared_ptr<ModelHostAccess> host_;
  std::shared_ptr<ov_prefs::Prefs> prefs_;
  std::shared_ptr<midi::Control> midi_;
  std::unique_ptr<Options> options_;
  std::string session_id_;
  std::int64_t port_ = kDefaultPort;
  bool enabled_ = false;
  bool persist_ = true;
  ServerStatus status_;
  std::optional<std::string> client_;
  std::optional<Tool> last_tool_;
  std::optional<std::chrono::steady_clock::time_point> last_call_at_;
  std::unique_ptr<Running> running_;
  std::unique_ptr<Waits> waits_;
  std::vector<std::pair<std::size_t, std::function<void()>>> observers_;
  std::size_t next_observer_ = 0;
};

}  // namespace ov_mcp::bridge
