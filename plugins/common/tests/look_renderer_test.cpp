// The browser's picture renderer without a GPU: keys, the cache, merged and
// cancelled requests, sizes, and what a closed renderer still does.
#include "orvelune/plugin/look_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>

namespace orvelune::plugin {
namespace {

// The owning thread's queue, pumped by the test; the render function can be
// held at a gate to keep work queued.
class RendererTest : public ::testing::Test {
 protected:
  // The first callback only stores tasks, so a delivery runs when a test calls pump() and on the
  // test's own thread. The second stands in for the real rendering: it counts a job on entry, may
  // wait at the gate, and logs it only once it gets past.
  RendererTest()
      : renderer([this](std::function<void()> task) {
                   std::lock_guard guard(mutex);
                   posted.push_back(std::move(task));
                   changed.notify_all();
                 },
                 [this](const LookRenderer::Job& job) {
                   std::unique_lock lock(mutex);
                   // Counted before the gate, so waitEntered() can tell that the worker is held
                   // inside a job and not merely that a job is queued.
                   ++entered;
                   changed.notify_all();
                   // The wait gives up the mutex while the gate is shut; otherwise setGate() could
                   // never take it to open the gate.
                   gateOpen.wait(lock, [this] { return open; });
                   // Packs width and pass-through into one number: a plain 384-wide job logs
                   // 384000, a pass-through 768-wide one 768001.
                   rendered.push_back(job.width * 1000 + (job.passThrough ? 1 : 0));
                   LookRenderer::Result result;
                   if (fail) {
                     result.message = "no picture";
                   } else {
                     auto picture = std::make_shared<LookPicture>();
                     picture->width = job.width;
                     picture->height = job.height;
                     picture->pixels.assign(std::size_t{job.width} * job.height * 4, 7);
                     result.picture = picture;
                   }
                   return result;
                 }) {
    // A 16:9 frame, so a 384-wide request comes out 216 high and a 768-wide one 432.
    frame->width = 768;
    frame->height = 432;
    frame->pixels.assign(768 * 432 * 4, 0.5f);
  }

  // Waits until the worker has taken `count` jobs.
  void waitEntered(int count) {
    std::unique_lock lock(mutex);
    // The limit turns a stuck worker into a failure instead of a hang. A failed ASSERT leaves only
    // this helper; the test body goes on.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered >= count; }));
  }

  // Shut the gate before the request that should be held, since a job that has already passed it
  // is not called back.
  void setGate(bool on) {
    std::lock_guard guard(mutex);
    open = on;
    gateOpen.notify_all();
  }

  // Runs posted deliveries until `count` more have run.
  void pump(std::size_t count) {
    for (std::size_t done = 0; done < count;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [this] { return !posted.empty(); }));
        task = std::move(posted.front());
        posted.pop_front();
      }
      // Runs after the lock's scope has ended: a task that made the renderer post again would
      // otherwise lock the same non-recursive mutex twice.
      task();
      ++done;
    }
  }

  // The completion keeps a reference to `log`, which must outlive it, but its own copy of `name`.
  // It logs "first 384x216" for a picture and "original no picture" for a failure.
  LookRenderer::Completion record(std::vector<std::string>& log, std::string name) {
    return [&log, name](std::shared_ptr<const LookPicture> picture, std::optional<std::string> message) {
      log.push_back(name + (picture ? " " + std::to_string(picture->width) + "x" + std::to_string(picture->height) : "") +
                    (message ? " " + *message : ""));
    };
  }

  std::mutex mutex;
  std::condition_variable changed, gateOpen;
  std::deque<std::function<void()>> posted;
  std::vector<std::uint32_t> rendered;
  bool open = true;
  int entered = 0;
  // Atomic because tests set it without taking the mutex, while the render function reads it.
  std::atomic<bool> fail = false;
  std::shared_ptr<LookPreviewFrame> frame = std::make_shared<LookPreviewFrame>();
  // Declared last, so it is built after the mutex, queues and flags its callbacks use, and
  // destroyed before them.
  LookRenderer renderer;
};

TEST(LookRendererKeys, KeysAndSizes) {
  // The second argument leads the key: 17, 3, 768 gives "3:17:768". A negative first argument
  // keeps its sign.
  EXPECT_EQ(LookRenderer::key(17, 3, 768), "3:17:768");
  EXPECT_EQ(LookRenderer::key(-1, 0, 384), "0:-1:384");
  LookPreviewFrame wide;
  wide.width = 768;
  wide.height = 1;
  // In proportion, one row at half width would be half a row; the expected height is 8 instead.
  // The 432-row case scales plainly to 432 * 384 / 768 = 216.
  EXPECT_EQ(LookRenderer::heightFor(wide, 384), 8u);
  wide.height = 432;
  EXPECT_EQ(LookRenderer::heightFor(wide, 384), 216u);
}

TEST_F(RendererTest, CachedPicturesComeBackAtOnceAndDuplicatesMerge) {
  std::vector<std::string> log;
  renderer.render(4, frame, 1, 384, false, record(log, "first"));
  renderer.render(4, frame, 1, 384, false, record(log, "second"));
  EXPECT_EQ(renderer.pendingCount(), 1u);
  pump(1);
  // One delivery has run and only the first request's completion was called; the merged
  // duplicate's stays silent.
  EXPECT_EQ(log, std::vector<std::string>{"first 384x216"});
  EXPECT_EQ(renderer.cachedBytes(), 384u * 216 * 4);

  renderer.render(4, frame, 1, 384, false, record(log, "cached"));
  EXPECT_EQ(log.back(), "cached 384x216");  // before render() returned
  EXPECT_EQ(rendered.size(), 1u);
  // Another generation is another picture.
  renderer.render(4, frame, 2, 384, false, record(log, "new source"));
  pump(1);
  EXPECT_EQ(rendered.size(), 2u);
  renderer.clearCache();
  // With the cache emptied this has to render again. Were it answered from the cache, nothing
  // would be posted and the pump below would time out.
  renderer.render(4, frame, 2, 384, false, record(log, "again"));
  pump(1);
  EXPECT_EQ(log.back(), "again 384x216");
}

TEST_F(RendererTest, ANewLargePreviewCancelsOlderOnesButNotThumbnails) {
  std::vector<std::string> log;
  setGate(false);
  renderer.render(1, frame, 1, 384, false, record(log, "busy"));  // holds the worker at the gate
  waitEntered(1);
  renderer.render(2, frame, 1, 384, false, record(log, "thumbnail"));
  renderer.render(4, frame, 1, 768, true, record(log, "look 4"));
  renderer.render(5, frame, 1, 768, true, record(log, "look 5"));
  // The three are the running "busy", the thumbnail and look 5; asking for look 5 dropped look 4,
  // which was still queued.
  EXPECT_EQ(renderer.pendingCount(), 3u);
  setGate(true);
  pump(3);
  // Sorted because this check is about which requests were answered; the order of rendering is
  // read from `rendered`.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"busy 384x216", "look 5 768x432", "thumbnail 384x216"}));
  // The large preview went ahead of the queued thumbnail.
  ASSERT_EQ(rendered.size(), 3u);
  EXPECT_EQ(rendered[1], 768000u);
}

TEST_F(RendererTest, FailuresAreNotCachedAndTheUnprocessedPictureIsAsked) {
  std::vector<std::string> log;
  fail = true;
  renderer.render(-1, frame, 1, 768, true, record(log, "original"));
  pump(1);
  EXPECT_EQ(log, std::vector<std::string>{"original no picture"});
  EXPECT_EQ(rendered.back(), 768001u);
  fail = false;
  // The same request as the failed one. A fresh delivery with a picture shows that the failure was
  // not kept under its key.
  renderer.render(-1, frame, 1, 768, true, record(log, "retry"));
  pump(1);
  EXPECT_EQ(log.back(), "retry 768x432");
}

TEST_F(RendererTest, AClosedRendererQueuesAndDeliversNothing) {
  std::vector<std::string> log;
  setGate(false);
  renderer.render(1, frame, 1, 384, false, record(log, "running"));
  waitEntered(1);
  renderer.render(2, frame, 1, 384, false, record(log, "queued"));
  renderer.close();
  renderer.render(3, frame, 1, 384, false, record(log, "after"));
  // Zero although the first job is still held at the gate: closing forgets running work as well as
  // queued work.
  EXPECT_EQ(renderer.pendingCount(), 0u);
  setGate(true);
  pump(1);  // the running one finishes; its delivery does nothing
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(renderer.closed());
}

}  // namespace
}  // namespace orvelune::plugin
