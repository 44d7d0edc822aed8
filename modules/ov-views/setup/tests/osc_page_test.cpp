// The OSC page over a real OSC bridge on the model host and the model's
// core service, on the offscreen platform.
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "ov_host/core.h"
#include "ov_osc/bridge.h"
#include "ov_osc/codec.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui/text_input/text_input.h"
#include "ov_views/model_host/osc_port.h"
#include "ov_views/shell/midi_ui/port_input.h"
#include "ov_views/shell/midi_ui/service_row.h"
#include "ov_views/shell/services.h"
#include "ov_views/shell/setup/osc_page.h"
#include "ov_views/shell/setup/setup_window.h"
#include "setup_fixture.h"

namespace ov_views::shell::setup::testing {
namespace {

using osc_page::AddressEntry;
using osc_page::OscPage;
using ov_prefs::Key;
namespace state = ov_osc::server::state;

// Checks the OSC page's text functions on their own first, then the page with a running server.
// Page tests put their preferences in place, call start_bridge() and then open(), and compare the
// controller's settings, the stored values and the texts shown. The server works on its own
// thread, so a test that needs it to listen or receive waits with run_until(), which keeps the UI
// thread's queue moving.
TEST(OscTextTest, StatusOfTheServer) {
  // Having no state reads the same as being stopped. A failure shows its reason unchanged, and
  // Listening alone counts as listening.
  const std::vector<std::tuple<std::optional<ov_osc::server::State>, std::string, bool>> cases = {
      {std::nullopt, "Off", false},
      {state::Stopped{}, "Off", false},
      {state::Starting{}, "Starting", false},
      {state::Listening{8000}, "Listening \u00b7 port 8000", true},
      {state::Failed{"Address already in use"}, "Address already in use", false},
  };
  for (const auto& [status, text, listening] : cases) {
    EXPECT_EQ(osc_page::osc_status(status).text, text);
    EXPECT_EQ(osc_page::osc_status(status).listening, listening) << text;
  }
}

TEST(OscTextTest, SearchLooksAtAddressDescriptionAndGroupOnly) {
  const AddressEntry kick{"/orvelune/trigger/synckick", "Sync kick", "Performance", "press"};
  // Holds "synckick" in its values but not in its address, description or group, so a search for
  // that word must miss it.
  const AddressEntry transition{"/orvelune/transition", "Transition", "Perform", "cut | glide | synckick | glitch"};
  const AddressEntry glow{"/orvelune/norm/glassGlow", "Glass glow", "Tube", "0\u20131"};
  // Queries are trimmed and compared without regard to case; one that is blank after trimming
  // matches everything. "sync kick" finds the first entry by its description and "synckick" by its
  // address, while "kick " still misses the transition.
  const std::vector<std::tuple<std::string, const AddressEntry*, bool>> cases = {
      {"synckick", &kick, true},   {"synckick", &transition, false}, {"GLOW", &glow, true},
      {"  glow\t", &glow, true},   {"tube", &glow, true},            {"", &transition, true},
      {"   ", &kick, true},        {"sync kick", &kick, true},        {"kick ", &transition, false},
  };
  for (const auto& [query, entry, shown] : cases) EXPECT_EQ(entry->matches(query), shown) << query << " " << entry->address;
}

TEST(OscTextTest, CopyAllIsOneTabSeparatedLineAnEntry) {
  const std::vector<AddressEntry> entries = {
      {"/orvelune/look", "Look (number from 1, or name)", "Performance", "n | \"name\""},
      {"/orvelune/look/next", "Next look", "Performance", "press"},
  };
  // Each line runs address, values, then group and description joined by a colon. Newlines stand
  // between lines, with none after the last, so an empty list gives an empty text.
  EXPECT_EQ(osc_page::copy_all(entries),
            "/orvelune/look\tn | \"name\"\tPerformance: Look (number from 1, or name)\n"
            "/orvelune/look/next\tpress\tPerformance: Next look");
  EXPECT_EQ(osc_page::copy_all({}), "");
}

TEST(OscTextTest, TheStickyHeaderIsPushedUpByTheNextGroup) {
  // Two groups of three and two rows at 21.2 px under 19 px headers.
  const std::vector<double> heights = {19 + 3 * 21.2, 19 + 2 * 21.2};
  const double first = heights[0];
  // `y` is where the top of the list stands against the top of the view, so it falls below zero on
  // scrolling down. The first group is 19 + 63.6 = 82.6 px high; at y = -72.6 its last 10 px are
  // left for a 19 px header, which is pushed up by 10 - 19 = -9.
  const auto at = [&](double y) { return osc_page::sticky_header(heights, 19, y); };
  EXPECT_EQ(at(0)->group, 0u);
  EXPECT_DOUBLE_EQ(at(0)->offset, 0);
  // The first group's last row 10 px from the top: 9 px above its place.
  EXPECT_EQ(at(10 - first)->group, 0u);
  EXPECT_NEAR(at(10 - first)->offset, -9, 1e-9);
  EXPECT_EQ(at(-first)->group, 1u);
  EXPECT_DOUBLE_EQ(at(-first)->offset, 0);
  // Past the end of the list, the last group keeps the header.
  EXPECT_EQ(at(-1000)->group, 1u);
  EXPECT_FALSE(osc_page::sticky_header({}, 19, 0));
}

class OscPageTest : public PageTest<OscPage> {
 protected:
  // The page and window go before the controller they show. The host port needs no step of its
  // own, as it was handed to the controller in a shared_ptr. The clipboard belongs to the whole
  // process, so it is emptied to keep copied text out of the next test.
  void TearDown() override {
    page.reset();
    window.reset();
    if (controller) controller->quit();
    services_global().set({});
    controller.reset();
    QGuiApplication::clipboard()->clear();
    PageTest::TearDown();
  }
  // The bridge reads its settings from the preferences and advertises
  // nothing.
  void start_bridge() {
    ov_osc::bridge::Options options;
    // Always answers with an error; the bridge must start and listen all the same.
    options.advertiser = [](std::uint16_t) -> ov_core::Result<std::unique_ptr<ov_osc::bridge::Registration>, std::string> {
      return ov_core::err(std::string("no advertising in tests"));
    };
    options.print_error = [](const std::string&) {};
    controller = ov_osc::bridge::OscController::start(std::make_shared<model_host::OscHostPort>(*model_host), prefs,
                                                      std::nullopt, options);
    services_global().set({nullptr, controller, nullptr});
  }
  OscPage& open() { return open_with([&] { return std::make_unique<OscPage>(*model_host); }, 600, 1400); }
  // The server's thread reports through the UI thread's queue.
  bool run_until(const std::function<bool()>& done) {
    // Each round handles queued events, asks `done` on this thread and then sleeps briefly to let
    // the server work. After 20 seconds it gives up and returns false, so callers have to check
    // the result. The steady clock keeps a change of system time from moving the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      settle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  ov_ui::text_editor::TextEditor& port_editor(const std::string& id) {
    return dynamic_cast<midi_ui::port_input::PortInput*>(widget(id))->editor().editor();
  }
  void type_into(const std::string& id, const std::string& text, const char* last_key) {
    port_editor(id);
    dynamic_cast<midi_ui::port_input::PortInput*>(widget(id))->editor().setFocus();
    // Selects what is there so that typing replaces it; otherwise 9001 would be added to the 9000
    // already in the field. `last_key` then decides whether the text is taken (enter) or left
    // untaken (escape).
    ov_ui_testing::key_click(window.get(), "secondary-a");
    QTest::keyClicks(window->focusWidget(), QString::fromStdString(text));
    ov_ui_testing::key_click(window.get(), last_key);
    settle();
  }
  void search(const std::string& text) {
    auto* field = dynamic_cast<ov_ui::text_input::TextInput*>(widget("osc/search"));
    field->editor_view().setFocus();
    ov_ui_testing::key_click(window.get(), "secondary-a");
    // Typing an empty text presses no keys and would leave the selected query standing, so it is
    // deleted here.
    if (text.empty()) ov_ui_testing::key_click(window.get(), "backspace");
    QTest::keyClicks(window->focusWidget(), QString::fromStdString(text));
    settle();
  }
  // The groups and rows of the address list, top to bottom.
  std::vector<std::string> listed() {
    std::vector<std::string> ids;
    for (QWidget* child : page->address_list().widget()->findChildren<QWidget*>()) {
      const std::string id = child->objectName().toStdString();
      // "osc/address/" has 12 characters and a row's address starts with a slash, so in
      // "osc/address//orvelune/look" the search hits at index 12. Parts inside a row, such as its
      // "/values", pass this test as well; the cast to ServiceRow keeps them out.
      const bool row = id.starts_with("osc/address/") && id.find('/', 12) != std::string::npos &&
                       dynamic_cast<midi_ui::service_row::ServiceRow*>(child);
      if ((row || id.starts_with("osc/group/")) && child->isVisibleTo(window.get())) ids.push_back(id);
    }
    // findChildren follows the widget tree, not the screen, so the names are put in order by their
    // height in the window.
    std::sort(ids.begin(), ids.end(), [&](const std::string& a, const std::string& b) {
      return widget(a)->mapTo(window.get(), QPoint()).y() < widget(b)->mapTo(window.get(), QPoint()).y();
    });
    return ids;
  }

  std::shared_ptr<ov_osc::bridge::OscController> controller;
};

TEST_F(OscPageTest, TheReferenceListsEveryAddressTheRoutesServe) {
  const auto& core = model_host->core();
  const auto entries = osc_page::address_entries(core);
  std::size_t trigger_times = 0;
  for (const auto id : ov_schema::ParamId::all())
    if (core.descriptor(id).kind == ov_host::core::ParamKind::TriggerTime) ++trigger_times;
  // 24 fixed addresses, then 11 macros, then one per parameter, less the trigger times and
  // lookAmount. That puts the fixed ones at 0 to 23, the macros at 24 to 34 and the parameters
  // from 35 on.
  EXPECT_EQ(entries.size(), 24 + 11 + (ov_schema::kParamCount - trigger_times - 1));
  EXPECT_EQ(entries.front(), (AddressEntry{"/orvelune/look", "Look (number from 1, or name)", "Performance", "n | \"name\""}));
  EXPECT_EQ(entries[23].address, "/orvelune/output/camera");
  EXPECT_TRUE(entries[24].address.starts_with("/orvelune/macro/"));
  EXPECT_EQ(entries[24].group, "Shape");
  EXPECT_EQ(entries[24].values, "\u22121\u20131");
  EXPECT_TRUE(entries[35].address.starts_with("/orvelune/norm/"));
  bool choice_seen = false;
  for (const auto& entry : entries) {
    EXPECT_NE(entry.address, "/orvelune/norm/lookAmount");
    // "/orvelune/norm/" has 15 characters; what follows is the parameter's key. Addresses without
    // that prefix, or with an unknown key, are passed over.
    const auto id = entry.address.starts_with("/orvelune/norm/") ? ov_schema::ParamId::from_key(entry.address.substr(15))
                                                                 : std::nullopt;
    if (!id) continue;
    const auto& param = core.descriptor(*id);
    // Looks at the first choice with two or more options, comparing the first two and the last and
    // leaving the middle open. The check after the loop makes sure there was such a choice.
    if (param.kind == ov_host::core::ParamKind::Choice && param.options.size() >= 2 && !choice_seen) {
      choice_seen = true;
      EXPECT_TRUE(entry.values.starts_with(param.options[0] + " \u00b7 " + param.options[1])) << entry.values;
      EXPECT_TRUE(entry.values.ends_with(" \u00b7 " + param.options.back())) << entry.values;
    }
    if (param.kind == ov_host::core::ParamKind::Number) {
      EXPECT_EQ(entry.values, "0\u20131") << entry.address;
    }
    if (param.kind == ov_host::core::ParamKind::Toggle) {
      EXPECT_EQ(entry.values, "0 | 1") << entry.address;
    }
  }
  EXPECT_TRUE(choice_seen);
}

TEST_F(OscPageTest, WithoutABridgeOnlyTheUnavailableNoteShows) {
  services_global().set({});
  open();
  EXPECT_EQ(text_of("osc/unavailable"), "OSC service unavailable.");
  EXPECT_EQ(widget("osc/port"), nullptr);
  // With no controller to ask, the page falls back on these two ports.
  EXPECT_EQ(page->port_text(), "8000");
  EXPECT_EQ(page->reply_port_text(), "9000");
}

TEST_F(OscPageTest, PortsAreTakenOnEnterAndTheFieldShowsThePortInForce) {
  start_bridge();
  open();
  EXPECT_EQ(text_of("osc/status"), "OFF");
  EXPECT_EQ(text_of("osc/last-message/readout"), "Off");

  type_into("osc/reply-port", "9001", "enter");
  auto settings = controller->settings();
  EXPECT_EQ(settings.feedback_port, 9001);
  EXPECT_EQ(settings.port, 8000);
  EXPECT_FALSE(settings.enabled);
  EXPECT_TRUE(settings.feedback);
  EXPECT_FALSE(settings.loopback_only);
  EXPECT_EQ(prefs->values.at(Key::oscFeedbackPort), pv(std::int64_t{9001}));

  // 0 and 65536 lie just outside the range of ports, 1 to 65535. A trailing space is refused too,
  // not trimmed, and the field goes back to the port in force.
  for (const char* refused : {"0", "65536", "-1", "8001 ", "abc"}) {
    type_into("osc/port", refused, "enter");
    EXPECT_EQ(controller->settings().port, 8000) << refused;
    EXPECT_EQ(port_editor("osc/port").buffer.text, "8000") << refused;
  }
  // A plus sign or a leading zero is accepted, but the field then shows the plain number: "08002"
  // becomes 8002.
  type_into("osc/port", "+8001", "enter");
  EXPECT_EQ(controller->settings().port, 8001);
  EXPECT_EQ(port_editor("osc/port").buffer.text, "8001");
  type_into("osc/port", "08002", "enter");
  EXPECT_EQ(port_editor("osc/port").buffer.text, "8002");

  // Escape keeps what was typed and changes nothing.
  type_into("osc/port", "7000", "escape");
  EXPECT_EQ(port_editor("osc/port").buffer.text, "7000");
  EXPECT_EQ(controller->settings().port, 8002);
  // The steps show the ports in force, not what is typed.
  EXPECT_TRUE(text_of("osc/step/1/text").contains(", send port 8002, receive port 9001."));
}

TEST_F(OscPageTest, TheSwitchAndTheRockerChangeOneSettingEach) {
  // Port 0 lets the system pick a free one, so tests don't clash over a port. It goes straight
  // into the preferences because the field refuses 0, and the status below is compared only up to
  // the number.
  prefs->values.insert_or_assign(Key::oscPort, pv(std::int64_t{0}));
  start_bridge();
  open();
  press("services/power/OSC in");
  EXPECT_TRUE(controller->settings().enabled);
  EXPECT_EQ(prefs->values.at(Key::oscEnabled), pv(true));
  // Pressing the switch changes the setting at once; the server reports that it is listening
  // later, from its own thread.
  ASSERT_TRUE(run_until([&] { return osc_page::osc_status(controller->status()).listening; }));
  settle();
  EXPECT_TRUE(text_of("osc/status").startsWith("LISTENING \u00b7 PORT "));
  EXPECT_EQ(text_of("osc/last-message/readout"), "Nothing yet");

  EXPECT_EQ(text_of("osc/feedback/note"),
            "Apps that send to Orvelune get every value back on the reply port, so their faders follow when you change "
            "looks.");
  press("osc/feedback");
  EXPECT_FALSE(controller->settings().feedback);
  EXPECT_TRUE(controller->settings().enabled);
  EXPECT_EQ(text_of("osc/feedback/note"), "Values aren't sent back, so remote faders won't follow look changes.");

  // Feedback is off here, so the failed press must leave it off and show the reason. The next
  // press that can be saved clears the error line.
  prefs->failure = "disk full";
  press("osc/feedback");
  EXPECT_FALSE(controller->settings().feedback);
  EXPECT_EQ(text_of("osc/error"), "disk full");
  prefs->failure.reset();
  press("osc/feedback");
  EXPECT_EQ(widget("osc/error"), nullptr);
}

TEST_F(OscPageTest, MessagesDroppedInAFloodAreCounted) {
  prefs->values.insert_or_assign(Key::oscEnabled, pv(true));
  prefs->values.insert_or_assign(Key::oscPort, pv(std::int64_t{0}));
  start_bridge();
  open();
  std::uint16_t port = 0;
  ASSERT_TRUE(run_until([&] {
    // There may be no status yet, or the server may still be starting; both leave `listening` null
    // and the wait goes on.
    const auto& status = controller->status();
    const auto* listening = status ? std::get_if<state::Listening>(&*status) : nullptr;
    if (listening) port = listening->port;
    return listening != nullptr;
  }));
  EXPECT_EQ(widget("osc/dropped"), nullptr);

  // One datagram with more messages than a tick applies.
  std::vector<ov_osc::Message> flood;
  // The excess over the limit is what must be dropped, so the note below has to say 76 whatever
  // kMessagesPerTick is. Sending it all in one datagram keeps the messages from being spread over
  // several ticks.
  const std::size_t beyond = 76;
  for (std::size_t i = 0; i < ov_osc::intake::kMessagesPerTick + beyond; ++i)
    flood.push_back({"/nowhere/" + std::to_string(i), {}});
  const auto datagram = ov_osc::encode(flood);
  ASSERT_TRUE(datagram);
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // Port and address go into the structure in network byte order.
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto sent = ::sendto(fd, datagram->data(), datagram->size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  ::close(fd);
  ASSERT_EQ(sent, static_cast<ssize_t>(datagram->size()));

  // sendto returns before the server has read anything, so the count has to be waited for.
  ASSERT_TRUE(run_until([&] { return controller->dropped_messages() > 0; }));
  settle();
  EXPECT_EQ(text_of("osc/dropped"), "76 messages dropped: more came at once than Orvelune can apply.");
}

TEST_F(OscPageTest, RowsCopyTheirAddressAndCopyAllTakesTheWholeTable) {
  start_bridge();
  open();
  search("  SYNCKICK ");
  // The heading stays with its match. The transition is missing, since it has the word in its
  // values alone.
  EXPECT_EQ(listed(), (std::vector<std::string>{"osc/group/Performance", "osc/address//orvelune/trigger/synckick"}));

  press("osc/address//orvelune/trigger/synckick");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "/orvelune/trigger/synckick");
  EXPECT_EQ(text_of("osc/address//orvelune/trigger/synckick/values"), "copied");

  press("osc/copy-all");
  // The search still narrows the list to one row, yet the copy holds all entries. It also ends the
  // "copied" mark on the row copied before, which shows its values again.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), osc_page::copy_all(page->entries()));
  EXPECT_EQ(text_of("osc/address//orvelune/trigger/synckick/values"), "press");

  // A search that finds nothing says so where the rows were.
  search("nothing matches this");
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(widget("osc/address-list/sticky")->isVisible());
  ASSERT_NE(widget("osc/address-list/nothing"), nullptr);
  ASSERT_TRUE(widget("osc/address-list/nothing")->isVisible());
  EXPECT_EQ(text_of("osc/address-list/nothing"), "Nothing matches \u201cnothing matches this\u201d.");
  const QRect note(widget("osc/address-list/nothing")->mapTo(window.get(), QPoint()),
                   widget("osc/address-list/nothing")->size());
  const QWidget* viewport = page->address_list().viewport();
  // Both rectangles are in window coordinates; the note has to lie wholly within the part of the
  // list that can be seen.
  EXPECT_TRUE(QRect(viewport->mapTo(window.get(), QPoint()), viewport->size()).contains(note)) << "inside the list";

  // The whole table groups rows 16 to 20 with rows 1 to 4; what is in
  // view is listed.
  search("");
  EXPECT_FALSE(widget("osc/address-list/nothing")->isVisible());
  const auto all = listed();
  // Index 10 is read below. The heading is at 0, rows 1 to 4 at 1 to 4 and rows 16 to 20 at 5 to
  // 9, so the second heading falls on 10.
  ASSERT_GE(all.size(), 11u);
  EXPECT_EQ(all[0], "osc/group/Performance");
  EXPECT_EQ(all[5], "osc/address//orvelune/glitch");
  EXPECT_EQ(all[10], "osc/group/Perform");
}

// The list is a dark display wherever the page is shown: in the Setup
// window the page scrolls in an area the faceplate shows through, and the
// list inside it must keep its own fill, or its light rows stand on silver.
TEST_F(OscPageTest, TheAddressListKeepsItsDarkFillInTheSetupWindow) {
  start_bridge();
  // Silver comes first, because the black pass installs its finish on the shared model host.
  for (const bool black : {false, true}) {
    if (black) appearance::AppearanceSettings::install(*model_host, appearance::LaunchFinish::Black, nullptr);
    auto setup = std::make_unique<SetupWindow>(*model_host, SetupPage::Osc, SetupServices{});
    setup->resize(780, 1400);
    ov_ui_testing::show_active(setup.get());
    lay_out();
    auto* shown = dynamic_cast<OscPage*>(setup->page_view(SetupPage::Osc));
    ASSERT_NE(shown, nullptr);
    QWidget* viewport = shown->address_list().viewport();
    ASSERT_TRUE(viewport->isVisible());
    const QImage picture = ov_ui_testing::grab(setup.get());
    const QRect area(viewport->mapTo(setup.get(), QPoint()), viewport->size());
    int dark = 0;
    // QRect's bottom() and right() are the last pixel inside, hence <=. A pixel counts as dark
    // below a lightness of 0.2.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) dark += QColor(picture.pixel(x, y)).lightnessF() < 0.2;
    // Dark pixels must make up more than half of the area; light text takes up the rest. Doubling
    // the count avoids a division.
    EXPECT_GT(dark * 2, area.width() * area.height()) << (black ? "black" : "silver");
  }
}

TEST_F(OscPageTest, Screenshots) {
  start_bridge();
  open();
  // Leaves one row marked as copied for the picture.
  press("osc/address//orvelune/look/next");
  window->resize(600, 1000);
  shoot(window.get(), "setup-osc-silver");
  // 19 + 189 - 10 = 198, about 10 px short of the end of the first group's nine rows, so the black
  // picture catches its header as the next one pushes it up.
  page->address_list().verticalScrollBar()->setValue(19 + 9 * 21 - 10);
  go_black();
  shoot(window.get(), "setup-osc-black");
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
