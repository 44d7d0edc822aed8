// The Agents page: switches the local agent server on and off, sets its
// port, shows its status, its address and the last tool an agent called,
// and helps connect an agent application with a setup prompt to copy or
// read. Everything comes from the agent bridge; without one the page says
// the service is unavailable.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_mcp/tool.h"
#include "ov_prefs/value.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/setup/setup_window.h"

namespace ov_mcp::bridge {
class McpController;
struct ServerStatus;
}  // namespace ov_mcp::bridge

namespace ov_views::shell::setup::kit {
class Stack;
}

namespace ov_views::shell::setup::agents_page {

struct StatusText {
  std::string text;
  bool listening = false;
};
// "Off", "Listening · port 8765" or the failure's message.
StatusText mcp_status(const ov_mcp::bridge::ServerStatus& status);
// The Last call readout: the tool, after the client's name when it gave
// one; before any call "Waiting for an agent" (enabled) or "Off".
std::string last_call(std::optional<ov_mcp::Tool> tool, const std::optional<std::string>& client, bool enabled);
// "http://127.0.0.1:8765/mcp".
std::string server_address(std::int64_t port);
// What an agent needs to add the server; a port above 65535 is written 0.
std::string setup_prompt(std::int64_t port);
// The activity lamp: lit for 0.4 s after a call.
bool activity_lit(std::optional<std::chrono::steady_clock::time_point> last_call_at,
                  std::chrono::steady_clock::time_point now);

class AgentsPage final : public PageView {
 public:
  // Finds the bridge in the application's services.
  explicit AgentsPage(ModelHost& host, QWidget* parent = nullptr);
  ~AgentsPage() override;

  void render() override;

  // Saves and applies the server's settings through the bridge, which
  // restarts the server; a failed save changes nothing.
  ov_core::Result<void, ov_prefs::PrefError> configure(std::int64_t port, bool enabled);

  const std::string& port_text() const { return port_text_; }
  const std::string& copy_status() const { return copy_status_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  void connection(kit::Stack& column, bool dark);
  void connect_help(kit::Stack& column, bool dark, bool listening);
  void bridge_changed();
  void apply(std::int64_t port, bool enabled);
  void copy_prompt();

  ModelHost& host_;
  std::shared_ptr<ov_mcp::bridge::McpController> controller_;
  std::string port_text_;
  std::string copy_status_;
  std::string address_;
  std::optional<std::string> error_;
  bool address_copied_ = false;
  bool prompt_open_ = false;
  bool manual_open_ = false;
  std::optional<std::size_t> observer_;
  kit::Stack* column_;
  ov_ui::Task refresh_;
  ov_ui::RenderRequest render_;
};

}  // namespace ov_views::shell::setup::agents_page
