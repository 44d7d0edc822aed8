/*
 * Draws the Agents page from the MCP controller's current state and sends the user's changes back
 * to it. A click or a submitted port calls the controller, stores any message in the page and asks
 * for a redraw; render() then rebuilds the tree by element id. Changes from elsewhere arrive
 * through an observer, and a timer covers what changes with time alone, such as the activity lamp.
 * The free functions hold the wording and the lamp's rule, apart from the widgets. Without a
 * controller the page shows a single note, and the two box builders must not run.
 */
#include "ov_views/shell/setup/agents_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <string_view>

#include "ov_mcp/bridge/mcp_controller.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/midi_ui/panel.h"
#include "ov_views/shell/midi_ui/port_input.h"
#include "ov_views/shell/midi_ui/selectable_text.h"
#include "ov_views/shell/midi_ui/service_row.h"
#include "ov_views/shell/services.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/osc_page.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/stack.h"

namespace ov_views::shell::setup::agents_page {
namespace {

namespace panel = midi_ui::panel;
using kit::Stack;
using kit::Tone;
using ov_mcp::bridge::ServerStatus;
using ov_ui::deck::DeckFont;
using TextInputEvent = ov_ui::text_input::TextInputEvent;

// Shorter than kActivity, so on a visible page a lit lamp is asked to go out at most about 250 ms
// after its 400 ms have passed.
constexpr auto kRefresh = std::chrono::milliseconds(250);
constexpr auto kActivity = std::chrono::milliseconds(400);

// "The address above" is the endpoint readout in the SERVER box, so this text depends on
// connect_help() being drawn after connection().
const QString kManualSetup =
    "Add a server named orvelune, choose Streamable HTTP and use the address above. No authentication is needed. "
    "Your agent must run on this computer.";

QString q(const std::string& text) { return QString::fromStdString(text); }

QColor error_red() { return QColor::fromHslF(0.008f, 1.0f, 0.58f); }

}  // namespace

// The flag is true for Listening alone, and it also picks the note in connect_help(). A failure
// shows the server's own message in place of a fixed word. The return after the switch covers a
// value outside the enumerators.
StatusText mcp_status(const ServerStatus& status) {
  switch (status.kind) {
    case ServerStatus::Kind::Stopped: return {"Off", false};
    case ServerStatus::Kind::Listening: return {"Listening \u00b7 port " + std::to_string(status.port), true};
    case ServerStatus::Kind::Failed: return {status.message, false};
  }
  return {"Off", false};
}

// `enabled` matters only before the first call. Once a tool is known it stays on show even with
// the server off, as "client: get_status", or "get_status" when no client name is known.
std::string last_call(std::optional<ov_mcp::Tool> tool, const std::optional<std::string>& client, bool enabled) {
  if (!tool) return enabled ? "Waiting for an agent" : "Off";
  const std::string name(ov_mcp::tool_name(*tool));
  return client ? *client + ": " + name : name;
}

// The readout, the copied address and the prompt's URL all come from here, so they agree in form.
// bridge_changed() also compares this string to notice a new port.
std::string server_address(std::int64_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/mcp"; }

std::string setup_prompt(std::int64_t port) {
  const std::uint16_t shown = port >= 0 && port <= 65535 ? std::uint16_t(port) : 0;
  const std::string head =
      "Connect this agent to Orvelune's existing local MCP server.\n"
      "\n"
      "Server name: orvelune\n"
      "Transport: Streamable HTTP\n";
  const std::string tail =
      "Authentication: none (local to this computer)\n"
      "\n"
      "Use this agent application's supported MCP configuration or CLI to add the connection. Check for an existing "
      "orvelune entry first and update it if needed; preserve other MCP servers and settings. Orvelune already hosts "
      "the server, so do not install a separate server package or start another server process.\n"
      "\n"
      "This URL is reachable only from this computer. Orvelune must be open and Setup > Agents > MCP server switched "
      "on. If the connection is unavailable, explain what needs to be enabled rather than changing the URL or "
      "exposing it to the network.\n"
      "\n"
      "If the client needs a reload or restart, tell me how to complete it. Verify the connection by listing "
      "Orvelune's tools and calling get_status. Report the result without changing looks, loading media or exporting "
      "anything.";
  return head + "URL: " + server_address(shown) + "\n" + tail;
}

// The limit is exclusive: 399 ms after a call the lamp is lit, at 400 ms it is not, and before any
// call it is dark. The steady clock keeps changes of the wall clock out of the difference.
bool activity_lit(std::optional<std::chrono::steady_clock::time_point> last_call_at,
                  std::chrono::steady_clock::time_point now) {
  return last_call_at && now - *last_call_at < kActivity;
}

// The stack is created without a parent; adding it to the layout installed on this page makes the
// page its owner. The stretch below it keeps the content at the top.
AgentsPage::AgentsPage(ModelHost& host, QWidget* parent)
    : PageView(parent), host_(host), column_(new Stack({false, 18, {}, {}})), render_([this] { render(); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(column_);
  layout->addStretch(1);

  // The controller is looked up once, here, and render() relies on the result for the page's whole
  // life.
  if (const Services* services = services_global().try_get()) controller_ = services->mcp;
  if (controller_) {
    port_text_ = std::to_string(controller_->port());
    address_ = server_address(controller_->port());
    // The callback holds a bare `this`, so the destructor has to take the observer off before the
    // page is gone.
    observer_ = controller_->add_observer([this] { bridge_changed(); });
  } else {
    port_text_ = "8765";
  }
  // The lamp goes out and the readouts follow the server without a word
  // from it; a hidden page is drawn when it is shown.
  refresh_ = ov_ui::every(kRefresh, [this] {
    if (isVisible()) render_.request();
  });
}

AgentsPage::~AgentsPage() {
  if (controller_ && observer_) controller_->remove_observer(*observer_);
}

// The controller takes the two values in the opposite order. A bool and an integer convert to each
// other silently, so a swap here could compile and turn port 8765 into `true`. With no controller
// there is nothing to do, and that counts as success.
ov_core::Result<void, ov_prefs::PrefError> AgentsPage::configure(std::int64_t port, bool enabled) {
  if (!controller_) return {};
  return controller_->configure(enabled, port);
}

// An error stays on the page until a later attempt succeeds, which clears it.
void AgentsPage::apply(std::int64_t port, bool enabled) {
  if (auto done = configure(port, enabled); done)
    error_.reset();
  else
    error_ = done.error().text();
  render_.request();
}

// "Copied" speaks of a prompt that contains the address, so it is dropped once the address
// differs. A notice that leaves the port alone, such as a new call, keeps it and only redraws.
void AgentsPage::bridge_changed() {
  if (!controller_) return;
  if (std::string address = server_address(controller_->port()); address != address_) {
    address_ = std::move(address);
    copy_status_.clear();
  }
  render_.request();
}

void AgentsPage::copy_prompt() {
  if (!controller_) return;
  const QString prompt = q(setup_prompt(controller_->port()));
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(prompt);
  // setText() reports no result, so the text is read back and compared to learn whether the copy
  // worked. If not, the message points to the prompt under "Review setup prompt", which can be
  // selected by hand.
  copy_status_ = clipboard->text() == prompt ? "Copied. Paste it into your agent."
                                             : "Couldn't copy. Select the prompt below to copy it.";
  render_.request();
}

void AgentsPage::render() {
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Agents";
  node.apply(*this, "setup/agents");

  column_->begin();
  if (!controller_) {
    column_->child<kit::Paragraph>("mcp/unavailable").set(panel::note("MCP service unavailable.", dark));
    // The early return still has to close the begin() above, because end() is what removes the
    // header and boxes no longer named. It also guards connection() and connect_help(), which
    // dereference the controller unchecked.
    column_->end();
    return;
  }
  column_->child<kit::PageHeader>(kit::page_header_id("Agents"))
      .set(panel::heading("Agents",
                          "Connect a local AI agent to Orvelune. It can browse looks, adjust controls, patch "
                          "modulators, preview the picture and export through MCP. Use an agent app on this computer "
                          "that supports local MCP connections.",
                          dark));
  connection(*column_, dark);
  connect_help(*column_, dark, mcp_status(controller_->status()).listening);
  // Naming the paragraph only while an error is held is enough to make it vanish after a
  // successful apply().
  if (error_) {
    auto props = panel::note(q(*error_), dark);
    props.color = error_red();
    column_->child<kit::Paragraph>("mcp/error").set(props);
  }
  column_->end();
}

void AgentsPage::connection(Stack& column, bool dark) {
  const auto& controller = *controller_;
  const StatusText status = mcp_status(controller.status());
  auto& box = column.child<kit::SettingsBox>("mcp/server");
  box.set(panel::section("SERVER", ""));
  Stack& content = box.content();
  content.begin();

  auto& server = content.child<Stack>("mcp/server/row");
  server.set({true, 16, {}, Qt::AlignVCenter});
  server.begin();
  server.child<panel::Power>("mcp/power").set("MCP server", controller.enabled(), host_,
                                              panel::action(this, [](AgentsPage& page) {
                                                // Port and state are read at the click, not at the
                                                // draw, so the switch inverts what the controller
                                                // says now.
                                                page.apply(page.controller_->port(), !page.controller_->enabled());
                                              }),
                                              dark);
  auto& display = server.child<panel::StatusDisplay>("mcp/status");
  display.set({q(status.text), status.listening,
               activity_lit(controller.last_call_at(), std::chrono::steady_clock::now()), 600});
  // child() puts the default alignment and a stretch of 0 back on every render, so this has to
  // follow it each time for the display to take the row's spare width.
  server.place(display, Qt::AlignVCenter, 1);
  server.end();

  auto& address = content.child<panel::Field>("mcp/address");
  address.set("Address", dark);
  Stack& address_row = address.control();
  address_row.set({true, 8, {}, Qt::AlignVCenter});
  address_row.begin();
  address_row.child<panel::SelectableReadout>("mcp/endpoint").set(server_address(controller.port()), 260);
  kit::Key copy;
  copy.id = "mcp/copy-address";
  copy.label = address_copied_ ? "Copied" : "Copy";
  copy.compact = true;
  copy.on_click = panel::action(this, [](AgentsPage& page) {
    QGuiApplication::clipboard()->setText(q(server_address(page.controller_->port())));
    page.address_copied_ = true;
    page.render_.request();
  });
  // The object expression is evaluated before set()'s argument, so child() has read copy.id before
  // the key is moved from.
  address_row.child<ov_ui::deck::keys::Key>(copy.id).set(std::move(copy));
  address_row.spacer("mcp/address/room");
  address_row.end();

  auto& fields = content.child<Stack>("mcp/fields");
  fields.set({true, 24, {}, Qt::AlignTop});
  fields.begin();
  auto& port = fields.child<panel::Field>("mcp/port/field");
  port.set("Port", dark);
  port.control().begin();
  port.control()
      .child<midi_ui::port_input::PortInput>("mcp/port")
      .set({"Port", port_text_, [this](const TextInputEvent& event) {
              using Kind = TextInputEvent::Kind;
              // Typing only updates the draft. Every render hands port_text_ back to the input,
              // and the timer renders several times a second, so a draft not stored here could be
              // overwritten by the old text.
              if (event.kind == Kind::Changed) port_text_ = event.text;
              if (event.kind == Kind::Submitted) {
                if (const auto chosen = osc_page::valid_port(event.text, 1024))
                  apply(*chosen, controller_->enabled());
                // Runs whether or not the port was accepted: with the controller on 8765, a
                // rejected entry turns back into "8765", and an accepted one shows the port the
                // controller now reports.
                port_text_ = std::to_string(controller_->port());
              }
              render_.request();
            }});
  port.control().end();
  auto& last = fields.child<panel::Field>("mcp/last-call");
  last.set("Last call", dark);
  last.control().begin();
  last.control()
      .child<panel::Readout>("mcp/last-call/readout")
      .set({q(last_call(controller.last_tool(), controller.client(), controller.enabled())),
            controller.last_tool().has_value(), 500, 11});
  last.control().end();
  fields.place(last, Qt::AlignTop, 1);
  fields.end();

  content.end();
}

// `listening` changes only the closing note; the prompt can be copied and read while the server is
// off.
void AgentsPage::connect_help(Stack& column, bool dark, bool listening) {
  auto& box = column.child<kit::SettingsBox>("mcp/connect");
  box.set(panel::section("CONNECT YOUR AGENT", ""));
  Stack& content = box.content();
  content.begin();

  auto lead = panel::note(
      "Paste the setup prompt into your agent. It will add Orvelune using its own MCP setup and check the "
      "connection.",
      dark);
  lead.color = kit::tone(Tone::Muted, dark);
  content.child<kit::Paragraph>("mcp/connect/lead").set(lead);

  const QString help_text = "Copy connection instructions for your agent, with the current server address";
  auto& help = content.child<panel::Help>(panel::help_id(help_text));
  help.set(help_text);
  content.place(help, Qt::AlignLeft, 0);
  help.content().begin();
  kit::Key copy;
  copy.id = "mcp/copy-prompt";
  copy.label = "Copy setup prompt";
  copy.accessible_label = "Copy MCP setup prompt";
  copy.icon = ov_ui::deck::glyph::GlyphKind::Duplicate;
  copy.on_click = panel::action(this, [](AgentsPage& page) { page.copy_prompt(); });
  help.content().child<ov_ui::deck::keys::Key>(copy.id).set(std::move(copy));
  help.content().end();

  if (!copy_status_.empty()) content.child<kit::Paragraph>("mcp/copy-status").set(panel::note(q(copy_status_), dark));
  content.child<kit::Paragraph>("mcp/connect/note")
      .set(panel::note(listening ? "Keep Orvelune open while your agent uses it."
                                 : "Turn on the MCP server above before connecting your agent.",
                       dark));

  // A disclosure row and, while open, the text it discloses.
  const auto disclosure = [&](const std::string& id, const QString& label, bool AgentsPage::*open,
                              const std::string& text_id, const std::string& text) {
    auto& row = content.child<midi_ui::service_row::ServiceRow>(id);
    // The click handler runs after this render has returned, so it copies the member pointer and
    // gets the page as an argument, while the outer lambda may capture by reference because it is
    // called only below.
    row.set({label.toStdString(), panel::action(this, [open](AgentsPage& page) {
               page.*open = !(page.*open);
               page.render_.request();
             }),
             this->*open});
    row.content().begin();
    row.content().child<panel::DisclosureLabel>(id + "/label").set(label, this->*open, dark);
    row.content().end();
    // Leaving here without naming the text is what closes it: the content's end() removes the
    // child that was shown before.
    if (!(this->*open)) return;
    auto& shown = content.child<midi_ui::selectable_text::SelectableText>(text_id);
    ov_ui::deck::deck_font(shown, DeckFont{11, 400, 100, false});
    QPalette palette = shown.palette();
    palette.setColor(QPalette::WindowText, kit::tone(Tone::Title, dark));
    // Set on every draw, so text left open follows a change of theme.
    shown.setPalette(palette);
    shown.set(text);
  };
  // The prompt is built anew at each render, so an open one shows the new URL after the port
  // changes.
  disclosure("mcp/review-prompt", "Review setup prompt", &AgentsPage::prompt_open_, "mcp/prompt",
             setup_prompt(controller_->port()));
  disclosure("mcp/manual-setup", "Manual setup", &AgentsPage::manual_open_, "mcp/manual", kManualSetup.toStdString());

  content.end();
}

}  // namespace ov_views::shell::setup::agents_page
