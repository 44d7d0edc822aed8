// The song timeline: its texts, the lane's time range, zones and drag
// arithmetic, the lane's picture, and the panel over a real model host on the
// offscreen platform (presses and drags reaching the model, the picture
// scrub's token, the waveform read once per song), with pictures of both
// layouts in both finishes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <map>

#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/update.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/modulation/modulation_drawer.h"
#include "ov_views/shell/modulation/song_timeline.h"
#include "ov_views/shell/modulation/style.h"
#include "song_timeline_view.h"

namespace ov_views::shell::modulation::song_timeline {
namespace {

using ov_ui::deck::Finish;

// A song without a movie, times in seconds. An out of 0 stands for the song's end, so loop_song(8,
// 0, 0) plays all 8 s.
SongValues loop_song(double duration, double in, double out) {
  SongValues s;
  s.duration = duration;
  s.ready = true;
  s.in = in;
  s.out = out;
  return s;
}

// The movie's duration comes first, then the song's own. The 25 frames per second make a frame
// 0.04 s long, which the snapping results further down depend on.
SongValues movie_song(double movie_duration, double duration, double in, double out, double starts_at) {
  SongValues s = loop_song(duration, in, out);
  s.movie = true;
  s.movie_duration = movie_duration;
  s.starts_at = starts_at;
  s.frame_rate = 25;
  return s;
}

// A drag in progress as a press would have left it.
SongTimelineState dragging(const SongValues& song, SongDragMode mode, TimeRange range, double x) {
  SongTimelineState state;
  state.drag_in = song.in;
  // Takes the effective out point, because a stored 0 means the end of the song: for a 4 s song
  // with out 0 the drag has to start from 4, or a trim would be measured from the wrong place.
  state.drag_out = song.effective_out();
  state.drag_starts_at = song.starts_at;
  // The range at the press is kept with the drag, so pixels go on meaning the same times while the
  // song moves.
  state.drag_view_start = range.start;
  state.drag_view_end = range.end;
  state.drag_x = float(x);
  state.drag_mode = mode;
  return state;
}

TEST(SongTimelineTexts, FramesAndRulerTimesReadAsTheyShould) {
  // The text is minutes, seconds and frames, counted from the nearest whole frame. 61.52 s at 25
  // is frame 1538, which is 61 s and 13 frames; 59.999 s at 30 rounds up to frame 1800 and carries
  // into the minute. 29.97 counts 30 frames to a second, minutes run on past 60, NaN reads as
  // zero, and a rate of 0 falls back to 30.
  const struct {
    double t, rate;
    const char* text;
  } frames[] = {
      {61.52, 25, "1:01:13"}, {-2.5, 30, "\u22120:02:15"}, {0, 30, "0:00:00"}, {59.999, 30, "1:00:00"},
      {1, 29.97, "0:01:00"},  {3723.5, 24, "62:03:12"},     {NAN, 30, "0:00:00"}, {1.5, 0, "0:01:15"},
  };
  for (const auto& f : frames) EXPECT_EQ(frame_format(f.t, f.rate), f.text) << f.t << " at " << f.rate;

  // Decimals appear with steps below a second, and trailing zeros are dropped, so 5.5 at a step of
  // 0.25 reads 0:05.5. A tiny negative time that rounds to zero must not keep its minus sign.
  const struct {
    double t, step;
    const char* text;
  } ruler[] = {
      {65.5, 0.5, "1:05.5"}, {5.5, 0.25, "0:05.5"}, {65, 1, "1:05"}, {-3, 1, "\u22120:03"},
      {-0.00001, 1, "0:00"}, {-0.5, 0.5, "\u22120:00.5"}, {3600, 600, "60:00"},
  };
  for (const auto& r : ruler) EXPECT_EQ(ruler_label(r.t, r.step), r.text) << r.t;
  EXPECT_EQ(file_name(std::nullopt), "");
  EXPECT_EQ(file_name(std::filesystem::path("/music/Track.wav")), "Track.wav");
  // A byte that is not valid UTF-8 becomes U+FFFD. The literal is split after \xff because a hex
  // escape would otherwise take the following "a" and "c" as further digits.
  EXPECT_EQ(file_name(std::filesystem::path("/music/Tr\xff" "ack.wav")), "Tr\ufffd" "ack.wav");
}

TEST(SongTimelineTexts, TheRulerStepKeepsItsTimesApart) {
  // A step is chosen so that neighbouring times stand at least 70 px apart: 700 px over 10 s gives
  // 70 px a second, so 1 s is enough, while 7 px a second needs 10 s.
  const struct {
    double width, span, step;
  } steps[] = {
      {700, 10, 1}, {1000, 1, 0.1}, {700, 100, 10}, {600, 3600, 600},
      // Narrower than 70 px per 600 s: still every 600 s.
      {60, 600, 600}, {100, 6000, 600},
  };
  for (const auto& s : steps) EXPECT_EQ(ruler_step(s.width, s.span), s.step) << s.width << " px, " << s.span << " s";
  // An absurd duration does not make a time for every few pixels.
  const double step = ruler_step(700, 1e9);
  // At 600 s a step this span would hold about 1.67 million times, so the step has to grow here.
  // The bound is one time per 70 px plus two: 12 for 700 px.
  EXPECT_LE(ruler_times({0, 1e9}, step).size(), 700 / 70 + 2u);
  // Times are multiples of the step inside the range, not counted from its start: -1.2 to 2.1
  // begins at -1.
  EXPECT_EQ(ruler_times({-1.2, 2.1}, 1), (std::vector<double>{-1, 0, 1, 2}));
  // A lane without width, as before its first layout, yields no times at all.
  EXPECT_TRUE(ruler_times({0, 10}, ruler_step(0, 10)).empty());
}

// At every width a name shows whole, or a head ending between two characters
// and then "\u2026", no wider than its box: a character of several code
// points (the jamo spelling a syllable cut in two on this system's fonts;
// emoji wherever a face draws them) is never drawn in part.
TEST(SongTimelineTexts, ANameIsCutOnlyBetweenCharacters) {
  ov_ui_testing::kit();
  const char* names[] = {
      "\u1112\u1161\u11AB \u1100\u1173\u11AF",  // two syllables spelled in jamo
      "Cafe\u0301",                              // e with a combining accent
      "Intro \U0001F44D\U0001F3FD",              // an emoji with its skin tone
      "Ligne \U0001F1EB\U0001F1F7",              // a flag
      "Crew \U0001F469\u200D\U0001F680",         // two emoji joined by a ZWJ
  };
  for (const char* name : names) {
    const QString whole = QString::fromUtf8(name);
    ElidedText text;
    text.set(style::body(whole, 10, Qt::black), true);
    text.show();
    // Read through the DeckText base, whose props hold the text as cut for the present width
    // rather than the whole name.
    const ov_ui::deck::DeckText* line = &text;
    for (int width = 0; width <= text.sizeHint().width(); ++width) {
      text.resize(width, text.sizeHint().height());
      QString shown = line->props().text;
      EXPECT_LE(line->natural_width(), float(width)) << name << " at " << width;
      // A whole name needs no further check, and an empty one is right where not even the ellipsis
      // fits.
      if (shown == whole || shown.isEmpty()) continue;
      ASSERT_TRUE(shown.endsWith(u'\u2026')) << name << " at " << width;
      shown.chop(1);
      ASSERT_TRUE(whole.startsWith(shown)) << name << " at " << width;
      // QTextBoundaryFinder counts UTF-16 code units, and the shown head has just been proved a
      // prefix of the name, so its length is the position of the cut. For the "Cafe" name a cut
      // after 4 units would separate the e from its accent and fails; 3 or 5 passes.
      QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, whole);
      characters.setPosition(shown.size());
      if (!characters.isAtBoundary()) {
        ADD_FAILURE() << name << " cut after " << shown.size() << " code units at " << width << " px";
        break;
      }
    }
  }
}

TEST(SongTimelineRange, TheLaneShowsTheMovieAndTheSongWithinLimits) {
  // Worked through: a 50 s song starting at -30 covers -30..20, and a 10 s movie limits that to
  // -5..15. A 4 s song at 8 ends at 12, inside the limit, so the lane ends there. A loop shows the
  // whole song whatever its in and out points. An empty song still gets 0.1 s, so that converting
  // between times and pixels never divides by zero.
  const struct {
    SongValues song;
    double start, end;
  } cases[] = {
      {movie_song(10, 4, 0, 0, 2), 0, 10},
      // Before the movie: at most half its duration to the left.
      {movie_song(10, 4, 0, 0, -3), -3, 10},
      {movie_song(10, 50, 0, 0, -30), -5, 15},
      // After the movie: at most to 1.5 times its duration.
      {movie_song(10, 4, 0, 0, 8), 0, 12},
      {movie_song(10, 60, 0, 0, 5), 0, 15},
      {loop_song(6, 1, 2), 0, 6},
      {loop_song(0, 0, 0), 0, 0.1},
  };
  for (const auto& c : cases) {
    const auto range = view_range(c.song, {});
    EXPECT_DOUBLE_EQ(range.start, c.start) << c.song.starts_at << " " << c.song.duration;
    EXPECT_DOUBLE_EQ(range.end, c.end) << c.song.starts_at << " " << c.song.duration;
  }
  // A drag keeps the range of its press, however far the song moved.
  const auto state = dragging(movie_song(10, 4, 0, 0, 2), SongDragMode::Move, {0, 10}, 0);
  // Without the drag, a song at 30 s would stretch this lane to its limit of 15; the range stored
  // at the press wins.
  const auto range = view_range(movie_song(10, 4, 0, 0, 30), state);
  EXPECT_EQ(range.start, 0);
  EXPECT_EQ(range.end, 10);
}

TEST(SongTimelineRange, ZonesFindTheEdgesFirstAndTheBodyOnlyInTheMovie) {
  // Movie 0..10 s over 1000 px; the song at 2..6 s (x 200..600).
  const auto movie = movie_song(10, 4, 0, 0, 2);
  // Loop of 10 s over 1000 px, in 2 s and out 6 s.
  const auto loop = loop_song(10, 2, 6);
  // An edge is still found 6.5 px away (593.5 against 600) but not 8 px away (192 against 200).
  // The loop's zones begin at y 22, with 21 belonging to the ruler above, and the stretch between
  // its edges counts as Empty because a loop has no block to move.
  const struct {
    const SongValues* song;
    double x, y;
    SongZone zone;
  } cases[] = {
      {&movie, 400, 40, SongZone::Empty},   {&movie, 400, 50, SongZone::Body},
      {&movie, 206, 50, SongZone::InEdge},  {&movie, 593.5, 50, SongZone::OutEdge},
      {&movie, 192, 50, SongZone::Empty},   {&movie, 800, 60, SongZone::Empty},
      {&loop, 201, 21, SongZone::Empty},    {&loop, 201, 22, SongZone::InEdge},
      {&loop, 606, 30, SongZone::OutEdge},  {&loop, 400, 30, SongZone::Empty},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zone_at(*c.song, view_range(*c.song, {}), 1000, c.x, c.y), c.zone) << c.x << ", " << c.y;
  // Both edges within reach of a very short song: the in edge wins.
  const auto tiny = movie_song(10, 0.05, 0, 0, 5);
  // The song covers x 500 to 505, so 506 is nearer to the out edge, and still the in edge is
  // taken. The order of the tests decides, not the distance.
  EXPECT_EQ(zone_at(tiny, view_range(tiny, {}), 1000, 506, 50), SongZone::InEdge);
}

TEST(SongTimelineDrag, TrimsStopApartMovesAndNudgesSnapToFrames) {
  // 1000 px over 10 s: 100 px a second.
  const TimeRange range{0, 10};
  const auto movie = movie_song(10, 8, 1, 5, 2);
  const auto loop = loop_song(8, 1, 5);
  // Placements are in, out and starts_at. The in point moves starts_at along in a movie, so what
  // remains of the song stays at its time; in the loop starts_at stays 0. In and out keep 0.1 s
  // between them, hence 4.9 and 1.1. An out within a hair of the 8 s end (7.995) is stored as 0,
  // while 7.8 is kept.
  const struct {
    const char* name;
    SongValues song;
    SongDragMode mode;
    double x;
    Placement placement;
  } cases[] = {
      {"trim in past the out point", movie, SongDragMode::TrimIn, 900, {4.9, 5, 5.9}},
      {"trim in below zero", movie, SongDragMode::TrimIn, -500, {0, 5, 1}},
      {"trim in keeps the material in place", movie, SongDragMode::TrimIn, 150, {1.5, 5, 2.5}},
      {"trim in in the loop", loop, SongDragMode::TrimIn, 150, {1.5, 5, 0}},
      {"trim out before the in point", movie, SongDragMode::TrimOut, -900, {1, 1.1, 2}},
      {"trim out to the end", movie, SongDragMode::TrimOut, 399.5, {1, 0, 2}},
      {"trim out beyond the end", movie, SongDragMode::TrimOut, 900, {1, 0, 2}},
      {"trim out short of the end", movie, SongDragMode::TrimOut, 380, {1, 7.8, 2}},
      {"move snaps to frames", movie, SongDragMode::Move, 101.7, {1, 5, 2.0}},
      {"move by whole frames", movie, SongDragMode::Move, 106, {1, 5, 2.08}},
  };
  for (const auto& c : cases) {
    // Each case was pressed at x 100, so only the distance from there counts: x 150 is half a
    // second. For the moves, x 106 gives 2.06 s, which is 51.5 frames, rounded to frame 52 or 2.08
    // s; x 101.7 gives 50.4 frames and falls back to 2.0 s.
    const auto state = dragging(c.song, c.mode, range, 100);
    const auto p = drag_placement(c.song, state, 1000, c.x);
    EXPECT_NEAR(p.in, c.placement.in, 1e-9) << c.name;
    EXPECT_NEAR(p.out, c.placement.out, 1e-9) << c.name;
    EXPECT_NEAR(p.starts_at, c.placement.starts_at, 1e-9) << c.name;
  }
  // At the default 30 frames per second, and a frame at a time.
  auto unknown = movie_song(10, 8, 0, 0, 1);
  unknown.frame_rate = 30;
  // 2 px are 0.02 s: 1.02 s is 30.6 frames of a thirtieth, so the song lands on frame 31, the same
  // place one nudge reaches.
  const auto moved = drag_placement(unknown, dragging(unknown, SongDragMode::Move, range, 0), 1000, 2);
  EXPECT_NEAR(moved.starts_at, 31.0 / 30, 1e-9);
  EXPECT_NEAR(nudge_placement(unknown, 1).starts_at, 31.0 / 30, 1e-9);
  unknown.starts_at = 1.01;
  // 1.01 s lies between frames, at 30.3. The nudge ends on whole frame 29 instead of carrying the
  // fraction along.
  EXPECT_NEAR(nudge_placement(unknown, -1).starts_at, 29.0 / 30, 1e-9);
  EXPECT_EQ(nudge_placement(unknown, -1).out, 0) << "an out at the song's end stays 0";
  // A scrub stays within the lane.
  const auto scrub = dragging(loop, SongDragMode::Scrub, {0, 8}, 0);
  // 800 px over 8 s is 100 px a second, so x 300 is 3 s. Positions outside the lane stop at its
  // ends.
  EXPECT_DOUBLE_EQ(scrub_time(scrub, 800, 300), 3);
  EXPECT_DOUBLE_EQ(scrub_time(scrub, 800, -40), 0);
  EXPECT_DOUBLE_EQ(scrub_time(scrub, 800, 900), 8);
}

TEST(SongTimelinePicture, TheLaneDrawsItsShapesInOrder) {
  const auto rects = [](const std::vector<LaneShape>& shapes) {
    std::size_t n = 0;
    for (const auto& s : shapes) n += s.kind == LaneShape::Kind::Rect;
    return n;
  };
  const auto bars = [](const std::vector<LaneShape>& shapes) {
    // The pointers lead into the vector passed in, so they are good only until that vector is
    // assigned again; the test calls bars anew after each picture it looks into.
    std::vector<const LaneShape*> found;
    for (const auto& s : shapes)
      if (s.kind == LaneShape::Kind::Bars) found.push_back(&s);
    return found;
  };
  // A 2 s loop over 200 px (a column every 2 px covers 0.02 s).
  LaneInputs loop;
  loop.bounds = {10, 20, 200, 64};
  loop.song = loop_song(2, 0.5, 1.5);
  // At 100 px a second this puts the playhead 300 px from the lane's left end, past its width of
  // 200.
  loop.song.song_position = 3;  // beyond the lane
  loop.range = view_range(loop.song, {});
  loop.levels = std::make_shared<const std::vector<double>>(200, 0.0);
  auto shapes = lane_picture(loop);
  // Ruler ticks every second (3), baseline, well, block, outline, two
  // handles, the playhead's line.
  EXPECT_EQ(rects(shapes), 3u + 7u);
  auto found = bars(shapes);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->fill->a, 0.22) << "outside the loop first, faint";
  EXPECT_EQ(found[1]->fill->a, 0.85);
  // 200 px make 100 columns. The loop from 0.5 to 1.5 s is the middle half, so 50 columns fall
  // inside it and 50 outside.
  EXPECT_EQ(found[0]->bars.size(), 50u);
  EXPECT_EQ(found[1]->bars.size(), 50u);
  EXPECT_EQ(found[1]->bars.front().h, 1) << "a level of 0 still draws a line";
  EXPECT_EQ(found[1]->bars.front().y, 20 + 22 + 25);
  const auto& playhead = shapes.back();
  ASSERT_EQ(playhead.kind, LaneShape::Kind::Triangle);
  EXPECT_DOUBLE_EQ(playhead.corners[2].x, 10 + 300) << "not clamped to the lane";

  // No levels: block, outline, handles and playhead without bars.
  loop.levels = std::make_shared<const std::vector<double>>();
  EXPECT_TRUE(bars(lane_picture(loop)).empty());

  // The movie: nothing of the song outside its block; a block under 2 px
  // is 2 px wide with its handles overlapping; the edge hovered is amber.
  LaneInputs movie;
  movie.bounds = {0, 0, 1000, 88};
  movie.song = movie_song(10, 4, 0, 0, 2);
  movie.range = view_range(movie.song, {});
  movie.levels = std::make_shared<const std::vector<double>>(400, 0.5);
  movie.v = 2;
  shapes = lane_picture(movie);
  found = bars(shapes);
  ASSERT_EQ(found.size(), 1u);
  // The song's 4 s take 400 px from x 200, which is 200 columns of 2 px. A level of 0.5 draws a
  // bar 12 px high, 6 px to either side of the middle line at 46 + 25.
  EXPECT_EQ(found[0]->bars.size(), 200u);
  EXPECT_EQ(found[0]->bars.front().x, 200);
  EXPECT_EQ(found[0]->bars.front().y, 46 + 25 - 6);
  EXPECT_EQ(found[0]->bars.front().h, 12);
  // The movie's extent is recognised by its border and its top at y 22, since it has no kind of
  // its own among the shapes.
  const auto extent = std::find_if(shapes.begin(), shapes.end(), [](const LaneShape& s) { return s.border && s.rect.y == 22; });
  ASSERT_NE(extent, shapes.end());
  EXPECT_EQ(extent->rect.w, 1000);
  EXPECT_EQ(shapes[shapes.size() - 4].fill, kActiveEdge);
  movie.song = movie_song(10, 0.01, 0, 0, 2);
  movie.v.reset();
  shapes = lane_picture(movie);
  // The picture ends with the in handle, the out handle, the playhead's line and its triangle, so
  // the handles are the fourth and third from the end. A shape added after them shifts these
  // indices.
  const auto& in_handle = shapes[shapes.size() - 4];
  const auto& out_handle = shapes[shapes.size() - 3];
  EXPECT_EQ(in_handle.rect.x, 200);
  // A 0.01 s song would be 1 px wide. Widened to 2 px it spans 200 to 202, and a 4 px handle
  // ending at 202 begins at 198, left of the in handle.
  EXPECT_EQ(out_handle.rect.x, 198) << "a 2 px block";
  EXPECT_EQ(in_handle.fill, graphics::with_alpha(kSongTeal, 0.6));
}

TEST(SongTimelinePicture, LabelsNameTheRulerTheMovieAndTheSong) {
  auto movie = movie_song(10, 4, 0, 0, -2);
  movie.path = std::filesystem::path("/music/Track.wav");
  // The range is -2 to 10, so 600 px give 50 px a second. Labels come in a fixed order, ruler
  // times first, then the movie's name, then the song's, and the checks pick them from the front
  // and the back accordingly.
  const auto labels = lane_labels(movie, view_range(movie, {}), 600);
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels.front().text, "\u22120:02") << "times before the movie's start";
  EXPECT_DOUBLE_EQ(labels.front().x, 3);
  const auto& name = labels[labels.size() - 2];
  EXPECT_EQ(name.text, "Movie");
  EXPECT_DOUBLE_EQ(name.x, 600 * 2.0 / 12 + 6);
  EXPECT_EQ(labels.back().text, "Track.wav");
  EXPECT_DOUBLE_EQ(labels.back().x, 8) << "the song starts left of the lane";
  EXPECT_EQ(labels.back().y, 50);
  movie.path.reset();
  EXPECT_EQ(lane_labels(movie, view_range(movie, {}), 600).back().text, "Song");
  const auto loop = loop_song(6, 1, 2);
  const auto loop_labels = lane_labels(loop, view_range(loop, {}), 600);
  EXPECT_EQ(loop_labels.back().text, "LOOP");
  // The in point at 1 s is x 100, and the label stands 8 px inside the block.
  EXPECT_DOUBLE_EQ(loop_labels.back().x, 108);
  EXPECT_EQ(loop_labels.back().y, 26);
}

// ---- The panel over the model host.

class SongHost : public model_host::testing::FeedbackHost {
 public:
  // Answers with the levels the test has set and counts the calls, which shows whether a render
  // read the song again or used what it had.
  ov_host::HostResult<std::vector<double>> audio_waveform(bool song_file) override {
    EXPECT_TRUE(song_file);
    ++waveform_reads;
    return levels;
  }
  std::vector<double> levels;
  int waveform_reads = 0;
};

// Runs a real drawer and model host inside a shown window. Tests write the model's state directly
// or send intents, then call render, after which widgets can be looked up by their ids.
class SongPanel : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    // The counting host has to be in place before make(), so that the model host's waveform reads
    // arrive at it.
    host = song_host;
    make();
    // The fixture keeps ownership of the model host; this pointer only lends it to the drawer,
    // hence the deleter that does nothing.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    drawer = ModulationDrawer::create(shared, std::nullopt);
    window = new QWidget;
    window->resize(1000, 360);
    new QVBoxLayout(window);
    window->layout()->setContentsMargins(0, 0, 0, 0);
    ov_ui::adopt_window(window);
    ov_ui_testing::show_active(window);
    model_host->dispatch_system(
        ov_model::intent::Perform{ov_model::perform_controller::intent::ShowPerformPanel{"modulation"}});
  }
  void TearDown() override {
    // Deleting the window also deletes the panel content placed in it. The drawer follows while
    // the model host it was given still exists, and settle lets pending events run before the base
    // fixture is torn down.
    delete window.data();
    drawer.reset();
    settle();
    ModelHostTest::TearDown();
  }
  static void settle() {
    // Delivering events can release widgets, and collecting those can queue further events, so one
    // round may not be enough.
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  }
  void render() {
    ov_ui::update([this] {
      QWidget* content = drawer->panel_content();
      // The content is moved into the window when its parent is something else; later renders
      // leave it where it is and just let changes through.
      if (content->parentWidget() != window) {
        content->setParent(window);
        window->layout()->addWidget(content);
        content->show();
      }
    });
    settle();
  }
  // A 10 s song with levels rising over it, analysed and chosen.
  void song(double in = 0, double out = 0, double starts_at = 0) {
    // The first ten of every fifty levels swing by 0.45 around 0.5, the others by less than a
    // third of that, which gives the drawn waveform visible beats. 1000 levels over 10 s are one
    // per 0.01 s.
    for (int i = 0; i < 1000; ++i) song_host->levels.push_back(0.5 + 0.45 * std::sin(i / 7.0) * (i % 50 < 10 ? 1 : 0.3));
    auto& m = model();
    m.state.song = folder / "Track.wav";
    m.state.session.audio_source = "file";
    m.perform.song_duration = 10;
    m.perform.song_ready = true;
    m.state.session.song_in = in;
    m.state.session.song_out = out;
    m.state.session.song_offset = starts_at;
    m.state.session.song_in_render = false;
  }
  void movie(double duration) {
    auto& m = model();
    m.media.kind = ov_host::MediaKind::Movie;
    m.media_path = (folder / "Clip.mov").string();
    // The model and the host get the same transport, so the two agree on the movie's length and
    // its 25 frames per second.
    m.transport = ov_host::TransportState{0, duration, 25, false, false};
    host->transport = m.transport;
  }
  template <class W = QWidget>
  W* element(const std::string& id) const {
    // Hidden widgets and those of another type are passed over, so nullptr means that nothing with
    // this id is on show.
    for (QWidget* found : window->findChildren<QWidget*>(QString::fromStdString(id)))
      if (auto* typed = dynamic_cast<W*>(found); typed && typed->isVisibleTo(window)) return typed;
    return nullptr;
  }
  // The texts printed inside `id`, in order.
  std::vector<std::string> texts(const std::string& id) const {
    std::vector<std::string> found;
    if (QWidget* root = element(id))
      for (QWidget* child : root->findChildren<QWidget*>())
        if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child);
            text && text->isVisibleTo(window) && !text->props().text.isEmpty())
          found.push_back(text->props().text.toStdString());
    return found;
  }
  // Looked up at each use, because a render may change what is shown; null while the timeline is
  // absent.
  QWidget* lane() const { return element("song/lane"); }
  // x in the lane of time t.
  int lane_x(double t, double start, double end) const { return int(std::lround(lane()->width() * (t - start) / (end - start))); }

  std::shared_ptr<SongHost> song_host = std::make_shared<SongHost>();
  std::shared_ptr<model_host::ModelHost> shared;
  std::shared_ptr<ModulationDrawer> drawer;
  QPointer<QWidget> window;
};

TEST_F(SongPanel, TheTimelineLeadsTheRowsOnlyForASongAndReadsTheSong) {
  render();
  EXPECT_EQ(element("modulation/song-timeline"), nullptr) << "the movie's sound";
  // In and out are both 2. An out point that does not lie after the in point reads as the song's
  // end, so the texts below expect 0:02:00 to 0:10:00.
  song(2, 2);
  render();
  QWidget* timeline = element("modulation/song-timeline");
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(element("modulation/rows")->layout()->itemAt(0)->widget(), timeline);
  const auto loop = texts("modulation/song-timeline");
  for (const char* expected : {"SONG SYNC", "Track.wav", "LOOP", "0:02:00 \u2013 0:10:00", "IN RENDER", "SONG"})
    EXPECT_NE(std::find(loop.begin(), loop.end(), expected), loop.end()) << expected;
  EXPECT_EQ(element("song/earlier"), nullptr);
  EXPECT_EQ(lane()->height(), 64);

  movie(8);
  render();
  const auto shown = texts("modulation/song-timeline");
  for (const char* expected : {"STARTS AT", "0:00:00", "IN", "0:02:00", "OUT", "0:10:00", "VIDEO", "Clip.mov"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected;
  EXPECT_NE(element("song/earlier"), nullptr);
  EXPECT_EQ(lane()->height(), 88);
  // The song's levels were read once for this song.
  EXPECT_EQ(song_host->waveform_reads, 1);
  // The path stays the same, but a change of readiness alone is enough to have the levels read
  // again at the next render.
  model().perform.song_ready = false;
  render();
  EXPECT_EQ(song_host->waveform_reads, 2);

  model_host->dispatch_system(ov_model::intent::Audio{
      ov_model::intent::audio::SetAudioSource{ov_host::AudioSource::Off, std::nullopt}});
  render();
  EXPECT_EQ(element("modulation/song-timeline"), nullptr);
}

TEST_F(SongPanel, AClickInTheLoopSeeksTheSongAndADragTrimsIt) {
  song(2, 6);
  render();
  const int y = 40;
  // Between the edges: the song seeks, and follows the pointer.
  ov_ui_testing::mouse_press(lane(), {lane_x(4, 0, 10), y});
  // The lane is at most 1000 px wide for 10 s, so a pixel is 0.01 s or a little more; the
  // tolerance covers rounding to whole pixels.
  EXPECT_NEAR(model().perform.playhead, 4, 0.02);
  ov_ui_testing::mouse_move(lane(), {lane_x(5, 0, 10), y}, Qt::LeftButton);
  EXPECT_NEAR(model().perform.playhead, 5, 0.02);
  ov_ui_testing::mouse_release(lane(), {lane_x(5, 0, 10), y});
  EXPECT_FALSE(drawer->song_timeline().drag_mode);
  EXPECT_FALSE(model().perform.scrub) << "the loop seeks without a picture scrub";

  // The out edge, dragged to the song's end: out is stored as 0.
  ov_ui_testing::mouse_move(lane(), {lane_x(6, 0, 10) + 2, y});
  // Two pixels beyond the edge are still within its reach. The hover is known as soon as the
  // pointer moves, while the cursor changes with the next render.
  EXPECT_EQ(drawer->song_timeline().hover, SongZone::OutEdge);
  render();
  EXPECT_EQ(lane()->cursor().shape(), Qt::SizeHorCursor);
  ov_ui_testing::mouse_press(lane(), {lane_x(6, 0, 10) + 2, y});
  ov_ui_testing::mouse_move(lane(), {lane()->width() + 30, y}, Qt::LeftButton);
  EXPECT_EQ(model().state.session.song_out, 0);
  // A move without the button (released outside) ends the drag.
  ov_ui_testing::mouse_move(lane(), {lane_x(3, 0, 10), y});
  EXPECT_FALSE(drawer->song_timeline().drag_mode);
  // The pointer went on to 3 s after the drag had ended, and neither that move nor the trim of the
  // out edge may touch the in point.
  EXPECT_EQ(model().state.session.song_in, 2);
}

TEST_F(SongPanel, AMovieScrubHoldsItsTokenUntilRelease) {
  song(0, 0, 1);
  movie(8);
  render();
  // Clears earlier seeks, so that the ones checked below come from this press and its moves.
  host->seeks.clear();
  const double end = 11;  // the song ends past the movie: 1.5 × 8 = 12 at most
  // On the ruler: the picture scrubs there at once.
  ov_ui_testing::mouse_press(lane(), {lane_x(4, 0, end), 10});
  ASSERT_TRUE(drawer->song_timeline().scrub_token);
  EXPECT_TRUE(model().perform.scrub);
  ASSERT_FALSE(host->seeks.empty());
  EXPECT_NEAR(host->seeks.back(), 4, 0.02);
  ov_ui_testing::mouse_move(lane(), {lane_x(6, 0, end), 10}, Qt::LeftButton);
  EXPECT_NEAR(host->seeks.back(), 6, 0.02);
  // Kept beyond the release on purpose: once the scrub is over, this token is stale and is tried
  // against a newer scrub below.
  const auto token = *drawer->song_timeline().scrub_token;
  ov_ui_testing::mouse_release(lane(), {lane_x(6, 0, end), 10});
  EXPECT_FALSE(drawer->song_timeline().scrub_token);
  EXPECT_FALSE(model().perform.scrub);
  EXPECT_FALSE(model_host->song_scrub());

  // A stale token ends nobody's scrub.
  ASSERT_TRUE(model_host->begin_song_scrub(window));
  drawer->release_song_drag(token);
  EXPECT_TRUE(model().perform.scrub);
  // With a scrub already recorded, a press on the ruler does nothing at all.
  host->seeks.clear();
  ov_ui_testing::mouse_press(lane(), {lane_x(2, 0, end), 10});
  EXPECT_FALSE(drawer->song_timeline().drag_mode);
  EXPECT_TRUE(host->seeks.empty());
}

TEST_F(SongPanel, MovingTheSongSnapsItAndTheRangeStaysDuringTheDrag) {
  song(0, 4, 1);
  movie(8);
  render();
  const int y = 60;
  // The song covers 1 to 5 s of the movie, so 3 s at y 60 is inside its block and the press starts
  // a move.
  const int from = lane_x(3, 0, 8);
  ov_ui_testing::mouse_press(lane(), {from, y});
  ASSERT_EQ(drawer->song_timeline().drag_mode, SongDragMode::Move);
  render();
  EXPECT_EQ(lane()->cursor().shape(), Qt::ClosedHandCursor);
  EXPECT_FALSE(model().perform.scrub) << "a move does not scrub the picture";
  ov_ui_testing::mouse_move(lane(), {from + lane()->width(), y}, Qt::LeftButton);
  const double moved = model().state.session.song_offset;
  // A drag by the lane's full width is 8 s, on top of the song's start at 1 s.
  EXPECT_NEAR(moved, 9, 0.05);
  EXPECT_DOUBLE_EQ(std::round(moved * 25), moved * 25) << "whole frames";
  render();
  EXPECT_EQ(view_range(SongValues::read(model()), drawer->song_timeline()).end, 8) << "frozen";
  ov_ui_testing::mouse_release(lane(), {from + lane()->width(), y});
  // With the drag over, the lane follows the song again. It now covers 9 to 13 s, so the range
  // reaches to 12, 1.5 times the movie's 8 s.
  EXPECT_GT(view_range(SongValues::read(model()), drawer->song_timeline()).end, 8);

  // The nudge keys: a frame at a time.
  render();
  ov_ui_testing::mouse_click(element("song/later"), {5, 5});
  EXPECT_NEAR(model().state.session.song_offset, moved + 0.04, 1e-9);
}

TEST_F(SongPanel, AModalIgnoresPressesAndEndsTheScrubInProgress) {
  song(0, 0, 0);
  movie(8);
  render();
  ov_ui_testing::mouse_press(lane(), {lane_x(4, 0, 10), 10});
  ASSERT_TRUE(model().perform.scrub);
  // Claiming the modal must end the drag by itself; the button is still held and no render has run
  // when the next lines check it.
  ASSERT_TRUE(model_host->claim_modal(window, model_host::modal::Dialog{}));
  EXPECT_FALSE(drawer->song_timeline().drag_mode);
  EXPECT_FALSE(model().perform.scrub) << "the scrub was given back";
  ov_ui_testing::mouse_release(lane(), {lane_x(4, 0, 10), 10});
  ov_ui_testing::mouse_press(lane(), {lane_x(5, 0, 10), 60});
  EXPECT_FALSE(drawer->song_timeline().drag_mode);
  ov_ui_testing::mouse_release(lane(), {lane_x(5, 0, 10), 60});
  // The In render switch sends nothing under the modal.
  render();
  // Makes sure the modal is still up, so that an unchanged switch below is its doing. The same
  // click after release_modal does turn the switch on, which shows that the position hits it.
  ASSERT_TRUE(model_host->modal_up());
  ov_ui_testing::mouse_click(element("song/in-render"), {5, 5});
  EXPECT_FALSE(model().state.session.song_in_render);
  model_host->release_modal(window);
  render();
  ov_ui_testing::mouse_click(element("song/in-render"), {5, 5});
  EXPECT_TRUE(model().state.session.song_in_render);
}

TEST_F(SongPanel, EveryOtherWayOutOfADragGivesTheScrubBack) {
  namespace audio = ov_model::intent::audio;
  const struct {
    const char* name;
    std::function<void()> end;
  } cases[] = {
      {"the panel window let go", [this] { drawer->release_song_drag(); }},
      {"the sound left the song",
       [this] {
         model_host->dispatch_system(
             ov_model::intent::Audio{audio::SetAudioSource{ov_host::AudioSource::Off, std::nullopt}});
       }},
      {"the drawer went", [this] { drawer.reset(); }},
  };
  for (const auto& c : cases) {
    // Also sets the audio source back to the file, which the second case turns off; without that
    // the next round would find no lane to press.
    song();
    movie(8);
    render();
    ov_ui_testing::mouse_press(lane(), {lane_x(4, 0, 10), 10});
    ASSERT_TRUE(model().perform.scrub) << c.name;
    c.end();
    EXPECT_FALSE(model().perform.scrub) << c.name;
    EXPECT_FALSE(model_host->song_scrub()) << c.name;
    if (drawer) {
      EXPECT_FALSE(drawer->song_timeline().drag_mode) << c.name;
      ov_ui_testing::mouse_release(lane(), {lane_x(4, 0, 10), 10});
    }
  }
}

// WCAG's contrast of two colours, 1 to 21.
double contrast(QColor a, QColor b) {
  const auto luminance = [](QColor c) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The order of the two colours does not matter. Black on white gives 1.05 / 0.05 = 21, and equal
  // colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of `box` have: what a text there stands on.
QColor ground(const QImage& image, QRect box) {
  std::map<QRgb, int> counts;
  // Clipped first because QImage::pixel takes only coordinates inside the image. A box wholly
  // outside leaves no counts, and the result is an invalid colour.
  box &= image.rect();
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) ++counts[image.pixel(x, y)];
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// A ruler time the lane's end would cut is left out, whatever the lane's
// width; every label shown stands whole inside the lane.
TEST_F(SongPanel, EveryLabelOfTheLaneStandsWholeInsideIt) {
  song(1.5, 7.2, 1);
  // The loop has to come first: movie() changes the model for good, and nothing here takes the
  // movie away again.
  for (const bool with_movie : {false, true}) {
    if (with_movie) movie(8);
    for (const int width : {1000, 733, 1310, 861}) {
      SCOPED_TRACE(std::string(with_movie ? "movie " : "loop ") + std::to_string(width));
      window->resize(width, 360);
      render();
      ASSERT_NE(lane(), nullptr);
      int shown = 0;
      for (auto* text : lane()->findChildren<ov_ui::deck::DeckText*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!text->isVisibleTo(window)) continue;
        EXPECT_GE(text->x(), 0) << text->props().text.toStdString();
        // QRect::right() is the last column inside the rectangle, so a label that ends flush with
        // the lane has width - 1.
        EXPECT_LE(text->geometry().right(), lane()->width() - 1) << text->props().text.toStdString();
        ++shown;
      }
      // Keeps the checks above from passing on a lane without labels.
      EXPECT_GT(shown, 4);
    }
  }
}

TEST_F(SongPanel, BothLayoutsReadOnTheirDarkWellInBothFinishes) {
  song(1.5, 7.2, 1);
  // Has the window paint its palette's background, so that the faceplate colour set below really
  // is behind the texts in the grab.
  window->setAutoFillBackground(true);
  for (const bool with_movie : {false, true}) {
    if (with_movie) {
      movie(8);
      model().transport->time = 3.3;
    } else {
      model().perform.playhead = 4.2;
    }
    for (const Finish finish : {Finish::Silver, Finish::Black}) {
      const std::string name = std::string("song-timeline-") + (with_movie ? "movie-" : "loop-") +
                               (finish == Finish::Black ? "black" : "silver");
      SCOPED_TRACE(name);
      ov_ui::deck::Theme::set_finish(finish);
      // The faceplate the timeline lies on, as the panel's is.
      QPalette palette = window->palette();
      palette.setColor(QPalette::Window, finish == Finish::Black ? QColor(0x1d, 0x1e, 0x22) : QColor(0xc2, 0xc1, 0xbd));
      window->setPalette(palette);
      render();
      QWidget* timeline = element("modulation/song-timeline");
      ASSERT_NE(timeline, nullptr);
      const QImage shot = window->grab().toImage();
      int read = 0;
      for (QWidget* child : timeline->findChildren<QWidget*>()) {
        auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child);
        if (!text || !text->isVisibleTo(window) || text->props().text.trimmed().isEmpty()) continue;
        // What the lane's edge leaves of a ruler time is what is read.
        const QRect shown = text->visibleRegion().boundingRect();
        if (shown.width() < 4) continue;
        // The grab is measured in device pixels, the widgets in logical ones. At a ratio of 2, a
        // text at x 30 begins at image column 60.
        const QRect box(text->mapTo(window, shown.topLeft()) * shot.devicePixelRatio(),
                        shown.size() * shot.devicePixelRatio());
        // 4.5 is WCAG's minimum contrast for text of normal size at level AA.
        EXPECT_GE(contrast(text->props().color, ground(shot, box)), 4.5) << text->props().text.toStdString();
        ++read;
      }
      EXPECT_GT(read, 8);
      ov_ui_testing::save_png(timeline, name);
    }
  }
  // The finish belongs to the theme, not to this window, so it would otherwise carry over into
  // tests that run later.
  ov_ui::deck::Theme::set_finish(Finish::Silver);
}

}  // namespace
}  // namespace ov_views::shell::modulation::song_timeline
