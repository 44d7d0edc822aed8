// Opening media, following the movie's events and driving its transport,
// the view and still exports, checked against the calls the host receives.
#include "model_fixture.h"

namespace ov_model::testing {
namespace {

using ov_host::MediaEvent;
using ov_host::MediaEventKind;
using ov_host::MediaKind;

// Every test has to call make() before using a helper, because they all go through the fixture's
// `model` pointer, which is null until then. The host is a shared fake that outlives a model, so
// its call log and seek list keep growing during a test, and checks compare against a mark taken
// just before the step of interest.
class MediaTest : public ModelTest {
 protected:
  ov_core::Result<ov_host::MediaInfo, HostError> open(std::string path) {
    // The sending half moves into the intent and the answer is taken straight after dispatch, so
    // the model has to reply before dispatch returns. still() works the same way.
    auto [reply, answer] = oneshot::channel<ov_core::Result<ov_host::MediaInfo, HostError>>();
    model->dispatch(intent::OpenMedia{std::move(path), std::move(reply)});
    return *answer.try_take();
  }
  ov_core::Result<void, HostError> still(std::string path) {
    auto [reply, answer] = oneshot::channel<ov_core::Result<void, HostError>>();
    model->dispatch(intent::ExportStill{std::move(path), std::move(reply), false});
    return *answer.try_take();
  }
  // A movie of ten seconds at 25 frames per second, loaded and stopped.
  void load_movie() {
    host->media_to_load = {MediaKind::Movie, 160, 120, false, 10, 25, 7};
    // The host reports a stopped movie, but opening one also asks the host to play. A test that
    // needs the movie paused therefore dispatches Pause after this helper.
    host->transport = ov_host::TransportState{0, 10, 25, false, false};
    // A failed ASSERT leaves only this helper, and the calling test carries on with whatever was
    // loaded.
    ASSERT_TRUE(open("/clips/movie.mov"));
  }
  Changes media_event(MediaEventKind kind, double time, bool playing = false, bool completed = false) {
    MediaEvent e;
    e.kind = kind;
    // Copied from the model so the event counts as one of the loaded movie. An event with another
    // generation is dropped, which would make the checks after it meaningless.
    e.info.generation = model->media.generation;
    e.time = time;
    e.info.duration = 10;
    e.info.frame_rate = 25;
    e.info.kind = MediaKind::Movie;
    e.playing = playing;
    // Only the Seeked events in these tests set this flag, to say that the seek landed.
    e.finished = completed;
    return model->dispatch(intent::EngineEvent{e});
  }
};

TEST_F(MediaTest, OpeningAMovieReplacesThePictureSourceAndPlaysIt) {
  make();
  // Both flags are raised, and an old problem is set, so the test can see that opening a movie
  // clears all three.
  model->sources.live.live = true;
  model->perform.live = true;
  model->status.problem = "earlier";
  const std::uint64_t generation = model->pass_serial;
  host->media_to_load = {MediaKind::Movie, 160, 120, true, 10, 25, 3};
  host->transport = ov_host::TransportState{0, 10, 25, false, false};
  // Marks the end of the call log, so that only calls made by this open are counted.
  const std::size_t from = host->calls.size();
  const auto opened = open("clips/hdr.mov");
  ASSERT_TRUE(opened);
  // The path was given relative, and both the host and the model must see it made absolute against
  // the working folder.
  EXPECT_EQ(host->loaded.back(), std::filesystem::current_path() / "clips/hdr.mov");
  EXPECT_EQ(model->media_path, (std::filesystem::current_path() / "clips/hdr.mov").string());
  EXPECT_FALSE(model->sources.live.live || model->perform.live);
  EXPECT_EQ(model->status.status, "HDR movie: converted to SDR (Rec. 709) for the look and exports");
  EXPECT_FALSE(model->status.problem);
  EXPECT_EQ(model->pass_serial, generation + 1);
  const auto calls = host->calls_since(from);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "play"), 1);
  // The host's transport was set up as not playing, so this can only hold because opening asked
  // for the play counted above.
  EXPECT_TRUE(model->transport && model->transport->playing);
}

TEST_F(MediaTest, OpeningFailsWhileAnExportRunsOrTheFileIsRefused) {
  make();
  model->services.export_running = true;
  auto refused = open("/clips/a.mov");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (HostError{ov_host::HostErrorKind::Busy,
                                        "Stop the active render or recording before opening a session."}));
  // The refusal comes before the host is asked to load anything.
  EXPECT_TRUE(host->loaded.empty());
  model->services.export_running = false;

  host->failures["load_media"] = {ov_host::HostErrorKind::NotFound, "no such file"};
  // The host now holds something the model has not seen. After the failed load the model must ask
  // again and take this over, rather than keep its old media or the one it failed to open.
  host->media = {MediaKind::Still, 8, 8, false, 1, 0, 9};
  auto failed = open("/clips/a.mov");
  ASSERT_FALSE(failed);
  // The message carries the file name alone, without its folder.
  EXPECT_EQ(model->status.problem, "Could not open a.mov: no such file");
  EXPECT_EQ(model->media, host->media);  // what the host holds now
}

TEST_F(MediaTest, EventsOfTheMovieKeepTheTransportCurrent) {
  make();
  load_movie();
  // Paused first, so that the later tick with its playing flag set visibly changes the state.
  model->dispatch(intent::Pause{});
  MediaEvent stale;
  stale.kind = MediaEventKind::Tick;
  // One generation off, so the tick belongs to another movie and its time of 4 must not replace
  // the 0 held now.
  stale.info.generation = model->media.generation + 1;
  stale.time = 4;
  model->dispatch(intent::EngineEvent{stale});
  EXPECT_EQ(model->transport->time, 0);

  media_event(MediaEventKind::Tick, 2.5, true);
  EXPECT_EQ(model->transport->time, 2.5);
  EXPECT_TRUE(model->transport->playing);
  // While a seek is under way the end of the movie is ignored, even though the event itself says
  // the movie is not playing.
  model->transport->seeking = true;
  media_event(MediaEventKind::Ended, 10);
  EXPECT_TRUE(model->transport->playing);  // ignored while seeking
  model->transport->seeking = false;
  // With looping off and no loop range, Ended stops the transport and sends no seek to the host.
  model->state.session.looping = false;
  const std::size_t seeks = host->seeks.size();
  media_event(MediaEventKind::Ended, 10);
  EXPECT_FALSE(model->transport->playing);
  EXPECT_EQ(host->seeks.size(), seeks);
}

TEST_F(MediaTest, AMovieEndingInsideTheLoopRangeSeeksBackAndPlaysOn) {
  make();
  load_movie();
  // The range runs from 2 to 6 s. When the movie ends at 10 s the seek goes to the start of the
  // range, 2, and not to 0.
  model->state.session.perform_document->loop_range = session::LoopRange{true, 2, 6};
  media_event(MediaEventKind::Ended, 10);
  EXPECT_EQ(host->seeks.back(), 2);
  EXPECT_TRUE(model->awaiting_transport);
  // Counted between Ended and Seeked, because the play must wait until the seek has landed.
  // Playing earlier would run from the old position at the end.
  const std::size_t plays = host->count("play");
  media_event(MediaEventKind::Seeked, 2, false, true);
  EXPECT_EQ(host->count("play"), plays + 1);
  EXPECT_TRUE(model->transport->playing);
  EXPECT_FALSE(model->awaiting_transport);

  // With neither a range nor looping, only SetLoop can bring the movie back, and it then restarts
  // from 0.
  model->state.session.perform_document->loop_range.reset();
  model->state.session.looping = false;
  model->dispatch(intent::Transport{intent::transport::SetLoop{true}});
  EXPECT_TRUE(model->state.session.looping);
  media_event(MediaEventKind::Ended, 10);
  EXPECT_EQ(host->seeks.back(), 0);
}

// The orders below are the ones the running engine delivers. Each event's
// playing flag is sampled when the engine sends it, which may be before the
// model's own play or pause has reached the player.
TEST_F(MediaTest, ThePlayingStateFollowsTheRealOrderOfEvents) {
  // `playing` is what the event claims and `expect_playing` is what the model must show after it.
  // The two differ wherever the event's flag is out of date.
  struct Step {
    MediaEventKind kind;
    double time;
    bool playing;
    bool finished;
    bool expect_playing;
  };
  struct Case {
    const char* name;
    bool looping;
    bool paused_and_sought;  // paused by the person, then a seek to 3 s
    std::vector<Step> steps;
    std::size_t plays;  // asked of the host after the steps began
  };
  using K = MediaEventKind;
  // In the first case the model must show playing throughout: the false flags at 10 s and at 0
  // must not switch it off, and the landed seek causes the single play. In the second, Ended
  // switches it off and nothing turns it on again. In the third, a seek that lands while paused
  // must not start the movie.
  const std::vector<Case> cases = {
      {"looping whole movie",
       true,
       false,
       {{K::Tick, 9.75, true, false, true},
        // The player has stopped itself at the end; Ended is still on its way.
        {K::Tick, 10, false, false, true},
        {K::Ended, 10, false, false, true},
        {K::RateChanged, 10, false, false, true},
        {K::Tick, 10, false, false, true},
        {K::Seeked, 0, false, true, true},
        // Sent with the seek's landing, before the play reached the player.
        {K::Tick, 0, false, false, true},
        {K::RateChanged, 0.05, true, false, true},
        {K::Tick, 0.06, true, false, true}},
       1},
      {"ending without a loop",
       false,
       false,
       {{K::Tick, 9.75, true, false, true},
        {K::Ended, 10, false, false, false},
        {K::RateChanged, 10, false, false, false},
        {K::Tick, 10, false, false, false}},
       0},
      {"seek landing while paused",
       true,
       true,
       {{K::Seeked, 3, false, true, false}, {K::Tick, 3, false, false, false}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new model but the same fake host, so play counts carry over from one case
    // to the next.
    make();
    load_movie();
    model->state.session.looping = c.looping;
    if (c.paused_and_sought) {
      model->dispatch(intent::Pause{});
      model->dispatch(intent::Seek{3});
    }
    // Taken after loading, since opening the movie already plays it once.
    const std::size_t plays = host->count("play");
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      media_event(step.kind, step.time, step.playing, step.finished);
      EXPECT_EQ(model->transport->playing, step.expect_playing) << "after event " << i;
    }
    EXPECT_EQ(host->count("play"), plays + c.plays);
  }
}

TEST_F(MediaTest, TransportIntents) {
  make();
  model->dispatch(intent::Play{});
  EXPECT_EQ(host->count("play"), 0u);  // nothing to play
  load_movie();
  model->dispatch(intent::Pause{});
  // Changed on the host only. The step must read the transport back afterwards, so the model shows
  // 4.48 (frame 112 at 25 per second) as the host says, and not a time it worked out itself.
  host->transport->time = 4.48;
  const std::size_t from = host->calls.size();
  model->dispatch(intent::Transport{intent::transport::StepFrames{3}});
  EXPECT_EQ(host->calls_since(from), (std::vector<std::string>{"pause", "step_frames", "transport_state"}));
  EXPECT_EQ(model->transport->time, 4.48);

  // A frame lasts 1/25 = 0.04 s and only 0.01 s is left, so toggling play seeks to 0 first.
  model->transport->time = 9.99;  // within a frame of the end: starts again
  model->dispatch(intent::TogglePlay{});
  EXPECT_EQ(host->seeks.back(), 0);
  EXPECT_TRUE(model->transport->playing);
  model->dispatch(intent::Seek{25});
  EXPECT_EQ(host->seeks.back(), 10);  // within the movie
  host->failures["seek"] = {ov_host::HostErrorKind::NativeFailure, "seek failed"};
  model->dispatch(intent::Transport{intent::transport::GoToStart{}});
  EXPECT_EQ(model->status.problem, "seek failed");
}

TEST_F(MediaTest, TheViewFollowsTheHostsAnswers) {
  make();
  model->dispatch(intent::SetZoom{0.25, 0.75, 2});
  // The intent gives the zoom factor last, while the state holds it first.
  EXPECT_EQ(model->zoom, (ov_host::ZoomState{2, 0.25, 0.75}));
  model->dispatch(intent::ZoomBy{0.5, 0.5, 2});
  // ZoomBy multiplies the current factor: 2 × 2 = 4.
  EXPECT_EQ(model->zoom.zoom, 4);
  model->dispatch(intent::ResetZoom{});
  EXPECT_EQ(model->zoom, ov_host::ZoomState{});
  host->failures["pan_by"] = {ov_host::HostErrorKind::Unavailable, "no view"};
  model->dispatch(intent::PanBy{0.1, 0});
  EXPECT_EQ(model->status.problem, "no view");
  // A pan that fails reports its problem and leaves the view as it was.
  EXPECT_EQ(model->zoom, ov_host::ZoomState{});

  model->dispatch(intent::SetShowsOriginal{true});
  // The value is already set, so this second request must not reach the host, as the count of one
  // shows.
  model->dispatch(intent::SetShowsOriginal{true});
  EXPECT_TRUE(model->shows_original);
  EXPECT_EQ(host->count("set_shows_original"), 1u);
}

TEST_F(MediaTest, StillExports) {
  make();
  ASSERT_TRUE(still("/out/frame.png"));
  EXPECT_EQ(model->status.status, "Saved frame.png");
  EXPECT_FALSE(model->services.export_presentation.drawn_smaller);
  // A look drawn at lower detail to stay within memory is said so, until
  // the next export.
  host->still_drawn_smaller = true;
  ASSERT_TRUE(still("/out/frame.png"));
  EXPECT_EQ(model->status.status, "Saved frame.png at lower detail to save memory");
  EXPECT_TRUE(model->services.export_presentation.drawn_smaller);
  host->still_drawn_smaller = false;
  ASSERT_TRUE(still("/out/frame.png"));
  EXPECT_FALSE(model->services.export_presentation.drawn_smaller);

  model->services.export_running = true;
  // Being busy is told to the caller only. A problem already on show must survive it.
  model->status.problem = "kept";
  auto busy = still("/out/frame.png");
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), (HostError{ov_host::HostErrorKind::Busy, "An export is already running."}));
  EXPECT_EQ(model->status.problem, "kept");
  model->services.export_running = false;

  // A destination the host refuses before rendering is said alone; a render
  // that failed says so.
  const struct {
    // The kind of error decides the wording: InvalidArgument is shown as it stands, while
    // Unavailable gets "Render failed: " in front.
    HostError error;
    std::string problem;
  } failures[] = {
      {{ov_host::HostErrorKind::InvalidArgument, "The output already exists."}, "The output already exists."},
      {{ov_host::HostErrorKind::Unavailable, "the GPU was lost"}, "Render failed: the GPU was lost"},
  };
  for (const auto& failure : failures) {
    host->failures["export_still"] = failure.error;
    EXPECT_FALSE(still("/out/frame.png"));
    EXPECT_EQ(model->status.problem, failure.problem);
  }
  host->failures.erase("export_still");
  // The next try saved: the refusal of the one before no longer hides it.
  ASSERT_TRUE(still("/out/again.png"));
  EXPECT_EQ(model->status.status, "Saved again.png");
  EXPECT_FALSE(model->status.problem);

  // With a movie loaded a still export is refused as Unsupported, a kind that also gets the
  // "Render failed: " prefix.
  load_movie();
  auto movie = still("/out/frame.png");
  ASSERT_FALSE(movie);
  EXPECT_EQ(movie.error().kind, ov_host::HostErrorKind::Unsupported);
  EXPECT_EQ(model->status.problem, "Render failed: Use Export Movie for a movie.");
}

}  // namespace
}  // namespace ov_model::testing
