// The render queue through the model and the host over the real engine, on
// the software GPU: a clip made by the ffmpeg command rendered through two
// looks, the results read by ffprobe. Skips without ffmpeg, ffprobe or a
// Vulkan device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "engine_core.h"
#include "fakes.h"
#include "media_files.h"
#include "orvelune/exec/queue.h"
#include "ov_host_native/native_host.h"
#include "ov_model/model/model.h"

namespace ov_model::testing {
namespace {

using namespace std::chrono_literals;
using render_queue::JobState;
namespace files = orvelune::media::test;
namespace services = intent::services;

// The cast holds only while the test program's main queue is a PumpedMainQueue. The wait pumps
// that queue on the calling thread instead of sleeping, so work posted to it can run while the
// test waits.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto& main = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  return main.pumpUntil(done, timeout);
}

// Each test gets a real engine host, a model with fake preferences and clock, and a short
// generated clip. Tests enqueue renders through model intents and then drive them with run_queue,
// since the queue is advanced by the ticks sent there.
class QueueEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shell returns a non-zero status when either tool is missing, which skips the test
    // instead of failing it.
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    // An empty variable counts as unset, so the paths below never start at the file system root by
    // accident.
    const std::string base = root != nullptr && *root != '\0' ? root : "/tmp";
    std::filesystem::create_directories(base + "/host-cache");
    // Must come before the host is created, so that whatever looks up the cache folder during
    // creation finds the test's own and not the user's.
    ASSERT_EQ(setenv("XDG_CACHE_HOME", (base + "/host-cache").c_str(), 1), 0);
    auto created = ov_host_native::NativeHost::create(false);
    if (!created) GTEST_SKIP() << "no engine host: " << created.error().message;
    host = std::shared_ptr<ov_host_native::NativeHost>(std::move(*created));

    folder = files::freshFolder("model-queue-end-to-end");
    clip = folder / "clip.mp4";
    // 0.3 seconds at 10 frames per second make about three frames of 160 × 120, which keeps the
    // renders short. The width is checked again in the results.
    files::makeFile(clip, "-f lavfi -i testsrc2=s=160x120:r=10:d=0.3 -pix_fmt yuv420p");
    auto built = model::Model::create(host, std::make_shared<const EngineCore>(), std::make_shared<FakePrefs>(),
                                      std::make_shared<FakeClock>(), std::make_shared<model::EvalState>(),
                                      {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
    ASSERT_TRUE(built) << built.error().text();
    model = std::move(*built);
    model->dispatch(intent::FinishLaunch{});
  }
  void TearDown() override {
    // The model also holds the host, so it goes first and the fixture's reference is dropped last.
    // After a skipped set-up both are null and the resets do nothing.
    model.reset();
    host.reset();
  }

  void service(ServiceIntent i) { model->dispatch(intent::Services{std::move(i)}); }
  // A failed ASSERT leaves only this helper, not the test that called it. The second check
  // confirms that the look was really applied, which matters because the next job is expected to
  // carry it.
  void look(const std::string& name) {
    const auto found = looks::index_named(model->looks, name);
    ASSERT_TRUE(found) << name;
    model->dispatch(intent::General{intent::general::ApplyLookById{model->looks[*found].id}});
    ASSERT_EQ(model->look().name, name);
  }
  void enqueue(const std::string& name, std::uint32_t codec) {
    service(services::EnqueueRenders{{{clip.string(), (folder / name).string()}}, codec});
    ASSERT_FALSE(model->services.render_queue.error) << *model->services.render_queue.error;
  }
  // Ticks the services until no job is unfinished or active.
  bool run_queue(std::vector<double>& progress) {
    const auto& jobs = model->services.render_queue.jobs;
    return pump_until(
        [&] {
          // Each evaluation of the condition sends one tick, so waiting is also what moves the
          // jobs forward.
          service(services::ServiceTick{});
          for (const auto& job : jobs)
            if (job.state == JobState::Rendering && (progress.empty() || progress.back() != job.progress))
              progress.push_back(job.progress);
          // Both tests are needed: a job may no longer count as unfinished while it is still
          // active, for instance when winding down.
          return std::none_of(jobs.begin(), jobs.end(), [](const auto& job) { return job.unfinished() || job.active(); });
        },
        180s);
  }

  std::string describe() const {
    const auto& queue = model->services.render_queue;
    std::string text = "waiting: " + queue.waiting.value_or("-") + ", problem: " + model->status.problem.value_or("-");
    for (const auto& job : queue.jobs)
      text += "; job " + std::to_string(static_cast<int>(job.state)) + " " + std::to_string(job.progress) + " " +
              job.message.value_or("");
    return text;
  }

  std::shared_ptr<ov_host_native::NativeHost> host;
  std::unique_ptr<model::Model> model;
  std::filesystem::path folder;
  std::filesystem::path clip;
};

// The second look is applied while the first job is still waiting. The check on each job's look
// therefore shows that a job keeps the look it was enqueued with and doesn't follow the model's
// current one.
TEST_F(QueueEndToEnd, TwoJobsRenderThroughTheirLooksAndACancelledOneLeavesNoFile) {
  look("Clean Slate");
  enqueue("clean.mp4", 2);
  look("Living Room TV");
  enqueue("tv.mov", 0);
  std::vector<double> progress;
  ASSERT_TRUE(run_queue(progress)) << describe();
  const auto& jobs = model->services.render_queue.jobs;
  ASSERT_EQ(jobs.size(), 2u);
  for (const auto& job : jobs) EXPECT_EQ(job.state, JobState::Completed) << job.message.value_or("");
  EXPECT_EQ(jobs[0].look, "Clean Slate");
  EXPECT_EQ(jobs[1].look, "Living Room TV");
  EXPECT_EQ(jobs[0].progress, 1);
  EXPECT_EQ(jobs[1].progress, 1);
  EXPECT_FALSE(progress.empty());
  for (const char* name : {"clean.mp4", "tv.mov"}) {
    const auto streams = files::probeStreams(folder / name);
    ASSERT_FALSE(streams.empty()) << name;
    // The conversion to std::string compares the text of the name; two const char pointers would
    // compare addresses. Codec 2 is expected to give H.264 and codec 0 ProRes.
    EXPECT_NE(streams[0].find(name == std::string("tv.mov") ? "codec_name=prores" : "codec_name=h264"),
              std::string::npos)
        << streams[0];
    EXPECT_NE(streams[0].find("width=160"), std::string::npos) << streams[0];
  }

  enqueue("cancelled.mov", 3);
  // Starts the third job directly, without pumping, so that it is certain to be rendering when the
  // cancel arrives. The jobs reference names the list itself and so remains usable after the list
  // has grown.
  ASSERT_TRUE(model->services.render_queue.update(0));
  ASSERT_EQ(jobs[2].state, JobState::Rendering);
  service(services::CancelRenders{jobs[2].id});
  // Cancelling is followed by more ticks until the job has settled; only then are its state and
  // files examined. Neither the destination nor the working file may remain.
  ASSERT_TRUE(run_queue(progress)) << describe();
  EXPECT_EQ(jobs[2].state, JobState::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(folder / "cancelled.mov"));
  EXPECT_FALSE(std::filesystem::exists(jobs[2].work_path));
}

}  // namespace
}  // namespace ov_model::testing
