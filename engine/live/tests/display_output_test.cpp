#include "orvelune/live/display_output.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "identify_label.h"
#include "kit_support.h"
#include "shared_device.h"
#include "test_support.h"
#include "xvfb.h"

extern char** environ;

namespace orvelune::live {
namespace {

// Two screens side by side on the one X screen, or whatever a test sets.
class FakeScreens : public OVLScreenList {
 public:
  FakeScreens(std::string display, std::shared_ptr<exec::Queue> main) : display_(std::move(display)), main_(main) {}
  std::vector<OVLScreenInfo> screens() override { return list; }
  std::string xDisplay() const override { return display_; }
  void setOnChange(std::function<void()> callback) override { onChange_ = std::move(callback); }
  void notify() {
    main_->async([this] {
      if (onChange_) onChange_();
    });
  }
  std::vector<OVLScreenInfo> list;

 private:
  std::string display_;
  std::shared_ptr<exec::Queue> main_;
  std::function<void()> onChange_;
};

const OVLScreenInfo kMain{101, "Main", 0, 0, 960, 1080, 1, true};
const OVLScreenInfo kSide{102, "Side", 960, 0, 960, 540, 1, false};

bool runXdotool(const std::string& display, std::vector<std::string> args) {
  if (access("/usr/bin/xdotool", X_OK) != 0) return false;
  args.insert(args.begin(), "xdotool");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string variable = "DISPLAY=" + display;
  std::vector<char*> env = {variable.data(), nullptr};
  pid_t pid = -1;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid, "/usr/bin/xdotool", &quiet, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct DisplayOutputTest : ::testing::Test {
  void SetUp() override {
    std::string why;
    server = test::Xvfb::start(&why);
    if (server == nullptr) GTEST_SKIP() << why;
    connection = xcb_connect(server->display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    screens = std::make_shared<FakeScreens>(server->display(), main);
    screens->list = {kMain};
    OVLOutputEnvironment environment;
    environment.mainQueue = main;
    environment.clock = [this] { return now; };
    environment.after = [this](double seconds, std::function<void()> task) {
      later.emplace_back(seconds, std::move(task));
    };
    kit = test::sharedKit();
    device = kit != nullptr ? kit->device() : nullptr;
    output = OVLDisplayOutput::create(kit, screens, environment);
    output->setOnChange([this] { ++changes; });
  }
  void TearDown() override {
    output.reset();
    if (connection != nullptr) xcb_disconnect(connection);
  }

  void runLater() {
    auto tasks = std::move(later);
    later.clear();
    for (auto& [seconds, task] : tasks) task();
  }

  struct Geometry {
    bool viewable = false;
    int x = 0, y = 0, width = 0, height = 0;
  };
  Geometry geometry() {
    Geometry g;
    const xcb_window_t window = output->window()->windowID();
    auto* attributes = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    auto* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (attributes != nullptr && reply != nullptr) {
      g = {attributes->map_state == XCB_MAP_STATE_VIEWABLE, reply->x, reply->y, reply->width, reply->height};
    }
    free(attributes);
    free(reply);
    return g;
  }

  // The X server draws what another connection sent in its own time.
  static bool settles(const std::function<bool()>& condition) { return test_support::eventually(condition); }

  std::uint32_t windowPixel(int x, int y) {
    auto* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, output->window()->windowID(), std::int16_t(x),
                      std::int16_t(y), 1, 1, ~0u),
        nullptr);
    std::uint32_t value = 0;
    if (image != nullptr) std::memcpy(&value, xcb_get_image_data(image), 4);
    free(image);
    return value & 0xFFFFFF;
  }

  std::unique_ptr<test::Xvfb> server;
  xcb_connection_t* connection = nullptr;
  std::shared_ptr<exec::PumpedMainQueue> main = std::make_shared<exec::PumpedMainQueue>();
  std::shared_ptr<FakeScreens> screens;
  std::shared_ptr<output::OVLOutputKit> kit;
  std::shared_ptr<gpu::Device> device;
  double now = 10;
  std::vector<std::pair<double, std::function<void()>>> later;
  std::shared_ptr<OVLDisplayOutput> output;
  int changes = 0;
};

TEST_F(DisplayOutputTest, OnTheOnlyScreenItTakesKeysAndEscapeSwitchesItOff) {
  test::LogCapture log;
  output->setEnabled(true);
  ASSERT_NE(output->window(), nullptr);
  EXPECT_TRUE(output->window()->visible());
  EXPECT_TRUE(output->window()->takesKeys());
  EXPECT_EQ(output->activeDisplayID(), 101u);
  EXPECT_TRUE(output->wantsFrames());
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(log.contains("display out on Main (960x1080)"));
  const Geometry g = geometry();
  EXPECT_TRUE(g.viewable);
  EXPECT_EQ(g.width, 960);
  EXPECT_EQ(g.height, 1080);

  const std::string id = std::to_string(output->window()->windowID());
  if (!runXdotool(server->display(), {"key", "--window", id, "Escape"})) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(main->pumpUntil([&] { return !output->enabled(); }, std::chrono::seconds(30)));
  EXPECT_EQ(changes, 3) << "hidden, then the Escape notice";
  EXPECT_FALSE(output->window()->visible());
  EXPECT_EQ(output->activeDisplayID(), 0u);
  EXPECT_FALSE(geometry().viewable);

  // A real key press reaches the window too: it took the keyboard focus.
  output->setEnabled(true);
  ASSERT_TRUE(runXdotool(server->display(), {"key", "Escape"}));
  EXPECT_TRUE(main->pumpUntil([&] { return !output->enabled(); }, std::chrono::seconds(30)));
}

TEST_F(DisplayOutputTest, TheXScreenListHasTheServersOneScreenAsMain) {
  auto list = makeXScreenList(server->display(), main);
  ASSERT_NE(list, nullptr);
  const auto all = list->screens();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(all[0].main);
  EXPECT_EQ(all[0].width, 1920);
  EXPECT_EQ(all[0].height, 1080);
  EXPECT_NE(all[0].displayID, 0u);
  EXPECT_FALSE(all[0].name.empty());
}

TEST_F(DisplayOutputTest, AutomaticPlacementPrefersAScreenOtherThanTheMainOne) {
  screens->list = {kMain, kSide};
  output->setEnabled(true);
  EXPECT_EQ(output->activeDisplayID(), 102u);
  EXPECT_FALSE(output->window()->takesKeys());
  const Geometry g = geometry();
  EXPECT_EQ(g.x, 960);
  EXPECT_EQ(g.width, 960);
  EXPECT_EQ(g.height, 540);
  EXPECT_EQ(output->drawableWidth(), 960);
  EXPECT_EQ(output->drawableHeight(), 540);

  // Escape is not for a window that does not take keys.
  const std::string id = std::to_string(output->window()->windowID());
  if (runXdotool(server->display(), {"key", "--window", id, "Escape"})) {
    main->pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(output->enabled());
  }
}

TEST_F(DisplayOutputTest, AMissingScreenHidesTheWindowUntilItComesBack) {
  screens->list = {kMain, kSide};
  output->setDisplayID(102);
  output->setEnabled(true);
  ASSERT_EQ(output->activeDisplayID(), 102u);
  screens->list = {kMain};  // the side screen is unplugged
  screens->notify();
  main->pump();
  EXPECT_FALSE(output->window()->visible()) << "no other screen is taken instead";
  EXPECT_EQ(changes, 2);

  screens->list = {kMain, kSide};
  screens->notify();
  main->pump();
  EXPECT_TRUE(output->window()->visible());
  EXPECT_EQ(output->activeDisplayID(), 102u);
  EXPECT_EQ(changes, 3);
}

TEST_F(DisplayOutputTest, WaitsForTheApplicationsWindow) {
  bool applicationShown = false;
  output->setMainWindowProbe([&] { return applicationShown; });
  output->setEnabled(true);
  EXPECT_EQ(output->window(), nullptr);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].first, 0.3);
  runLater();
  EXPECT_EQ(later.size(), 1u) << "asks again";
  applicationShown = true;
  runLater();
  ASSERT_NE(output->window(), nullptr);
  EXPECT_TRUE(output->window()->visible());
}

TEST_F(DisplayOutputTest, IdentifyShowsTheScreensNameForAWhile) {
  output->identify();
  EXPECT_TRUE(later.empty()) << "nothing while off";
  output->setEnabled(true);
  output->identify();
  ASSERT_TRUE(output->window()->label().has_value());
  EXPECT_EQ(*output->window()->label(), " ORVELUNE \u00B7 Main ");
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].first, 2.5);
  runLater();
  EXPECT_FALSE(output->window()->label().has_value());
}

TEST_F(DisplayOutputTest, AsksForWhatTheScreenShowsInItsFitAtMost2160) {
  EXPECT_EQ(output->pictureHeightForAspect(16.0 / 9), 0u) << "before the window was placed";
  struct Case {
    OVLScreenInfo screen;
    output::OVLOutputFit fit;
    double aspect;
    std::uint64_t height;
  };
  const OVLScreenInfo wide{101, "Main", 0, 0, 2560, 1600, 1, true};
  const OVLScreenInfo retina{101, "Main", 0, 0, 1920, 1080, 2, true};
  const Case cases[] = {
      {wide, output::OVLOutputFit::fit, 16.0 / 9, 1440},
      {wide, output::OVLOutputFit::fill, 16.0 / 9, 1600},
      {wide, output::OVLOutputFit::stretch, 16.0 / 9, 1600},
      {retina, output::OVLOutputFit::fit, 16.0 / 9, 2160},
      {retina, output::OVLOutputFit::fill, 4.0 / 3, 2160},  // 2880 wanted
  };
  for (const Case& c : cases) {
    screens->list = {c.screen};
    output->setEnabled(false);
    output->setEnabled(true);
    output->setFit(c.fit);
    EXPECT_EQ(output->pictureHeightForAspect(c.aspect), c.height)
        << c.screen.width << "x" << c.screen.height << " fit " << int(c.fit);
  }
}

TEST_F(DisplayOutputTest, PresentsDrawnFramesWithAtMostTwoInFlight) {
  if (device == nullptr) GTEST_SKIP() << "no Vulkan device";
  screens->list = {{101, "Main", 0, 0, 64, 48, 1, true}};
  output->setEnabled(true);

  // An orange picture of the screen's size, drawn one to one.
  std::vector<std::uint32_t> rgba(64 * 48, 0xFF0080FF);  // RGBA bytes FF 80 00 FF
  gpu::TextureHandle picture = device->newTexture(
      {gpu::PixelFormat::RGBA8Unorm, 64, 48, gpu::kTextureUsageShaderRead, gpu::StorageMode::Private, "picture"});
  ASSERT_TRUE(device->replaceRegion(picture, rgba.data(), 64 * 4).ok());
  auto queue = device->newCommandQueue("display test");
  std::vector<gpu::CommandBuffer> frames;
  const auto draw = [&] {
    frames.push_back(queue->commandBuffer());
    output->encodePicture(picture, frames.back());
  };
  draw();
  draw();
  EXPECT_EQ(output->framesInFlight(), 2);
  EXPECT_FALSE(output->missedFrame());
  draw();
  EXPECT_EQ(output->framesInFlight(), 2);
  EXPECT_TRUE(output->missedFrame());

  frames[0].commit();
  frames[0].waitUntilCompleted();
  ASSERT_TRUE(main->pumpUntil([&] { return output->framesInFlight() == 1; }, std::chrono::seconds(30)));
  EXPECT_EQ(changes, 2) << "the missed frame is told once drawing catches up";
  EXPECT_FALSE(output->missedFrame());
  EXPECT_TRUE(settles([&] { return windowPixel(10, 10) == 0xFF8000u; }));

  // The label darkens the middle of the picture.
  output->identify();
  EXPECT_TRUE(settles([&] { return windowPixel(32, 24) != 0xFF8000u; }));
  runLater();
  EXPECT_TRUE(settles([&] { return windowPixel(32, 24) == 0xFF8000u; }));

  // The second frame never comes back: after 0.5 s drawing starts again.
  draw();
  draw();
  EXPECT_TRUE(output->missedFrame());
  now += 0.6;
  draw();
  EXPECT_EQ(output->framesInFlight(), 1);
  frames.clear();
  device->release(picture);
}

TEST(IdentifyLabel, DarkensTheBoxAndWritesWhiteText) {
  auto label = OVLIdentifyLabel::render(" ORVELUNE \u00B7 Main ");
  if (label.empty()) GTEST_SKIP() << "no monospaced font installed";
  EXPECT_GT(label.width(), label.height());
  std::vector<std::uint8_t> picture(800 * 200 * 4, 100);
  label.drawCentred(picture.data(), 800 * 4, 800, 200);
  int dark = 0;
  int white = 0;
  for (std::size_t i = 0; i < picture.size(); i += 4) {
    dark += picture[i] == 100 * (255 - 179) / 255;  // 70 % black over grey
    white += picture[i] == 255;
  }
  EXPECT_GT(dark, 1000);
  EXPECT_GT(white, 100);
  EXPECT_EQ(picture[0], 100) << "outside the box";
}

}  // namespace
}  // namespace orvelune::live
