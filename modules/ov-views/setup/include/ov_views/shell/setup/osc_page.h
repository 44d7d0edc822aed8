// The OSC page: switches the OSC server and its replies on and off, sets
// the listening and the reply port, shows whether the server runs and what
// it last received, the address to send to, the steps for a controller
// application, and the reference of every address the server answers to,
// searchable and copied by a click. Everything goes through the OSC
// bridge; without one the page says the service is unavailable.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"
#include "ov_osc/server.h"
#include "ov_prefs/value.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/setup/setup_window.h"

namespace ov_host::core {
class Core;
}
namespace ov_osc::bridge {
class OscController;
struct OscSettings;
}  // namespace ov_osc::bridge
namespace ov_views::shell::setup::kit {
class Stack;
}

namespace ov_views::shell::setup::osc_page {

// The port a field's text names: a decimal integer with an optional sign
// and no blanks, from `lowest` to 65535; none for anything else.
std::optional<std::int64_t> valid_port(std::string_view text, std::int64_t lowest);

struct StatusText {
  std::string text;
  bool listening = false;
};
// "Off", "Starting", "Listening · port 8000" or the failure's message.
StatusText osc_status(const std::optional<ov_osc::server::State>& status);

// One address of the reference.
struct AddressEntry {
  std::string address;
  std::string description;
  std::string group;
  std::string values;

  // Whether the entry shows for a search: the trimmed, lower-cased text
  // within the address, the description or the group; a blank search
  // shows every entry.
  bool matches(std::string_view query) const;
  bool operator==(const AddressEntry&) const = default;
};

// Every address the OSC routes serve: the fixed ones, the shape macros and
// the parameters by key (trigger times and the look amount left out).
std::vector<AddressEntry> address_entries(const ov_host::core::Core& core);
// One line a entry: address, values, "group: description", tab-separated.
std::string copy_all(std::span<const AddressEntry> entries);

// The header drawn over the top of the address list: the group under the
// top edge, pushed up by the next group's header as it arrives.
struct StickyHeader {
  std::size_t group = 0;
  double offset = 0;  // px, 0 or less
};
// `group_heights` are each group's header and rows, `y` the list's scroll
// offset (0 at the top, negative scrolled down); none without groups.
std::optional<StickyHeader> sticky_header(std::span<const double> group_heights, double header_height, double y);

class OscPage final : public PageView {
 public:
  // Finds the bridge in the application's services and builds the address
  // reference from the model host's core service.
  explicit OscPage(ModelHost& host, QWidget* parent = nullptr);
  ~OscPage() override;

  void render() override;

  enum class Change : std::uint8_t { Enabled, Feedback, Port, ReplyPort };
  // Applies one change to the bridge's settings (loopback-only off); a
  // failed save shows its text until the next change succeeds.
  void configure(Change change, std::int64_t port = 0);

  const std::string& port_text() const { return port_text_; }
  const std::string& reply_port_text() const { return reply_port_text_; }
  const std::string& host_address() const { return host_address_; }
  const std::vector<AddressEntry>& entries() const { return entries_; }
  const std::optional<std::string>& error() const { return error_; }
  QScrollArea& address_list() { return *list_area_; }

 private:
  void connection(kit::Stack& column, bool dark);
  void touch_osc(kit::Stack& column, bool dark);
  void browser(kit::Stack& content, bool dark);
  void port_field(kit::Stack& row, int which, bool dark);
  void draw_rows();

  ModelHost& host_;
  std::shared_ptr<ov_osc::bridge::OscController> controller_;
  std::optional<std::size_t> observer_;
  std::string port_text_;
  std::string reply_port_text_;
  std::string host_address_;
  std::string query_;
  std::vector<AddressEntry> entries_;
  std::optional<std::string> copied_key_;
  std::optional<std::string> error_;
  bool address_copied_ = false;
  kit::Stack* column_;
  QPointer<QScrollArea> list_area_;
  // The list for the search last drawn: group headers (no entry) and rows
  // from the top, in px.
  struct Listed {
    std::size_t group = 0;
    const AddressEntry* entry = nullptr;
    int y = 0;
  };
  std::optional<std::string> listed_for_;
  std::vector<Listed> listed_;
  std::vector<std::string> shown_groups_;
  std::vector<double> group_heights_;
  ov_ui::Task refresh_;
  ov_ui::RenderRequest render_;
};

}  // namespace ov_views::shell::setup::osc_page
