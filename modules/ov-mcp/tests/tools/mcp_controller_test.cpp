// The agent bridge with its real server, a real model and a fake host, the
// test's thread playing the UI thread: configuration, the request loop,
// refusals, the problem message, the live-source refresh and render_preview.
#include "ov_mcp/bridge/mcp_controller.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http_client.h"
#include "ov_mcp/bridge/controller_options.h"
#include "ov_model/model/model.h"
#include "tool_fixture.h"

namespace ov_mcp::testing {
namespace {

using namespace std::chrono_literals;
using bridge::McpController;
using bridge::ServerStatus;

// Tests that call start get a real server on a loopback port, while the fixture's ui, prefs, midi
// and model stand behind it. The test's thread has to pump ui->queue for a tool call to be
// answered, so a blocking request must come from another thread.
class BridgeTest : public ToolTest {
 protected:
  // The controller holds the fixture's objects, so it is shut down and released before the base
  // class takes those down.
  void TearDown() override {
    if (controller) controller->shutdown();
    controller.reset();
    ToolTest::TearDown();
  }

  std::shared_ptr<McpController> start(std::optional<std::uint16_t> test_port = 0,
                                       McpController::Options options = {}) {
    // The no-op deleter leaves ownership of midi with the fixture. On a second start in one test,
    // the new controller is built before the assignment lets go of the old one.
    controller =
        McpController::start(ui, prefs, test_port, std::shared_ptr<midi::Control>(&midi, [](auto*) {}), options);
    return controller;
  }

  std::uint16_t port() const { return controller->status().port; }

  // Sends the request from another thread while this one pumps the UI loop.
  std::optional<HttpResponse> send(const std::string& request) {
    // The client thread writes response before it sets answered, and this thread reads it after
    // the join, so the optional needs no lock.
    std::optional<HttpResponse> response;
    std::atomic<bool> answered = false;
    std::thread client([&, port = port()] {
      response = round_trip(port, request);
      answered = true;
      ui->queue.async([] {});  // wakes the pumping thread
    });
    // The pump gives up after 20 seconds, but the join still waits for the client, because the
    // thread writes to locals of this function.
    ui->queue.pumpUntil([&] { return answered.load(); }, 20s);
    client.join();
    return response;
  }
  // A tools/call over HTTP; the result object of the answer.
  Json call(const std::string& tool, const std::string& arguments = "{}") {
    // Both parts are spliced in as they are: tool must need no escaping and arguments must already
    // be JSON text.
    const auto response =
        send(post(port(), rpc("1", "tools/call", R"({"name":")" + tool + R"(","arguments":)" + arguments + "}")));
    // Without an answer there is no body to parse. The caller gets a null value, which equals
    // neither true nor false in the isError checks.
    if (!response) return Json();
    return Json::parse(response->body)["result"];
  }
  static std::string text_of(const Json& result) { return result["content"][0]["text"]; }

  // Stays empty in tests that run tools directly through the fixture, hence the check in TearDown.
  std::shared_ptr<McpController> controller;
};

TEST_F(BridgeTest, ConfigurationComesFromThePreferencesOrTheTestPort) {
  // No test port means the preferences decide. With neither key stored, the bridge is off, on the
  // default port, and allowed to save.
  start(std::nullopt);
  EXPECT_EQ(controller->status().kind, ServerStatus::Kind::Stopped);
  EXPECT_FALSE(controller->enabled());
  EXPECT_EQ(controller->port(), bridge::kDefaultPort);
  EXPECT_TRUE(controller->persist());

  prefs->values.insert_or_assign(ov_prefs::Key::mcpEnabled, ov_prefs::PrefValue::of_bool(true));
  // 70000 does not fit a 16-bit port (65535 at most). The bridge then counts as enabled, yet no
  // server starts and no failure is reported.
  prefs->values.insert_or_assign(ov_prefs::Key::mcpPort, ov_prefs::PrefValue::of_integer(70000));
  start(std::nullopt);
  EXPECT_TRUE(controller->enabled());
  EXPECT_EQ(controller->status(), ServerStatus{});  // no server and no message

  // Values of the wrong type are not converted: the text "8765" does not become a port nor "yes" a
  // true, so both settings fall back to their defaults.
  prefs->values.insert_or_assign(ov_prefs::Key::mcpPort, ov_prefs::PrefValue::of_string("8765"));
  prefs->values.insert_or_assign(ov_prefs::Key::mcpEnabled, ov_prefs::PrefValue::of_string("yes"));
  start(std::nullopt);
  EXPECT_FALSE(controller->enabled());
  EXPECT_EQ(controller->port(), bridge::kDefaultPort);

  start(0);  // the test port runs the server whatever the preferences say
  EXPECT_EQ(controller->status().kind, ServerStatus::Kind::Listening);
  EXPECT_NE(port(), 0);
  // A run on a test port must not write to the user's preferences.
  EXPECT_FALSE(controller->persist());
}

TEST_F(BridgeTest, ATakenPortIsNamed) {
  // Port 0, left by the zeroed address, lets the system pick a free port, and getsockname reads
  // back which one. The socket stays open across start, so the controller's own bind has to fail.
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  const std::uint16_t taken = ntohs(address.sin_port);
  start(taken);
  ::close(holder);
  EXPECT_EQ(controller->status().kind, ServerStatus::Kind::Failed);
  EXPECT_EQ(controller->status().message, "Port " + std::to_string(taken) + " is in use by another app.");
}

TEST_F(BridgeTest, ReconfiguringSavesRestartsAndKeepsTheSession) {
  start(std::nullopt);
  const std::string session = controller->session_id();
  EXPECT_EQ(session.size(), 36u);
  // Parsing the id and writing it out again gives the canonical form, so equality shows that the
  // session id already has it.
  EXPECT_EQ(session, ov_model::session::Id::parse(session)->text());  // upper case, hyphenated
  std::size_t notified = 0;
  controller->add_observer([&] { ++notified; });

  // Port 0 is saved as it was asked for, not as the port the system then assigned.
  ASSERT_TRUE(controller->configure(true, 0));
  EXPECT_EQ(controller->status().kind, ServerStatus::Kind::Listening);
  EXPECT_EQ(prefs->values.at(ov_prefs::Key::mcpEnabled), ov_prefs::PrefValue::of_bool(true));
  EXPECT_EQ(prefs->values.at(ov_prefs::Key::mcpPort), ov_prefs::PrefValue::of_integer(0));
  const std::uint16_t first = port();
  ASSERT_TRUE(controller->configure(true, 0));
  EXPECT_EQ(controller->session_id(), session);
  // The system may hand out the same port again after the restart. The old one can be tested for
  // being closed only when the two differ.
  if (port() != first) {
    EXPECT_FALSE(HttpConnection(first).connected());
  }
  const auto response = send(post(port(), rpc("1", "ping")));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->header("Mcp-Session-Id"), session);
  // Two configure calls give at least two notifications; the exact number is left open, since a
  // restart may pass through several states.
  EXPECT_GE(notified, 2u);

  // A failed save changes nothing, and leaves no half-saved configuration.
  prefs->values.erase(ov_prefs::Key::mcpEnabled);
  // With the key erased beforehand, any value left behind by the failed save would show up in the
  // check below.
  prefs->failure = "disk full";
  EXPECT_FALSE(controller->configure(false, 9000));
  EXPECT_TRUE(controller->enabled());
  EXPECT_EQ(controller->status().kind, ServerStatus::Kind::Listening);
  EXPECT_FALSE(prefs->values.contains(ov_prefs::Key::mcpEnabled));
}

TEST_F(BridgeTest, AgentsTalkToTheModelOverHttp) {
  start();
  const auto initialized =
      send(post(port(), rpc("1", "initialize", R"({"protocolVersion":"2025-11-25","clientInfo":{"name":"probe"}})")));
  ASSERT_TRUE(initialized);
  // The client asked for a different protocol version; the server answers with the one it speaks
  // instead of echoing the request.
  EXPECT_EQ(Json::parse(initialized->body)["result"]["protocolVersion"], "2025-06-18");
  // The HTTP answer can arrive before the UI thread has noted the client's name, so the loop is
  // pumped until it has.
  ui->queue.pumpUntil([&] { return controller->client().has_value(); }, 5s);
  EXPECT_EQ(controller->client(), "probe");

  const auto listed = send(post(port(), rpc("2", "tools/list")));
  ASSERT_TRUE(listed);
  const Json tools = Json::parse(listed->body)["result"]["tools"];
  // The count and the first and last names pin the tool list and its order: adding a tool means
  // changing this number.
  ASSERT_EQ(tools.size(), 31u);
  EXPECT_EQ(tools.front()["name"], "get_status");
  EXPECT_EQ(tools.back()["name"], "export");

  // The tool's result is JSON carried as text inside the JSON answer, which is why it is parsed a
  // second time.
  const Json status = call("get_status");
  EXPECT_EQ(status["isError"], false);
  EXPECT_EQ(Json::parse(text_of(status))["look"], model->looks[model->look_index].name);
  EXPECT_EQ(controller->last_tool(), Tool::get_status);
  EXPECT_TRUE(controller->last_call_at());

  const auto origin = send(post(port(), rpc("3", "ping"), "Origin: http://evil.example\r\n"));
  ASSERT_TRUE(origin);
  EXPECT_EQ(origin->status, 403);
  EXPECT_EQ(origin->body, "Origin not allowed");
  const auto host = send("POST /mcp HTTP/1.1\r\nHost: evil.example\r\nContent-Length: 2\r\n\r\n{}");
  ASSERT_TRUE(host);
  EXPECT_EQ(host->body, "Host not allowed");
  // 8388609 is 8 * 1024 * 1024 + 1, one byte past 8 MiB. No body follows, so the refusal rests on
  // the declared length.
  const auto large = send("POST /mcp HTTP/1.1\r\nContent-Length: 8388609\r\n\r\n");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);

  // The vector keeps all 16 connections open, and each has had an answer, so the server has surely
  // accepted them before the next one tries.
  std::vector<HttpConnection> open;
  for (int i = 0; i < 16; ++i) {
    open.emplace_back(port());
    open.back().send(post(port(), rpc("4", "ping")));
    ASSERT_TRUE(open.back().read());
  }
  HttpConnection seventeenth(port());
  EXPECT_TRUE(seventeenth.closed_by_peer());
}

TEST_F(BridgeTest, RefusalsAnswerTheirTexts) {
  start();
  ui->dialog_up = true;
  EXPECT_EQ(text_of(call("list_live_sources")), "Orvelune is busy with a dialog. Dismiss it and try again.");
  EXPECT_EQ(call("list_live_sources")["isError"], true);
  // The problem message may be dismissed during a dialog: reading tools still answer.
  EXPECT_EQ(call("get_status")["isError"], false);
  ui->dialog_up = false;
  // Shutting down refuses even get_status, which a dialog lets through.
  ui->shut_down = true;
  EXPECT_EQ(text_of(call("get_status")), "Orvelune is shutting down.");
}

TEST_F(BridgeTest, AProblemTheToolCausedBecomesItsError) {
  model->status.problem = "an older problem";
  const Outcome status = run(Tool::get_status);
  EXPECT_FALSE(status.is_error);  // cleared before the tool ran
  EXPECT_FALSE(model->status.problem);

  // The media set below matters: without a picture the tool would answer that nothing is on screen
  // and never reach the failing renderer.
  screen_host->failures["render_current_frame"] = {ov_host::HostErrorKind::NativeFailure, "no picture renderer"};
  model->media = {ov_host::MediaKind::Still, 64, 48, false, 0, 0, 1};
  EXPECT_EQ(run(Tool::render_preview), Outcome::error("no picture renderer"));
}

TEST_F(BridgeTest, RenderPreviewSizesAndAnswers) {
  EXPECT_EQ(run(Tool::render_preview),
            Outcome::error("Nothing on screen yet: open an image or movie first (open_media)."));
  model->media = {ov_host::MediaKind::Still, 160, 120, false, 0, 0, 1};
  // A width of 50 is raised to 128, and the 160 by 120 picture makes that 128 by 96. The answer
  // holds a caption and an image for each of the two pictures.
  const Outcome both = run(Tool::render_preview, Json{{"width", 50}, {"include_original", true}});
  ASSERT_FALSE(both.is_error) << first_text(both);
  ASSERT_EQ(both.content.size(), 4u);
  EXPECT_EQ(std::get<TextContent>(both.content[0]).text,
            "Orvelune output (look: " + model->looks[model->look_index].name + ")");
  EXPECT_EQ(std::get<ImageContent>(both.content[1]).mime_type, "image/png");
  EXPECT_EQ(std::get<TextContent>(both.content[2]).text, "Original picture");
  EXPECT_EQ(screen_host->rendered_sets.size(), 2u);
  EXPECT_EQ(screen_host->rendered_sets[1][0], 0);  // the original: the chain switched off

  (void)run(Tool::render_preview, Json{{"width", 4000}, {"include_original", "yes"}});
  // The text "yes" is not a boolean, so the original is left out. The host's list covers the
  // latest render alone, having held two sets before.
  EXPECT_EQ(screen_host->rendered_sets.size(), 1u);
  (void)run(Tool::render_preview);
  // One size for each call, even when a call renders two pictures. 4000 is cut to 1920, giving
  // 1440 high; no width means 768, giving 576.
  EXPECT_EQ(screen_host->rendered_sizes,
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{128, 96}, {1920, 1440}, {768, 576}}));

  // A live source without media gives the size.
  model->media = {};
  // At 300.5 wide this source would be 3005 high. The height is held at 1920 and the width
  // follows: 1920 * 100 / 1000 = 192.
  screen_host->live.width = 100;
  screen_host->live.height = 1000;
  (void)run(Tool::render_preview, Json{{"width", 300.5}});
  EXPECT_EQ(screen_host->rendered_sizes.back(), std::make_pair(192u, 1920u));  // the long side held at 1920
}

TEST(PreviewSize, RoundsAndHoldsTheLongSide) {
  EXPECT_EQ(bridge::preview_size(std::nullopt, 1920, 1080), std::make_pair(768u, 432u));
  // The width rounds up from 300.5 to 301; the height comes to 200, as 300.5 * 2 / 3 is 200.33.
  EXPECT_EQ(bridge::preview_size(300.5, 3, 2), std::make_pair(301u, 200u));
  EXPECT_EQ(bridge::preview_size(-5, 16, 9), std::make_pair(128u, 72u));
  // 128 / 100000 is far below one pixel, so the short side is raised to 1; the next case does the
  // same for the width.
  EXPECT_EQ(bridge::preview_size(128, 100000, 1), std::make_pair(128u, 1u));
  EXPECT_EQ(bridge::preview_size(1920, 1, 65535), std::make_pair(1u, 1920u));
}

TEST_F(BridgeTest, WaitsEndAfterTheirTime) {
  // Both waits are cut to 100 ms so that the test sees them run out quickly.
  start(0, {.server = {}, .picture_wait = 100ms, .refresh_wait = 100ms});
  screen_host->screen_capture = true;  // the refresh then waits for the screens, which never come
  EXPECT_EQ(text_of(call("list_live_sources")), "Live source refresh was cancelled.");
  EXPECT_EQ(controller->last_tool(), std::nullopt);  // the tool never ran

  model->media = {ov_host::MediaKind::Still, 64, 48, false, 0, 0, 1};
  // The host now keeps each picture's callback instead of calling it, so the render ends by its
  // time limit.
  screen_host->hold_pictures = true;
  EXPECT_EQ(text_of(call("render_preview")), "Couldn't render the picture.");
  // The loop goes on with the next request.
  EXPECT_EQ(call("get_status")["isError"], false);
}

TEST_F(BridgeTest, APictureArrivingLaterAnswersTheCall) {
  start();
  model->media = {ov_host::MediaKind::Still, 64, 48, false, 0, 0, 1};
  screen_host->hold_pictures = true;
  std::optional<HttpResponse> response;
  std::atomic<bool> answered = false;
  // send would block until the answer, but here the test must act between the request and its
  // answer, so it runs the client itself.
  std::thread client([&, port = port()] {
    response = round_trip(port, post(port, rpc("1", "tools/call", R"({"name":"render_preview"})")));
    answered = true;
    ui->queue.async([] {});
  });
  ui->queue.pumpUntil([&] { return !screen_host->held_pictures.empty(); }, 10s);
  ASSERT_EQ(screen_host->held_pictures.size(), 1u);
  // Calling the held callback finishes the waiting tool call. The four bytes come back in base64
  // as eight characters, two of them padding.
  screen_host->held_pictures.front()(ov_host::RenderedImages{std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}});
  ui->queue.pumpUntil([&] { return answered.load(); }, 10s);
  client.join();
  ASSERT_TRUE(response);
  const Json result = Json::parse(response->body)["result"];
  EXPECT_EQ(result["content"][1]["data"], "iVBORw==");
}

TEST_F(BridgeTest, ShutdownAnswersQueuedCallsNotReady) {
  start();
  model->media = {ov_host::MediaKind::Still, 64, 48, false, 0, 0, 1};
  screen_host->hold_pictures = true;
  // Copied up front, because the status loses its port at shutdown and the lambda runs on another
  // thread.
  const std::uint16_t bound = port();
  auto first = std::async(std::launch::async, [bound] {
    return round_trip(bound, post(bound, rpc("1", "tools/call", R"({"name":"render_preview"})")));
  });
  ui->queue.pumpUntil([&] { return !screen_host->held_pictures.empty(); }, 10s);
  // A second call queues behind the picture.
  HttpConnection second(bound);
  second.send(post(bound, rpc("2", "tools/call", R"({"name":"get_status"})")));
  // The condition is never true, so this pumps for the full 100 ms, giving the second request time
  // to reach the queue.
  ui->queue.pumpUntil([] { return false; }, 100ms);
  controller->shutdown();
  EXPECT_FALSE(first.get());  // the waiting connection was aborted
  // The queued call is released: answered "not ready" if the server was
  // still there to write it.
  if (const auto answer = second.read(2s)) {
    EXPECT_EQ(Json::parse(answer->body)["result"]["content"][0]["text"], "Orvelune isn't ready yet.");
  }
  EXPECT_EQ(controller->status(), ServerStatus{});
}

}  // namespace
}  // namespace ov_mcp::testing
