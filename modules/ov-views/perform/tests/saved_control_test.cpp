// The external triggers of a session look over a real OSC bridge on a
// loopback port: learning, the captured message, its timing, another try,
// a listener that failed, and the age of the last trigger.
#include <QAccessible>
#include <QApplication>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "ov_model/model/model.h"
#include "ov_osc/bridge.h"
#include "ov_osc/codec.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/keys.h"
#include "ov_views/model_host/osc_port.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/saved_control.h"
#include "ov_views/shell/services.h"
#include "perform_view_fixture.h"

namespace ov_views::shell::perform::saved_control {
namespace {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;
using ov_model::session::Timing;

// A UDP socket on 127.0.0.1, bound to a port of the system's choosing.
class Socket {
 public:
  // Port 0, left by the zeroed address, lets the system pick a free one; getsockname() then reads
  // back which it was. It comes in network byte order, so ntohs() converts it before it is kept.
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t size = sizeof at;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
  }
  // Closing gives the port back, which the failed-listener test counts on. Copies are deleted
  // because two objects would close the same descriptor.
  ~Socket() { ::close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  std::uint16_t port() const { return port_; }
  void send(std::uint16_t port, const ov_osc::Message& message) const {
    const auto bytes = ov_osc::encode({message});
    ASSERT_TRUE(bytes);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ASSERT_EQ(::sendto(fd_, bytes->data(), bytes->size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              ssize_t(bytes->size()));
  }

 private:
  int fd_;
  std::uint16_t port_ = 0;
};

// Puts a real bridge and the panel over a model with two looks. Neither osc nor panel exists until
// a test calls start(), so the helpers that touch them come after it.
class TriggerSection : public perform::testing::PerformViewTest {
 protected:
  void SetUp() override {
    PerformViewTest::SetUp();
    for (const char* name : {"Verse", "Chorus"})
      model_host->dispatch_system(intent::General{intent::general::AddCue{name}});
  }
  // The order matters: the panel goes first, then the services entry, then the bridge, which has
  // to quit while model_host still lives because its host port was built on it. osc is null when
  // start() was not called.
  void TearDown() override {
    panel.reset();
    services_global().set({});
    if (osc) osc->quit();
    osc.reset();
    PerformViewTest::TearDown();
  }
  // The bridge on `port` (0: any) of the loopback, advertising nothing, on
  // the test's clock.
  void start(std::uint16_t port = 0) {
    ov_osc::bridge::Options options;
    options.clock = clock;
    options.advertiser =
        [](std::uint16_t) -> ov_core::Result<std::unique_ptr<ov_osc::bridge::Registration>, std::string> {
      return ov_core::err(std::string("no advertising in tests"));
    };
    options.print_error = [](const std::string&) {};
    osc = ov_osc::bridge::OscController::start(std::make_shared<model_host::OscHostPort>(*model_host), prefs,
                                               ov_osc::bridge::OscSettings::test(port, std::nullopt), options);
    // The panel is handed only the shared host, so the bridge is put in services_global() before
    // the panel is made.
    services_global().set({nullptr, osc, nullptr});
    panel = std::make_unique<SavedLookControlPanel>(shared);
    panel->resize(360, 600);
    panel->set(looks()[0].id);
  }
  const std::vector<ov_model::session::Cue>& looks() { return *model().state.session.cues; }
  // The server reports through the UI thread's queue.
  bool run_until(const std::function<bool()>& done) {
    // The deadline runs on real time, since packets and the server do not wait for the test's
    // clock. The scheduler and Qt's events are both run before each check; false means 20 seconds
    // passed without success.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      scheduler->run_ready();
      QApplication::processEvents();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // With port 0 the number is known only once the server reports Listening, so this waits for
  // that. After a timeout the test is marked failed and 0 comes back.
  std::uint16_t listening_port() {
    std::uint16_t port = 0;
    EXPECT_TRUE(run_until([&] {
      const auto& state = osc->status();
      const auto* listening = state ? std::get_if<ov_osc::server::state::Listening>(&*state) : nullptr;
      if (listening) port = listening->port;
      return listening != nullptr;
    }));
    return port;
  }
  // Renders first so that the search sees the current state. isVisibleTo() asks whether the widget
  // would show if the panel did, so the panel need not be on screen; a hidden widget of that name
  // counts as not shown.
  QWidget* shown(const std::string& id) {
    panel->render();
    for (auto* found : panel->findChildren<QWidget*>(QString::fromStdString(id)))
      if (found->isVisibleTo(panel.get())) return found;
    return nullptr;
  }
  std::string text(const std::string& id) {
    auto* line = dynamic_cast<ov_ui::deck::DeckText*>(shown(id));
    return line ? line->props().text.toStdString() : "(not shown)";
  }
  void press(const std::string& id) {
    auto* key = shown(id);
    ASSERT_TRUE(key) << id;
    ov_ui::click(key, ov_ui::ClickSource::Enter);
  }
  // Reads the state from the key's accessible value, and takes a key that is not shown as unlit.
  bool lit(const std::string& id) {
    auto* key = shown(id);
    return key && QAccessible::queryAccessibleInterface(key)->text(QAccessible::Value) == "On";
  }

  void screenshots(const std::string& name) {
    perform::testing::save_in_both_finishes(*panel, name, [this] { panel->render(); });
  }

  std::shared_ptr<ov_osc::bridge::OscController> osc;
  std::unique_ptr<SavedLookControlPanel> panel;
};

TEST_F(TriggerSection, LearnsACapturedMessageWithTheChosenTimingAfterAnotherTry) {
  start();
  press("perform/external-triggers");
  press("perform/learn-trigger");
  const std::uint16_t port = listening_port();
  EXPECT_EQ(text("perform/learn-wait"), "Trigger the clip or button you want to connect.");
  EXPECT_FALSE(shown("perform/look-row")) << "the action row gives way to learning";

  Socket sender;
  sender.send(port, {"/composition/columns/3/connect", {std::int32_t{1}}});
  ASSERT_TRUE(run_until([&] { return osc->session().learning.candidate.has_value(); }));
  // The label is made from the address: columns/3 becomes Column 3, and layers/2/clips/5 further
  // down becomes Layer 2, Clip 5.
  EXPECT_EQ(text("perform/candidate-label"), "Resolume \u00b7 Column 3");
  EXPECT_EQ(text("perform/candidate-address"), "/composition/columns/3/connect");
  EXPECT_TRUE(lit("perform/learn-timing-Now")) << "a new trigger lands at once";
  press("perform/learn-timing-Next Bar");
  EXPECT_TRUE(lit("perform/learn-timing-Next Bar"));
  EXPECT_FALSE(lit("perform/learn-timing-Now"));
  screenshots("trigger-candidate");

  // Drops the candidate but not the learning, and keeps the timing: Next Bar is not pressed again,
  // yet the connected trigger ends up with Timing::bar.
  press("perform/choose-another");
  EXPECT_TRUE(osc->session().learning.active);
  EXPECT_FALSE(shown("perform/candidate-label"));
  EXPECT_TRUE(shown("perform/learn-wait"));
  sender.send(port, {"/composition/layers/2/clips/5/connect", {}});
  ASSERT_TRUE(run_until([&] { return osc->session().learning.candidate.has_value(); }));
  EXPECT_EQ(text("perform/candidate-label"), "Resolume \u00b7 Layer 2 \u00b7 Clip 5");
  press("perform/connect-trigger");
  EXPECT_FALSE(osc->session().learning.active);
  const auto& triggers = *model().find_cue(looks()[0].id)->osc_triggers;
  ASSERT_EQ(triggers.size(), 1u);
  EXPECT_EQ(triggers[0].address, "/composition/layers/2/clips/5/connect");
  EXPECT_EQ(triggers[0].timing, Timing::bar);
  EXPECT_TRUE(shown("perform/look-row"));
  EXPECT_EQ(text("perform/trigger-launch-" + triggers[0].id.text()), "Launch: Next Bar");

  // Another look on the card ends the learning of the first.
  press("perform/learn-trigger");
  ASSERT_TRUE(osc->session().learning.active);
  panel->set(looks()[1].id);
  EXPECT_FALSE(osc->session().learning.active);
  EXPECT_FALSE(panel->triggers_shown());
}

TEST_F(TriggerSection, AFailedListenerOffersAnotherTry) {
  // Holds the port so that the bridge cannot bind it; the unique_ptr lets the test free it midway.
  auto holder = std::make_unique<Socket>();
  const std::uint16_t port = holder->port();
  start(port);
  press("perform/external-triggers");
  press("perform/learn-trigger");
  ASSERT_TRUE(osc->session().learning.active);
  EXPECT_FALSE(text("perform/listener-error").empty());
  EXPECT_TRUE(shown("perform/retry-listening"));
  screenshots("trigger-listener-failed");

  // The port must be free before the retry, which listens on the same port again rather than
  // picking another.
  holder.reset();
  press("perform/retry-listening");
  EXPECT_EQ(listening_port(), port);
  EXPECT_FALSE(shown("perform/retry-listening"));
  EXPECT_EQ(text("perform/learn-wait"), "Trigger the clip or button you want to connect.");
}

TEST_F(TriggerSection, TheLastTriggerOfThisLookShowsItsAge) {
  start();
  // One address and sender launch one look only.
  for (std::size_t look = 0; look < 2; ++look) {
    ov_model::session::OscLookTrigger trigger;
    trigger.id = ov_model::session::Id::fresh();
    trigger.address = "/button/" + std::to_string(look);
    trigger.host = "127.0.0.1";
    dispatch(*model_host, pi::AddOscTrigger{trigger, looks()[look].id, std::nullopt});
  }
  press("perform/external-triggers");
  EXPECT_FALSE(shown("perform/last-trigger")) << "nothing fired yet";
  const auto& verse = *model().find_cue(looks()[0].id)->osc_triggers;
  // Fires the trigger from its key, with no packet sent, and so sets the moment the ages below
  // count from.
  press("perform/test-trigger-" + verse[0].id.text());
  // The advances add up: 0.4 seconds shows as 0 seconds, then 0.4 + 89.6 = 90 seconds, one and a
  // half minutes, shows as 1 minute. Both are rounded down.
  const struct {
    double later;
    const char* text;
  } ages[] = {{0.4, "Last trigger 0 seconds ago"}, {89.6, "Last trigger 1 minute ago"}};
  for (const auto& age : ages) {
    clock->advance(age.later);
    EXPECT_EQ(text("perform/last-trigger"), age.text);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shown("perform/last-trigger"))->text(QAccessible::Name).toStdString(),
              age.text);
  }
  press("perform/trigger-details-" + verse[0].id.text());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(shown("perform/trigger-from-" + verse[0].id.text()))
                ->text(QAccessible::Name)
                .toStdString(),
            "From 127.0.0.1\n/button/0");
  EXPECT_TRUE(shown("perform/look-edit")) << "the action row is back";
  screenshots("trigger-list");
  const auto& chorus = *model().find_cue(looks()[1].id)->osc_triggers;
  // The panel still has Verse on it, so the trigger of Chorus is fired on the bridge directly. The
  // newest trigger now belongs to Chorus, and the line for Verse goes away instead of keeping its
  // old age.
  ASSERT_TRUE(osc->test_trigger(looks()[1].id, chorus[0]));
  EXPECT_FALSE(shown("perform/last-trigger")) << "the last trigger launched another look";
}

}  // namespace
}  // namespace ov_views::shell::perform::saved_control
