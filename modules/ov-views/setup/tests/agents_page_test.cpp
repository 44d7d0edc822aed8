// The Agents page over a real agent bridge on the model host (its server
// bound to a port the system picks), on the offscreen platform.
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>

#include "ov_mcp/bridge/mcp_controller.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_views/model_host/mcp_access.h"
#include "ov_views/shell/midi_ui/panel.h"
#include "ov_views/shell/midi_ui/port_input.h"
#include "ov_views/shell/midi_ui/selectable_text.h"
#include "ov_views/shell/services.h"
#include "ov_views/shell/setup/agents_page.h"
#include "ov_views/shell/setup/osc_page.h"
#include "setup_fixture.h"

namespace ov_views::shell::setup::testing {
namespace {

using agents_page::AgentsPage;
using ov_mcp::Tool;
using ov_mcp::bridge::ServerStatus;
using ov_prefs::Key;

TEST(AgentsTextTest, StatusAndLastCall) {
  // A failed server passes its own message on as the status text and counts as not listening. Only
  // the Listening row puts the port in the text.
  const std::vector<std::tuple<ServerStatus, std::string, bool>> statuses = {
      {{ServerStatus::Kind::Stopped, 0, ""}, "Off", false},
      {{ServerStatus::Kind::Listening, 8765, ""}, "Listening \u00b7 port 8765", true},
      {{ServerStatus::Kind::Failed, 0, "Address already in use"}, "Address already in use", false},
  };
  for (const auto& [status, text, listening] : statuses) {
    EXPECT_EQ(agents_page::mcp_status(status).text, text);
    EXPECT_EQ(agents_page::mcp_status(status).listening, listening) << text;
  }

  // The tool decides first, then the flag. With no tool, true gives "Waiting for an agent" and
  // false gives "Off", even when an agent's name is known. With a tool the flag no longer matters:
  // export_ with false still reads "export", without the underscore the C++ name needs and without
  // a prefix, as no agent is named.
  const std::optional<std::string> nobody;
  EXPECT_EQ(agents_page::last_call(std::nullopt, nobody, true), "Waiting for an agent");
  EXPECT_EQ(agents_page::last_call(std::nullopt, std::string("Studio Agent"), false), "Off");
  EXPECT_EQ(agents_page::last_call(Tool::apply_look, std::string("Studio Agent"), true), "Studio Agent: apply_look");
  EXPECT_EQ(agents_page::last_call(Tool::export_, nobody, false), "export");
}

TEST(AgentsTextTest, TheLampBurnsForFourTenthsOfASecondAfterACall) {
  // A made-up time point keeps the real clock out of the test. The lit span is half open: 399 ms
  // after the call the lamp still burns, at exactly 400 ms it is dark, and with no call it is not
  // lit.
  const auto call = std::chrono::steady_clock::time_point(std::chrono::seconds(100));
  using std::chrono::milliseconds;
  EXPECT_FALSE(agents_page::activity_lit(std::nullopt, call));
  EXPECT_TRUE(agents_page::activity_lit(call, call + milliseconds(399)));
  EXPECT_FALSE(agents_page::activity_lit(call, call + milliseconds(400)));
}

TEST(AgentsTextTest, ThePromptCarriesTheConfiguredPort) {
  const std::string prompt = agents_page::setup_prompt(8765);
  EXPECT_TRUE(prompt.starts_with("Connect this agent to Orvelune's existing local MCP server.\n\nServer name: orvelune\n"));
  EXPECT_NE(prompt.find("\nURL: http://127.0.0.1:8765/mcp\nAuthentication: none (local to this computer)\n\n"),
            std::string::npos);
  EXPECT_TRUE(prompt.ends_with("without changing looks, loading media or exporting anything."));
  // 70000 does not fit in 16 bits. The address then carries port 0, not the wrapped value 70000 -
  // 65536 = 4464, which would look like a real port.
  EXPECT_NE(agents_page::setup_prompt(70000).find("URL: http://127.0.0.1:0/mcp\n"), std::string::npos);
}

TEST(PortTextTest, OnlyWholeNumbersInRangeAreValid) {
  // The whole text has to be the number. One leading plus and leading zeros pass, while a space at
  // either end, a lone sign or a second sign fails. Twenty nines overflow 64 bits and give no
  // value instead of a cut-off one. Both bounds are inclusive: 1024 passes from 1024 and 1023 does
  // not, 65535 passes and 65536 does not.
  const std::vector<std::tuple<std::string, std::int64_t, std::optional<std::int64_t>>> cases = {
      {"8000", 1, 8000},  {"+8001", 1, 8001}, {"08001", 1, 8001},  {"65535", 1, 65535}, {"1", 1, 1},
      {"0", 1, {}},       {"65536", 1, {}},   {"-1", 1, {}},       {"8000 ", 1, {}},    {" 8000", 1, {}},
      {"abc", 1, {}},     {"", 1, {}},        {"+", 1, {}},        {"-", 1, {}},        {"+-80", 1, {}},
      {"99999999999999999999", 1, {}},        {"80", 1024, {}},    {"1023", 1024, {}},  {"1024", 1024, 1024},
  };
  for (const auto& [text, lowest, port] : cases)
    EXPECT_EQ(osc_page::valid_port(text, lowest), port) << '"' << text << "\" from " << lowest;
}

class AgentsPageTest : public PageTest<AgentsPage> {
 protected:
  // The controller is built on the base fixture's model host and preferences, so it is shut down
  // and let go before PageTest::TearDown runs. It is null in tests that start no bridge. The
  // clipboard belongs to the whole process and is emptied so that copied text does not reach the
  // next test.
  void TearDown() override {
    page.reset();
    window.reset();
    if (controller) controller->shutdown();
    services_global().set({});
    controller.reset();
    QGuiApplication::clipboard()->clear();
    PageTest::TearDown();
  }
  // The bridge reads its settings from the preferences; port 0 lets the
  // system pick when the server starts.
  void start_bridge() {
    controller = ov_mcp::bridge::McpController::start(std::make_shared<model_host::McpHostAccess>(*model_host), prefs,
                                                      std::nullopt, nullptr);
    // The page is given only the model host, so it reaches the controller through these global
    // services. Call this before open(), and put the wanted preferences in before calling this.
    services_global().set({nullptr, nullptr, controller});
  }
  AgentsPage& open() {
    return open_with([&] { return std::make_unique<AgentsPage>(*model_host); }, 560, 1200);
  }
  QString key_label(const std::string& id) {
    return QAccessible::queryAccessibleInterface(widget(id))->text(QAccessible::Name);
  }
  // Needs a page opened with a bridge, since without one there is no mcp/port widget to cast.
  ov_ui::text_editor::TextEditor& port_editor() {
    return dynamic_cast<midi_ui::port_input::PortInput*>(widget("mcp/port"))->editor().editor();
  }
  void submit_port(const std::string& text) {
    auto& field = dynamic_cast<midi_ui::port_input::PortInput*>(widget("mcp/port"))->editor();
    field.setFocus();
    // Selecting everything first makes the typed characters replace the port already shown.
    // Without it "1024" would be added to "9100".
    ov_ui_testing::key_click(window.get(), "secondary-a");
    for (const char key : text) ov_ui_testing::key_click(window.get(), std::string(1, key));
    ov_ui_testing::key_click(window.get(), "enter");
    settle();
  }
  std::string readout() {
    auto* shown = dynamic_cast<midi_ui::panel::SelectableReadout*>(widget("mcp/endpoint"));
    // A missing readout gives "(none)", so a comparison fails with a readable value instead of a
    // crash.
    return shown ? shown->line().editor().editor().buffer.text : "(none)";
  }
  // An empty result means the key was never written, which the tests keep apart from a stored
  // false.
  std::optional<ov_prefs::PrefValue> stored(Key key) {
    const auto found = prefs->values.find(key);
    return found == prefs->values.end() ? std::nullopt : std::optional(found->second);
  }

  std::shared_ptr<ov_mcp::bridge::McpController> controller;
};

TEST_F(AgentsPageTest, WithoutABridgeOnlyTheUnavailableNoteShows) {
  services_global().set({});
  open();
  EXPECT_EQ(text_of("mcp/unavailable"), "MCP service unavailable.");
  EXPECT_EQ(widget("mcp/power"), nullptr);
  EXPECT_EQ(widget("mcp/port"), nullptr);
  // With no controller to ask, the page still has a port to give: 8765.
  EXPECT_EQ(page->port_text(), "8765");
}

TEST_F(AgentsPageTest, AServerThatIsOffShowsItsConfiguredPortAndWaits) {
  // 9100 differs from the 8765 shown without a bridge, so the checks below prove that the stored
  // port is the one used.
  prefs->values.insert_or_assign(Key::mcpPort, pv(std::int64_t{9100}));
  start_bridge();
  open();
  EXPECT_EQ(text_of("mcp/status"), "OFF");
  EXPECT_EQ(text_of("mcp/last-call/readout"), "Off");
  EXPECT_EQ(text_of("mcp/connect/note"), "Turn on the MCP server above before connecting your agent.");
  EXPECT_EQ(readout(), "http://127.0.0.1:9100/mcp");
  EXPECT_EQ(port_editor().buffer.text, "9100");

  // The key is a toggle: the prompt widget does not exist until the first press and is gone after
  // the second. Opening it leaves the manual steps closed.
  EXPECT_EQ(widget("mcp/prompt"), nullptr);
  press("mcp/review-prompt");
  auto* prompt = dynamic_cast<midi_ui::selectable_text::SelectableText*>(widget("mcp/prompt"));
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->buffer().text, agents_page::setup_prompt(9100));
  EXPECT_EQ(widget("mcp/manual"), nullptr);
  press("mcp/review-prompt");
  EXPECT_EQ(widget("mcp/prompt"), nullptr);

  press("mcp/copy-prompt");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), agents_page::setup_prompt(9100));
  EXPECT_EQ(text_of("mcp/copy-status"), "Copied. Paste it into your agent.");
}

TEST_F(AgentsPageTest, TheSwitchStartsTheServerAndStoresIt) {
  // Port 0: the system picks a free one.
  prefs->values.insert_or_assign(Key::mcpPort, pv(std::int64_t{0}));
  start_bridge();
  open();
  press("services/power/MCP server");
  // The checks that follow read the bound port, so the test stops here if the server did not start
  // and prints the server's message.
  ASSERT_EQ(controller->status().kind, ServerStatus::Kind::Listening) << controller->status().message;
  EXPECT_EQ(stored(Key::mcpEnabled), pv(true));
  redraw();
  // The status names the port the server really got, not the stored 0.
  EXPECT_EQ(text_of("mcp/status").toStdString(), "LISTENING \u00b7 PORT " + std::to_string(controller->status().port));
  EXPECT_EQ(text_of("mcp/last-call/readout"), "Waiting for an agent");
  EXPECT_EQ(text_of("mcp/connect/note"), "Keep Orvelune open while your agent uses it.");

  press("services/power/MCP server");
  EXPECT_EQ(controller->status().kind, ServerStatus::Kind::Stopped);
  // Switching off writes false; it does not remove the key.
  EXPECT_EQ(stored(Key::mcpEnabled), pv(false));
  EXPECT_EQ(text_of("mcp/status"), "OFF");
}

TEST_F(AgentsPageTest, OnlyAPortFrom1024UpIsTakenAndTheFieldShowsThePortInForce) {
  prefs->values.insert_or_assign(Key::mcpPort, pv(std::int64_t{9100}));
  start_bridge();
  open();
  // One value for each reason to refuse: 80 is below 1024, 70000 is above 65535 and "port" is no
  // number. The field goes back to 9100 each time, and the write count after the loop shows that
  // nothing was saved, not even the old port.
  for (const char* refused : {"80", "70000", "port"}) {
    submit_port(refused);
    EXPECT_EQ(controller->port(), 9100) << refused;
    EXPECT_EQ(port_editor().buffer.text, "9100") << refused;
  }
  EXPECT_EQ(prefs->writes, 0);

  // Both keys are used before the port changes, so that the end of the test can tell which of the
  // two marks outlives a new address.
  press("mcp/copy-address");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://127.0.0.1:9100/mcp");
  EXPECT_EQ(key_label("mcp/copy-address"), "Copied");
  press("mcp/copy-prompt");
  EXPECT_EQ(text_of("mcp/copy-status"), "Copied. Paste it into your agent.");

  submit_port("1024");
  EXPECT_EQ(controller->port(), 1024);
  EXPECT_EQ(stored(Key::mcpPort), pv(std::int64_t{1024}));
  // Submitting a port saves the on/off state beside it, here still off. These are the two writes
  // counted at the end of the test.
  EXPECT_EQ(stored(Key::mcpEnabled), pv(false));
  EXPECT_EQ(port_editor().buffer.text, "1024");
  EXPECT_EQ(readout(), "http://127.0.0.1:1024/mcp");
  // A new address: the prompt's line goes, the address key stays copied.
  EXPECT_EQ(widget("mcp/copy-status"), nullptr);
  EXPECT_EQ(key_label("mcp/copy-address"), "Copied");

  // The port in use is saved and applied again.
  const int writes = prefs->writes;
  submit_port("1024");
  EXPECT_EQ(prefs->writes, writes + 2);
}

TEST_F(AgentsPageTest, AFailedSaveShowsItsTextInRedAndLeavesTheServerAsItWas) {
  start_bridge();
  open();
  prefs->failure = "disk full";
  press("services/power/MCP server");
  // The switch has no effect when its save fails, so the server cannot run in a state the
  // preferences do not hold.
  EXPECT_FALSE(controller->enabled());
  EXPECT_EQ(text_of("mcp/error"), "disk full");
  EXPECT_EQ(dynamic_cast<kit::Paragraph*>(widget("mcp/error"))->props().color, QColor::fromHslF(0.008f, 1.0f, 0.58f));

  prefs->failure.reset();
  prefs->values.insert_or_assign(Key::mcpPort, pv(std::int64_t{0}));
  // A save that works also takes away the error line left by the earlier failure.
  submit_port("2000");
  EXPECT_EQ(controller->port(), 2000);
  EXPECT_EQ(widget("mcp/error"), nullptr);
}

TEST_F(AgentsPageTest, Screenshots) {
  // The server really starts here, so port 0 avoids a clash with a port already taken on the
  // machine.
  prefs->values.insert_or_assign(Key::mcpPort, pv(std::int64_t{0}));
  start_bridge();
  open();
  press("services/power/MCP server");
  press("mcp/copy-prompt");
  press("mcp/manual-setup");
  window->resize(560, 640);
  // The silver picture has to come first, as go_black() changes the finish of the same window.
  shoot(window.get(), "setup-agents-silver");
  go_black();
  shoot(window.get(), "setup-agents-black");
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
