// The look browser's pictures through the test host: the full effect hands
// the browser its input frame, and every built-in look is rendered on it
// as a thumbnail.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>

#include "linked_host.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/plugin/look_renderer.h"
#include "orvelune/plugin/plugin_ui.h"
#include "pictures.h"

namespace orvelune::ofx {
namespace {

using testing::Instance;
using testing::LinkedHost;

TEST(LookBrowserPictures, EveryBuiltInLookRendersOnTheHostsFrame) {
  LinkedHost host;
  plugin::ScriptedUi ui;
  plugin::PluginUi* previous = plugin::setPluginUi(&ui);
  Instance instance(host.full(), *host.full().contextDescriptor(kOfxImageEffectContextFilter),
                    kOfxImageEffectContextFilter);
  ASSERT_EQ(instance.create(), kOfxStatOK);
  // The engine's cost per look hardly depends on the picture's size: a tiny
  // frame and tiny thumbnails keep the test short all the same.
  const auto picture = testing::madePicture(32, 24);
  instance.connect("Source", [&](double) { return picture; });
  ASSERT_EQ(instance.userPress("orveluneBrowseLooks", 2.0), kOfxStatOK);
  EXPECT_EQ(instance.destroy(), kOfxStatOK);
  plugin::setPluginUi(previous);
  const std::shared_ptr<const plugin::LookPreviewFrame> frame = ui.lastFrame;
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width, 32u);
  // The frame holds the top row first: the host's top row has the highest green.
  EXPECT_GT(frame->pixels[1], frame->pixels[(23 * 32) * 4 + 1]);

  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::function<void()>> posted;
  plugin::LookRenderer renderer([&](std::function<void()> task) {
    std::lock_guard guard(mutex);
    posted.push_back(std::move(task));
    arrived.notify_all();
  });

  const std::vector<LookEntry>& menu = lookMenu();
  std::vector<std::shared_ptr<const plugin::LookPicture>> pictures(menu.size());
  std::vector<std::string> messages;
  std::size_t requested = 0;
  for (std::size_t i = 0; i < menu.size(); ++i) {
    if (menu[i].user) continue;
    ++requested;
    renderer.render(static_cast<std::int64_t>(i), frame, 1, 16, false,
                    [&, i](std::shared_ptr<const plugin::LookPicture> p, std::optional<std::string> message) {
                      pictures[i] = std::move(p);
                      if (message) messages.push_back(*message);
                    });
  }
  std::shared_ptr<const plugin::LookPicture> original;
  renderer.render(-1, frame, 1, 16, false,
                  [&](std::shared_ptr<const plugin::LookPicture> p, std::optional<std::string>) { original = p; });
  for (std::size_t delivered = 0; delivered < requested + 1; ++delivered) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(120), [&] { return !posted.empty(); }));
      task = std::move(posted.front());
      posted.pop_front();
    }
    task();
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
  ASSERT_TRUE(original);
  std::size_t built = 0, differing = 0;
  for (std::size_t i = 0; i < menu.size(); ++i) {
    if (menu[i].user) continue;
    ASSERT_TRUE(pictures[i]) << menu[i].name;
    EXPECT_EQ(pictures[i]->width, 16u);
    EXPECT_EQ(pictures[i]->height, 12u);
    ++built;
    differing += pictures[i]->pixels != original->pixels ? 1 : 0;
  }
  EXPECT_EQ(built, 123u);
  EXPECT_GT(differing, 100u) << "most looks change the picture";
}

}  // namespace
}  // namespace orvelune::ofx
