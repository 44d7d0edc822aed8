#include <gtest/gtest.h>
#include <unistd.h>

#include "orvelune/live/live_sources.h"
#include "screen_listing.h"
#include "test_support.h"
#include "xvfb.h"

namespace orvelune::live {
namespace {

using test::mainQueue;

TEST(ScreenListing, DisplaysAreNumberedUnlessTheMonitorNamesItself) {
  std::vector<x11::Output> outputs(3);
  outputs[0].id = 65;
  outputs[0].width = 2560;
  outputs[0].height = 1440;
  outputs[1].id = 66;
  outputs[1].width = 1920;
  outputs[1].height = 1080;
  outputs[2].id = 70;
  outputs[2].monitorName = "DELL U2720Q";
  const auto sources = screenSourcesFrom(":5", outputs, {}, getpid());
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].kind(), kLiveSourceDisplay);
  EXPECT_EQ(sources[0].identifier(), "display:65");
  EXPECT_EQ(sources[0].name(), "Display 1");
  EXPECT_EQ(sources[0].detail(), "2560 \u00D7 1440");
  EXPECT_EQ(sources[1].name(), "Display 2");
  EXPECT_EQ(sources[2].name(), "DELL U2720Q");
  const auto& payload = std::get<OVLDisplayPayload>(sources[1].payload());
  EXPECT_EQ(payload.outputId, 66u);
  EXPECT_EQ(payload.xDisplay, ":5");
}

TEST(ScreenListing, EdidMonitorName) {
  std::vector<std::uint8_t> edid(128, 0);
  const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(header, header + 8, edid.begin());
  // Second descriptor: the monitor name, ended by a line feed.
  const std::string name = "Studio 27";
  edid[72 + 3] = 0xFC;
  std::copy(name.begin(), name.end(), edid.begin() + 72 + 5);
  edid[72 + 5 + name.size()] = 0x0A;
  EXPECT_EQ(x11::edidMonitorName(edid), "Studio 27");
  edid[0] = 1;
  EXPECT_EQ(x11::edidMonitorName(edid), "");
  EXPECT_EQ(x11::edidMonitorName(std::span<const std::uint8_t>(edid.data(), 64)), "");
}

struct DiscoveryOnX : ::testing::Test {
  void SetUp() override {
    std::string why;
    server = test::XSession::start(&why);
    if (server == nullptr) GTEST_SKIP() << why;
    connection = server->connection();
  }
  void TearDown() override { server.reset(); }

  std::vector<OVLLiveSourceInfo> fetch(std::optional<OVLLiveError>* error = nullptr) {
    bool done = false;
    std::vector<OVLLiveSourceInfo> found;
    OVLLiveSources::fetchScreenSourcesWithCompletion(
        [&](std::vector<OVLLiveSourceInfo> sources, std::optional<OVLLiveError> failure) {
          found = std::move(sources);
          if (error != nullptr) *error = std::move(failure);
          done = true;
        });
    EXPECT_TRUE(mainQueue().pumpUntil([&] { return done; }, std::chrono::seconds(10)));
    return found;
  }

  std::unique_ptr<test::XSession> server;
  xcb_connection_t* connection = nullptr;
};

TEST_F(DiscoveryOnX, ListsTheDisplayAndTheWindowsWorthCapturing) {
  const std::uint32_t other = std::uint32_t(getppid());
  using test::WindowSpec;
  const WindowSpec windows[] = {
      {0, 0, 119, 400, "Too narrow", "Editor", other},
      {0, 0, 120, 80, "Just enough", "Editor", other},
      {0, 0, 300, 200, "", "Terminal", other},
      {0, 0, 300, 200, "", "", other},                          // neither title nor application
      {0, 0, 300, 200, "Mine", "Orvelune", std::uint32_t(getpid())},  // this process's
      {0, 0, 300, 200, "Menu", "Editor", other, 0x000000, true},  // override-redirect
      {0, 0, 400, 300, "Untracked", "Viewer", 0},               // no process id
  };
  for (const auto& spec : windows) test::makeWindow(connection, spec);
  xcb_window_t hidden = test::makeWindow(connection, {0, 0, 300, 300, "Hidden", "Editor", other});
  xcb_unmap_window(connection, hidden);
  xcb_flush(connection);

  std::optional<OVLLiveError> error;
  const auto sources = fetch(&error);
  EXPECT_FALSE(error.has_value());
  ASSERT_FALSE(sources.empty());
  EXPECT_EQ(sources[0].kind(), kLiveSourceDisplay);
  EXPECT_EQ(sources[0].name(), "Display 1");
  EXPECT_EQ(sources[0].detail(), "1920 \u00D7 1080");
  EXPECT_EQ(sources[0].identifier().rfind("display:", 0), 0u);
  std::vector<std::string> listed;
  for (const auto& source : sources) {
    if (source.kind() == kLiveSourceWindow) listed.push_back(source.identifier() + "|" + source.name() + "|" + source.detail());
  }
  std::sort(listed.begin(), listed.end());
  const std::vector<std::string> expected = {
      "window:Editor:Just enough|Just enough|Editor",
      "window:Terminal:Terminal|Terminal|Terminal",
      "window:Viewer:Untracked|Untracked|Viewer",
  };
  EXPECT_EQ(listed, expected);
}

TEST_F(DiscoveryOnX, FollowsTheWindowManagersClientList) {
  const std::uint32_t other = std::uint32_t(getppid());
  xcb_window_t listed = test::makeWindow(connection, {0, 0, 300, 200, "Managed", "Editor", other});
  test::makeWindow(connection, {0, 0, 300, 200, "Not a client", "Editor", other});
  xcb_window_t desktop = test::makeWindow(connection, {0, 0, 1920, 1080, "Desktop", "Files", other});
  test::setAtomProperty(connection, desktop, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP");
  // What a window manager would publish.
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t clients[] = {desktop, listed};
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 16, "_NET_CLIENT_LIST"), nullptr);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_WINDOW, 32, 2, clients);
  free(atom);
  xcb_flush(connection);

  std::vector<std::string> names;
  for (const auto& source : fetch()) {
    if (source.kind() == kLiveSourceWindow) names.push_back(source.name());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Managed"});
}

TEST(Discovery, WithoutAnXDisplayTheListIsEmptyWithTheError) {
  unsetenv("DISPLAY");
  bool done = false;
  std::optional<OVLLiveError> error;
  std::vector<OVLLiveSourceInfo> found(1, OVLLiveSourceInfo(0, "", "", ""));
  OVLLiveSources::fetchScreenSourcesWithCompletion([&](auto sources, auto failure) {
    found = std::move(sources);
    error = std::move(failure);
    done = true;
  });
  ASSERT_TRUE(test::eventually([&] { return done; }));
  EXPECT_TRUE(found.empty());
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->message.empty());
}

TEST(Discovery, CamerasWithoutAnyAreEmpty) {
  for (const auto& camera : OVLLiveSources::cameras()) {
    EXPECT_EQ(camera.kind(), kLiveSourceCamera);
    EXPECT_NE(camera.detail().find("\u00D7"), std::string::npos);
  }
}

}  // namespace
}  // namespace orvelune::live
