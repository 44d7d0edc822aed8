// The render queue over the fake host's export sessions, with real files in a
// scratch folder.
#include "ov_model/model/render_queue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "fakes.h"
#include "model_fixture.h"

namespace ov_model::testing {
namespace {

namespace fs = std::filesystem;
using render_queue::JobState;
using render_queue::RenderQueue;

// Runs a queue against a fake host that keeps each prepared session in its exports, in the order
// they were queued. A test plays the encoder by calling progress, finish, fail or cancelled on a
// session and then calls update, which is where the queue takes notice. Each test has a folder
// named after it.
class RenderQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Links in the scratch path are resolved first, because the tests compare paths with the ones
    // the queue hands to the host.
    folder = fs::canonical(scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    clip = folder / "clip.mov";
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test queues it.
    std::ofstream(clip) << "clip";
  }
  void TearDown() override {
    // With an error code a failed clean-up doesn't throw out of the teardown.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  ov_host::HostResult<void> enqueue(std::vector<std::pair<fs::path, fs::path>> pairs) {
    return queue.enqueue(pairs, host, Bank{}, nullptr, ov_host::ExportRequest{}, "Look", "Treatment");
  }
  ov_host::HostResult<void> enqueue_outputs(std::initializer_list<const char*> names) {
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const char* name : names) pairs.emplace_back(clip, folder / name);
    return enqueue(pairs);
  }
  // Gives the message of a refused batch, or "accepted" so that a comparison fails with a readable
  // text. It also insists on the Unavailable kind, so it doesn't suit errors of another kind.
  std::string refusal(std::vector<std::pair<fs::path, fs::path>> pairs) {
    auto result = enqueue(std::move(pairs));
    if (result) return "accepted";
    EXPECT_EQ(result.error().kind, ov_host::HostErrorKind::Unavailable);
    return result.error().message;
  }

  fs::path folder;
  fs::path clip;
  // Declared before the queue and so destroyed after it: whatever the queue still holds from the
  // host goes first.
  FakeHost host;
  RenderQueue queue;
};

TEST_F(RenderQueueTest, AtMostSixtyFourUnfinishedJobs) {
  const auto batch = [&](std::size_t n, const std::string& prefix) {
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (std::size_t i = 0; i < n; ++i) pairs.emplace_back(clip, folder / (prefix + std::to_string(i) + ".mov"));
    return pairs;
  };
  // An empty batch gets the same answer as one that is too large.
  EXPECT_EQ(refusal({}), "Queue up to 64 movies at a time.");
  EXPECT_EQ(refusal(batch(65, "a")), "Queue up to 64 movies at a time.");
  EXPECT_TRUE(queue.jobs.empty());
  ASSERT_TRUE(enqueue(batch(64, "a")));
  EXPECT_EQ(queue.jobs.size(), 64u);

  // Finished jobs stay listed but no longer count.
  ASSERT_TRUE(queue.cancel(std::nullopt));
  ASSERT_TRUE(enqueue(batch(1, "b")));
  ASSERT_TRUE(queue.update(0));
  ASSERT_EQ(queue.jobs.back().state, JobState::Rendering);
  // The rendering job counts as unfinished: 1 + 64 is one too many, while the 63 below fill the
  // queue to exactly 64.
  EXPECT_EQ(refusal(batch(64, "c")), "Queue up to 64 movies at a time.");
  EXPECT_TRUE(enqueue(batch(63, "c")));
}

TEST_F(RenderQueueTest, RefusesABatchWithABadPairAndAddsNothing) {
  // This file exists and fails only by its extension; folder.mov below has the right extension but
  // is a directory.
  std::ofstream(folder / "clip.mxf") << "x";
  fs::create_directory(folder / "folder.mov");
  std::ofstream(folder / "taken.mov") << "x";
  fs::create_directory(folder / "real");
  // Through the link, link/a.mov is the same file as real/a.mov, so that case would write over its
  // own source. The message still quotes the path as it was given.
  fs::create_directory_symlink(folder / "real", folder / "link");
  std::ofstream(folder / "real" / "a.mov") << "x";
  const struct {
    std::vector<std::pair<fs::path, fs::path>> pairs;
    std::string message;
  } cases[] = {
      {{{folder / "clip.mxf", folder / "o.mov"}}, "Not a movie: clip.mxf"},
      {{{folder / "folder.mov", folder / "o.mov"}}, "Not a movie: folder.mov"},
      {{{folder / "missing.mov", folder / "o.mov"}}, "Not a movie: missing.mov"},
      {{{clip, folder / "taken.mov"}}, "Choose a new output path: " + (folder / "taken.mov").string()},
      {{{folder / "real" / "a.mov", folder / "link" / "a.mov"}},
       "Choose a new output path: " + (folder / "link" / "a.mov").string()},
      {{{clip, folder / "o.mov"}, {clip, folder / "o.mov"}}, "Choose a new output path: " + (folder / "o.mov").string()},
      {{{clip, folder / "none" / "o.mov"}}, "Output folder does not exist: " + (folder / "none").string()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(c.pairs), c.message);
    // Checked after each case, because in the batch with the doubled destination the first pair is
    // fine by itself and must not stay behind.
    EXPECT_TRUE(queue.jobs.empty());
  }
  // The host's own reason is kept behind the file name, but its NotFound becomes Unavailable,
  // which refusal checks.
  host.failures["validate_export_source"] = {ov_host::HostErrorKind::NotFound, "no video track"};
  EXPECT_EQ(refusal({{clip, folder / "o.mov"}}), "clip.mov: no video track");
  host.failures.clear();

  // The extension's case does not matter; a destination of a waiting job is taken.
  std::ofstream(folder / "upper.MOV") << "x";
  ASSERT_TRUE(enqueue({{folder / "upper.MOV", folder / "o.mov"}}));
  // Nothing exists at o.mov yet; the name is taken only because a waiting job will write there.
  EXPECT_EQ(refusal({{clip, folder / "o.mov"}}), "Choose a new output path: " + (folder / "o.mov").string());
  host.failures["prepare_export"] = {ov_host::HostErrorKind::NativeFailure, "no encoder"};
  // A failure while preparing the sessions drops the whole batch as well: the one job left is the
  // one queued above.
  EXPECT_EQ(enqueue_outputs({"p.mov", "q.mov"}).error().message, "no encoder");
  EXPECT_EQ(queue.jobs.size(), 1u);
}

TEST_F(RenderQueueTest, PreparesHiddenWorkFilesBesideTheDestination) {
  ASSERT_TRUE(enqueue_outputs({"clip out.mov", "take"}));
  ASSERT_EQ(host.exports.size(), 2u);
  // A dot, a fixed prefix and an upper-case version 4 UUID, whose third group starts with 4 and
  // whose fourth starts with 8, 9, A or B.
  const std::regex hidden(R"(\.orvelune-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}(\.mov)?)");
  for (const auto& e : host.exports) {
    // Beside the destination, the finished file can be put in place by a rename within one file
    // system.
    EXPECT_EQ(e->request.destination.parent_path(), folder);
    EXPECT_TRUE(std::regex_match(e->request.destination.filename().string(), hidden)) << e->request.destination;
    EXPECT_TRUE(e->request.background);
    EXPECT_FALSE(e->request.overwrite_existing);
    EXPECT_EQ(e->source->path, clip);
  }
  // To std::filesystem a leading dot doesn't start an extension, so a hidden name without .mov has
  // an empty one.
  EXPECT_EQ(host.exports[0]->request.destination.extension(), ".mov");
  // No extension promises nothing: the work file has none either.
  EXPECT_EQ(host.exports[1]->request.destination.extension(), "");
  EXPECT_EQ(queue.jobs[0].work_path, host.exports[0]->request.destination);
  EXPECT_TRUE(host.exports[0]->calls.empty());  // prepared, not started
}

TEST(RenderQueuePaths, CanonicalFormsAndCodecNames) {
  const fs::path root = fs::canonical(scratch_folder("canonical"));
  fs::create_directory(root / "real");
  fs::create_directory_symlink(root / "real", root / "link");
  // The new file doesn't exist, so its folder is resolved and the name is put back on. When the
  // folder is missing too, the path comes back as it was.
  EXPECT_EQ(render_queue::canonical(root / "link" / "new.mov"), root / "real" / "new.mov");
  EXPECT_EQ(render_queue::canonical(root / "link"), root / "real");
  EXPECT_EQ(render_queue::canonical(root / "missing" / "new.mov"), root / "missing" / "new.mov");
  fs::remove_all(root);

  // Names match by exact case, and an unknown or empty one gives no codec instead of a default.
  const std::pair<const char*, std::optional<ov_host::ExportCodec>> codecs[] = {
      {"prores", ov_host::ExportCodec::ProRes422HQ}, {"prores4444", ov_host::ExportCodec::ProRes4444},
      {"h264", ov_host::ExportCodec::H264},          {"hevc", ov_host::ExportCodec::Hevc},
      {"HEVC", std::nullopt},                        {"ProRes", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, codec] : codecs) EXPECT_EQ(render_queue::codec(name), codec) << name;
}

TEST_F(RenderQueueTest, RendersOneJobAtATimeInOrderAndPlacesTheFiles) {
  ASSERT_TRUE(enqueue_outputs({"one.mov", "two.mov"}));
  ASSERT_TRUE(queue.update(0));
  EXPECT_EQ(queue.jobs[0].state, JobState::Rendering);
  EXPECT_EQ(queue.jobs[1].state, JobState::Waiting);
  // This is the reason why the queue is held up, not whether jobs are waiting: the second job is,
  // yet nothing is set.
  EXPECT_FALSE(queue.waiting);
  const auto& first = *host.exports[0];
  first.progress(0.25);
  first.preview(1);
  ASSERT_TRUE(queue.update(0));
  EXPECT_EQ(queue.jobs[0].progress, 0.25);
  EXPECT_TRUE(host.exports[1]->calls.empty());

  first.finish("first");
  // One update does both: it moves the first work file to its destination and starts the next job.
  ASSERT_TRUE(queue.update(0));
  EXPECT_EQ(queue.jobs[0].state, JobState::Completed);
  EXPECT_EQ(queue.jobs[0].progress, 1);
  EXPECT_TRUE(first.released);
  EXPECT_EQ(contents(folder / "one.mov"), "first");
  EXPECT_FALSE(fs::exists(first.request.destination));
  EXPECT_EQ(queue.jobs[1].state, JobState::Rendering);
  EXPECT_EQ(host.exports[1]->calls, std::vector<std::string>{"start"});
}

TEST_F(RenderQueueTest, ATakenNameGetsTheNextFreeNumber) {
  ASSERT_TRUE(enqueue_outputs({"out.mov", "take"}));
  // Written after queuing, since a destination that already exists would have been refused then.
  // The name is therefore looked at again when the render is placed.
  std::ofstream(folder / "out.mov") << "theirs";
  std::ofstream(folder / "out 2.mov") << "theirs too";
  std::ofstream(folder / "take") << "theirs";
  // The update of each pass starts that pass's job, and from the second pass on it also places the
  // one before. The last job needs the extra update after the loop.
  for (const auto& e : host.exports) {
    ASSERT_TRUE(queue.update(0));
    e->finish("ours");
  }
  ASSERT_TRUE(queue.update(0));
  EXPECT_EQ(contents(folder / "out.mov"), "theirs");
  EXPECT_EQ(contents(folder / "out 2.mov"), "theirs too");
  EXPECT_EQ(contents(folder / "out 3.mov"), "ours");
  // The job takes over the name really used, so later readers find the file.
  EXPECT_EQ(queue.jobs[0].destination, folder / "out 3.mov");
  EXPECT_EQ(queue.jobs[0].message, "Saved as out 3.mov: the name was taken.");
  EXPECT_EQ(contents(folder / "take 2."), "ours");  // the pattern keeps its dot
  EXPECT_EQ(queue.jobs[1].message, "Saved as take 2.: the name was taken.");
}

TEST_F(RenderQueueTest, AFailedRenderIsRetriedOnceItsWorkFileIsGone) {
  ASSERT_TRUE(enqueue_outputs({"out.mov"}));
  ASSERT_TRUE(queue.update(0));
  std::ofstream(host.exports[0]->request.destination) << "half";
  host.exports[0]->fail("disk full");
  ASSERT_TRUE(queue.update(0));
  // A reference into the list, which holds because retrying reuses the entry and doesn't add one.
  const auto& job = queue.jobs[0];
  EXPECT_EQ(job.state, JobState::Failed);
  EXPECT_EQ(job.message, "disk full");
  EXPECT_FALSE(fs::exists(job.work_path));
  EXPECT_FALSE(queue.waiting);

  // A leftover work file blocks the retry, and an unknown id gets the same answer.
  std::ofstream(job.work_path) << "still here";
  EXPECT_EQ(queue.retry(job.id, host).error().message, "That render can't be retried.");
  fs::remove(job.work_path);
  EXPECT_EQ(queue.retry(session::Id::fresh(), host).error().message, "That render can't be retried.");
  ASSERT_TRUE(queue.retry(job.id, host));
  EXPECT_EQ(job.state, JobState::Waiting);
  EXPECT_FALSE(job.message);
  // Retrying prepares a fresh session with a work file of its own, and the job must follow it; the
  // failed session isn't started again.
  EXPECT_EQ(job.work_path, host.exports[1]->request.destination);
  ASSERT_TRUE(queue.update(0));
  EXPECT_EQ(host.exports[1]->calls, std::vector<std::string>{"start"});
}

TEST_F(RenderQueueTest, AFailedStartFailsTheJob) {
  ASSERT_TRUE(enqueue_outputs({"out.mov"}));
  host.exports[0]->failures["start"] = {ov_host::HostErrorKind::Busy, "encoder busy"};
  // The error is returned to the caller and also kept on the job, and the session is let go.
  EXPECT_EQ(queue.update(0).error().message, "encoder busy");
  EXPECT_EQ(queue.jobs[0].state, JobState::Failed);
  EXPECT_EQ(queue.jobs[0].message, "encoder busy");
  EXPECT_TRUE(host.exports[0]->released);
}

TEST_F(RenderQueueTest, WaitingConditionsPauseTheRenderingJobAndHoldTheNext) {
  ASSERT_TRUE(enqueue_outputs({"one.mov", "two.mov"}));
  // Conditions are bits and several can hold, but one reason is shown: another export comes before
  // live output, live output before heat, and the user's own pause before heat.
  const struct {
    std::uint32_t conditions;
    bool paused;
    std::optional<std::string> waiting;
  } steps[] = {
      {render_queue::kTooWarm, false, "Waiting for the computer to cool"},
      {render_queue::kLiveOutput | render_queue::kTooWarm, false, "Waiting for live output"},
      {render_queue::kAnotherExport | render_queue::kLiveOutput, false, "Waiting for the current export"},
      {render_queue::kTooWarm, true, "Paused"},
      {0, false, std::nullopt},
  };
  // Nothing starts while a condition holds.
  ASSERT_TRUE(queue.update(render_queue::kTooWarm));
  EXPECT_EQ(queue.waiting, "Waiting for the computer to cool");
  EXPECT_TRUE(host.exports[0]->calls.empty());
  ASSERT_TRUE(queue.update(0));
  for (const auto& step : steps) {
    queue.paused = step.paused;
    ASSERT_TRUE(queue.update(step.conditions));
    EXPECT_EQ(queue.waiting, step.waiting);
    EXPECT_EQ(host.exports[0]->calls.back(), step.waiting ? "pause" : "resume");
  }
  EXPECT_EQ(queue.jobs[0].state, JobState::Rendering);
  EXPECT_TRUE(host.exports[1]->calls.empty());
}

TEST_F(RenderQueueTest, CancellingLeavesFinishedJobsAndRemovesTheWorkFileAtTheEnd) {
  // The next few updates bring these jobs into four different states: completed, failed, rendering
  // and waiting.
  ASSERT_TRUE(enqueue_outputs({"done.mov", "failed.mov", "rendering.mov", "waiting.mov"}));
  ASSERT_TRUE(queue.update(0));
  host.exports[0]->finish();
  ASSERT_TRUE(queue.update(0));
  host.exports[1]->fail("broken");
  ASSERT_TRUE(queue.update(0));
  ASSERT_EQ(queue.jobs[2].state, JobState::Rendering);
  std::ofstream(host.exports[2]->request.destination) << "partial";

  ASSERT_TRUE(queue.cancel(std::nullopt));
  EXPECT_EQ(queue.jobs[0].state, JobState::Completed);
  EXPECT_EQ(queue.jobs[1].state, JobState::Failed);
  EXPECT_EQ(queue.jobs[2].state, JobState::Cancelled);
  EXPECT_EQ(queue.jobs[3].state, JobState::Cancelled);
  EXPECT_EQ(host.exports[2]->calls.back(), "cancel");
  // A waiting job has nothing running, so its session is released at once. The rendering one is
  // only asked to cancel and keeps its session until that reports the end.
  EXPECT_TRUE(host.exports[3]->released);
  EXPECT_TRUE(queue.jobs[2].active());

  // The rendering job stays active, and paused while a condition holds, until its session ends.
  ASSERT_TRUE(queue.update(render_queue::kTooWarm));
  EXPECT_EQ(host.exports[2]->calls.back(), "pause");
  host.exports[2]->cancelled();
  ASSERT_TRUE(queue.update(0));
  EXPECT_FALSE(queue.jobs[2].active());
  // The partial work file goes only now, once the session has ended and can't write to it any
  // more.
  EXPECT_FALSE(fs::exists(host.exports[2]->request.destination));
  EXPECT_FALSE(fs::exists(folder / "rendering.mov"));
  EXPECT_FALSE(queue.waiting);

  // Cancelling would fail if it reached the session, so success shows that the call was never
  // made.
  host.exports[2]->failures["cancel"] = {ov_host::HostErrorKind::NativeFailure, "stuck"};
  EXPECT_TRUE(queue.cancel(queue.jobs[2].id));  // finished jobs are not touched
}

}  // namespace
}  // namespace ov_model::testing
