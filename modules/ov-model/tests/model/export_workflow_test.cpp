// The foreground export and the render queue driven through the service
// intents, with the fake host's export sessions.
#include <fstream>

#include "model_fixture.h"
#include "ov_model/model/evaluators.h"

namespace ov_model::testing {
namespace {

namespace fs = std::filesystem;
namespace services = intent::services;
using model::ExportNotice;
using model::ExportPresentation;
using ov_host::MediaKind;

// Drives exports and the render queue with service intents while the test plays the host. Each
// prepared session lands in host->exports, foreground and queued alike and in the order they were
// made, and records the calls it gets. A test then makes a session finish, fail or send a preview,
// and the model takes that up at the next tick. So the steps are: start, let the session report,
// tick, then look at the presentation, the queue or the status texts.
class ExportWorkflowTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The model must exist before the lines below can give it a movie. They only set fields, so no
    // movie file is opened.
    make();
    model->media = {MediaKind::Movie, 160, 120, false, 10, 25, 7};
    model->media_path = (folder / "movie.mov").string();
    host->transport = ov_host::TransportState{0, 10, 25, false, false};
  }
  Changes service(ServiceIntent i) { return model->dispatch(intent::Services{std::move(i)}); }
  void start(const std::string& name = "out.mov") {
    // Half a second of loop blend, one second of warm-up and codec 2, which the request shows as
    // H264.
    service(services::StartExport{(folder / name).string(), 0.5, 1.0, 2, false});
  }
  void tick(double seconds = 0) {
    // The clock moves before the tick, so the tick already sees the new time. With 0 seconds it
    // only takes up what the sessions reported.
    clock->advance(seconds);
    service(services::ServiceTick{});
  }
  const ExportPresentation& shown() const { return model->services.export_presentation; }
};

TEST_F(ExportWorkflowTest, ExportOptionsTakeLoopSecondsFromZeroToTwo) {
  const struct {
    double loop_blend;
    double warmup;
    bool accepted;
  } cases[] = {
      {2.0, 0, true}, {-0.0, 2.0, true}, {2.0000001, 0, false}, {-0.5, 0, false}, {0, NAN, false}, {INFINITY, 0, false},
  };
  for (const auto& c : cases) {
    // 1.5 differs from each value tried, so a refused call can be seen to leave the old setting
    // alone.
    model->state.session.loop_blend = 1.5;
    model->status.problem.reset();
    service(services::SetExportOptions{c.loop_blend, c.warmup, 3});
    if (c.accepted) {
      EXPECT_FALSE(model->status.problem);
      EXPECT_EQ(model->state.session.loop_blend, c.loop_blend);
      EXPECT_EQ(model->state.session.codec, 3);
      EXPECT_EQ(prefs->values.at(prefs::Key::exportCodec), pv(std::int64_t{3}));
    } else {
      EXPECT_EQ(model->status.problem, "Loop export values must be between 0 and 2 seconds.");
      EXPECT_EQ(model->state.session.loop_blend, 1.5);
    }
  }
}

TEST_F(ExportWorkflowTest, StartsOnlyForAMovieAndOnlyOnce) {
  model->media.kind = MediaKind::Still;
  start();
  EXPECT_EQ(model->status.problem, "Load a movie before exporting.");
  model->media.kind = MediaKind::Movie;
  service(services::StartExport{(folder / "out.mov").string(), 2.5, 0, 0, false});
  EXPECT_EQ(model->status.problem, "Loop export values must be between 0 and 2 seconds.");
  // Both refusals come before the host is asked for a session.
  EXPECT_TRUE(host->exports.empty());

  model->state.source_b_path = folder / "b.mov";
  service(services::SetBackgroundRendering{true});
  start();
  ASSERT_EQ(host->exports.size(), 1u);
  const FakeExport& e = *host->exports[0];
  EXPECT_FALSE(e.source);
  EXPECT_EQ(e.request.destination, folder / "out.mov");
  // The loaded movie and the second source are both named as protected, since the render reads
  // them and must not write over them.
  EXPECT_EQ(e.request.protected_inputs, (std::vector<fs::path>{folder / "movie.mov", folder / "b.mov"}));
  EXPECT_EQ(e.request.codec, ov_host::ExportCodec::H264);
  EXPECT_EQ(e.request.loop_blend_seconds, 0.5);
  EXPECT_EQ(e.request.feedback_warmup_seconds, 1.0);
  EXPECT_TRUE(e.request.background);
  EXPECT_TRUE(e.request.preview);
  EXPECT_EQ(e.calls, std::vector<std::string>{"start"});
  EXPECT_TRUE(model->services.export_running);
  EXPECT_EQ(shown().destination, folder / "out.mov");

  // Refused without preparing a second session and without a call to the running one.
  start("second.mov");
  EXPECT_EQ(model->status.problem, "An export is already running (see get_status).");
  EXPECT_EQ(host->exports.size(), 1u);
  EXPECT_EQ(e.calls, std::vector<std::string>{"start"});
}

TEST_F(ExportWorkflowTest, AnExportNobodyWatchesAsksForNoPreviews) {
  // The last argument turns previews off. Left out, as in start(), it leaves them on.
  service(services::StartExport{(folder / "out.mov").string(), 0, 0, 2, false, false});
  ASSERT_EQ(host->exports.size(), 1u);
  EXPECT_FALSE(host->exports[0]->request.preview);
  EXPECT_TRUE(model->services.export_running);
}

TEST_F(ExportWorkflowTest, AFinishedExportShowsItsFileForFourSeconds) {
  start();
  const FakeExport& e = *host->exports[0];
  e.events.send(ov_host::export_event::State{{.progress = 0.5, .frames_per_second = 12, .duration = 10}});
  e.preview(2.5);
  tick();
  EXPECT_EQ(model->services.export_progress, 0.5);
  EXPECT_EQ(shown().frames_per_second, 12);
  EXPECT_EQ(shown().preview_time, 2.5);
  ASSERT_TRUE(shown().preview);

  e.finish();
  tick();
  EXPECT_FALSE(model->services.export_running);
  // Finishing lets go of the session and clears the destination; from here on the notice carries
  // the file's path.
  EXPECT_FALSE(model->services.export_session);
  EXPECT_EQ(model->status.status, "Rendered out.mov");
  EXPECT_EQ(shown().notice, (ExportNotice{ExportNotice::Kind::Rendered, folder / "out.mov"}));
  EXPECT_FALSE(shown().destination);
  tick(3.9);
  EXPECT_TRUE(shown().notice);
  // Four seconds in all, 3.9 and 0.1: the notice goes at exactly the limit, and the preview
  // picture is gone with it.
  tick(0.1);
  EXPECT_FALSE(shown().notice);
  EXPECT_FALSE(shown().preview);
}

// A look past the export's memory is rendered at lower detail: the file is
// there all the same, and the strip, the agent's status and the finish card
// say so.
TEST_F(ExportWorkflowTest, AnExportDrawnSmallerSaysSo) {
  start();
  host->exports[0]->finish("movie", true);
  tick();
  EXPECT_EQ(model->status.status, "Rendered out.mov at lower detail to save memory");
  EXPECT_EQ(shown().notice, (ExportNotice{ExportNotice::Kind::Rendered, folder / "out.mov", true}));
  EXPECT_TRUE(shown().drawn_smaller);
  // Until the next export starts, whatever the notice's time.
  tick(10);
  EXPECT_TRUE(shown().drawn_smaller);
  start();
  EXPECT_FALSE(shown().drawn_smaller);
}

TEST_F(ExportWorkflowTest, ACancelledExportIsNoProblemAndAFailedOneIs) {
  start();
  service(services::DismissExportNotice{});  // only once no export runs
  service(services::CancelExport{});
  EXPECT_EQ(host->exports[0]->calls, (std::vector<std::string>{"start", "cancel"}));
  // Cancelling only asks the session to stop. The model keeps it until the session itself reports
  // that it has ended.
  EXPECT_TRUE(model->services.export_session);
  host->exports[0]->cancelled();
  tick();
  EXPECT_FALSE(model->status.problem);
  EXPECT_EQ(shown().notice, (ExportNotice{ExportNotice::Kind::Cancelled, {}}));
  // A cancelled export's notice is gone after 1.6 s, well before the four seconds a finished one
  // gets.
  tick(1.6);
  EXPECT_FALSE(shown().notice);

  start();
  host->exports[1]->preview(1);
  host->exports[1]->fail("the disk is full");
  tick();
  EXPECT_EQ(model->status.problem, "Render failed: the disk is full");
  EXPECT_FALSE(shown().notice);
  EXPECT_FALSE(shown().preview);
  // The problem text goes at the next remote call; why the file is missing stays.
  service(services::DismissProblem{});
  EXPECT_EQ(shown().failure, "Render failed: the disk is full");

  // Here no session is made at all, so the host's text appears without "Render failed" before it.
  // The new attempt also clears the failure kept from the last one.
  host->failures["prepare_export"] = {ov_host::HostErrorKind::NotFound, "no movie"};
  start();
  EXPECT_EQ(model->status.problem, "no movie");
  EXPECT_FALSE(model->services.export_running);
  EXPECT_FALSE(shown().failure);
}

TEST_F(ExportWorkflowTest, QueuedRendersNeverFireTriggersAndWaitForTheExport) {
  std::ofstream(folder / "clip.mov") << "clip";
  ASSERT_FALSE(model->trigger_params.empty());
  const ParamId trigger = model->trigger_params.front();
  // A trigger value that would count as a real choice, set in both banks so that it is there
  // whichever one the queue copies from.
  model->values[index(trigger)] = 3;
  model->base_values[index(trigger)] = 3;
  start();
  service(services::EnqueueRenders{{{(folder / "clip.mov").string(), (folder / "queued.mov").string()}}, 1});
  ASSERT_EQ(host->exports.size(), 2u);
  const FakeExport& queued = *host->exports[1];
  // The queued render carries its own copy of the values, with the trigger at -1 instead of 3. The
  // foreground export has no such source.
  EXPECT_EQ(queued.source->values[index(trigger)], -1);
  EXPECT_EQ(queued.request.codec, ov_host::ExportCodec::ProRes4444);
  EXPECT_FALSE(queued.request.preview);
  const auto& queue = model->services.render_queue;
  ASSERT_EQ(queue.jobs.size(), 1u);
  EXPECT_EQ(queue.jobs[0].treatment, model->export_summary().treatment());
  // The session is prepared on enqueueing, while the foreground export still runs; only its start
  // has to wait.
  EXPECT_EQ(queue.waiting, "Waiting for the current export");

  host->exports[0]->finish();
  // Live output holds the queue back just as a foreground export does, so the render starts only
  // at the tick after it is switched off.
  host->output.display.enabled = true;
  tick();
  EXPECT_EQ(queue.waiting, "Waiting for live output");
  EXPECT_TRUE(queued.calls.empty());
  host->output.display.enabled = false;
  tick();
  EXPECT_EQ(queued.calls, std::vector<std::string>{"start"});

  service(services::EnqueueRenders{{{(folder / "clip.mxf").string(), (folder / "x.mov").string()}}, 1});
  EXPECT_EQ(queue.error, "Not a movie: clip.mxf");
  // The refusal is kept in two places, and dismissing the queue's message clears the queue's own.
  EXPECT_EQ(model->status.problem, "Not a movie: clip.mxf");
  service(services::DismissQueueMessage{});
  EXPECT_FALSE(queue.error);
}

TEST_F(ExportWorkflowTest, ClearingFinishedRendersKeepsThoseStillRunning) {
  std::ofstream(folder / "clip.mov") << "clip";
  std::vector<std::pair<std::string, std::string>> jobs;
  for (const char* name : {"done.mov", "cancelled.mov", "rendering.mov", "waiting.mov"})
    jobs.emplace_back((folder / "clip.mov").string(), (folder / name).string());
  service(services::EnqueueRenders{jobs, 0});
  auto& queue = model->services.render_queue;
  host->exports[0]->finish();
  // After these two ticks the end of the first render has been taken up and the second job is
  // rendering.
  tick();
  tick();
  ASSERT_EQ(queue.jobs[1].state, render_queue::JobState::Rendering);
  service(services::CancelRenders{queue.jobs[1].id});  // still active until its session ends
  tick();
  // The cancelled job still holds its place until its session ends, so the third one must not
  // start yet.
  ASSERT_EQ(queue.jobs[2].state, render_queue::JobState::Waiting);
  service(services::ClearFinishedRenders{});
  ASSERT_EQ(queue.jobs.size(), 3u);
  // Only done.mov was removed, so the jobs move up by one while the indices in host->exports stay:
  // cancelled.mov is now job 0 but still session 1.
  EXPECT_EQ(queue.jobs[0].destination, folder / "cancelled.mov");
  host->exports[1]->cancelled();
  tick();
  service(services::ClearFinishedRenders{});
  ASSERT_EQ(queue.jobs.size(), 2u);
  EXPECT_EQ(queue.jobs[0].state, render_queue::JobState::Rendering);
  EXPECT_EQ(queue.jobs[1].state, render_queue::JobState::Waiting);

  service(services::SetQueuePaused{true});
  EXPECT_EQ(queue.waiting, "Paused");
  // Pausing the queue also pauses the render already under way, which is session 2.
  EXPECT_EQ(host->exports[2]->calls.back(), "pause");
}

// At quit nothing would start a queued render again or take its end.
TEST_F(ExportWorkflowTest, StoppingTheServicesCancelsTheExportAndEveryQueuedRender) {
  std::ofstream(folder / "clip.mov") << "clip";
  start();
  service(services::EnqueueRenders{{{(folder / "clip.mov").string(), (folder / "queued.mov").string()}}, 0});
  host->exports[0]->finish();
  tick();
  service(services::EnqueueRenders{{{(folder / "clip.mov").string(), (folder / "later.mov").string()}}, 0});
  // The fourth session, after the first export and the two queued ones, so back() below is this
  // foreground export. It may start although a queued render is running.
  start("second.mov");
  const auto& queue = model->services.render_queue;
  ASSERT_EQ(queue.jobs[0].state, render_queue::JobState::Rendering);

  service(services::StopServices{});
  EXPECT_FALSE(model->services.export_running);
  EXPECT_EQ(host->exports.back()->calls.back(), "cancel");
  EXPECT_EQ(host->exports[1]->calls.back(), "cancel");
  // Set at once, with no tick and no report from the sessions, and also for the second job, which
  // was still waiting behind the first.
  for (const auto& job : queue.jobs) EXPECT_EQ(job.state, render_queue::JobState::Cancelled);
}

}  // namespace
}  // namespace ov_model::testing
