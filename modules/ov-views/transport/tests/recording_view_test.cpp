// The recording overlays over a real model host and model, offscreen, with
// the fake scheduler's clock: what they show, the sounds they play, how
// often they redraw and what their keys ask of the deck.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <functional>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/monitor/recording_overlays.h"

namespace ov_views::shell::monitor::recording {
namespace {

using model_host::testing::ModelHostTest;
using namespace std::chrono_literals;

// Encodes a small one-colour image as a real PNG. Each call yields equal bytes in a new buffer,
// which the tests use as the same picture sent again.
std::vector<std::uint8_t> png_bytes() {
  QImage image(16, 9, QImage::Format_RGB32);
  image.fill(QColor(200, 120, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

class RecordingViewTest : public ModelHostTest {
 public:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    // The callbacks use this fixture: events from the keys are collected in `asked`, and the state
    // comes from `state` instead of the model.
    overlays = std::make_unique<RecordingOverlays>(
        *model_host, [this](const DeckEvent& e) { asked.push_back(e); }, nullptr,
        [this](const model_host::ModelHost&) {
          OverlayState shown = state;
          // The pointer refers to the fixture's own bytes, so it holds only until `preview` is
          // next assigned or cleared.
          if (preview) shown.preview_bytes = &*preview;
          return shown;
        });
    overlays->resize(480, 270);
    ov_ui_testing::show_active(overlays.get());
    // Counted after the overlays are up, so sounds made during setup are left out.
    sounds_before = host->sounds.size();
  }
  void TearDown() override {
    // The overlays hold a reference to the model host and must go before the base class takes it
    // down.
    overlays.reset();
    ModelHostTest::TearDown();
  }
  // A model event that touches nothing shown: the overlays read `state`.
  void changed() {
    // Switches between 2 and 4 so that each call asks for a zoom other than the last one;
    // repeating a value might change nothing and raise no event.
    zoom = zoom == 2 ? 4 : 2;
    model_host->dispatch_system(ov_model::intent::SetZoom{0.5, 0.5, zoom});
    QApplication::processEvents();
  }
  // Returns the sounds since the last call and moves the mark, so each check covers only what
  // happened after the previous one.
  std::size_t new_sounds() {
    const std::size_t n = host->sounds.size() - sounds_before;
    sounds_before = host->sounds.size();
    return n;
  }
  QWidget* find(const char* id) const { return overlays->findChild<QWidget*>(id); }
  // Unlike shown(), this needs the widget to exist and to be a DeckText.
  QString text(const char* id) const { return static_cast<ov_ui::deck::DeckText*>(find(id))->props().text; }
  bool shown(const char* id) const { return find(id) && find(id)->isVisible(); }
  void click(const char* id) {
    QWidget* key = find(id);
    // A failed check leaves only this helper; the calling test goes on.
    ASSERT_TRUE(key && key->isVisible()) << id;
    ov_ui_testing::mouse_click(key, key->rect().center());
    QApplication::processEvents();
  }
  void start_render(double progress) {
    state.phase = RenderPhase::Running;
    state.progress = progress;
    state.duration = 90;
    changed();
  }
  // No file stands for a cancelled render, a name for a saved one.
  void finish_render(std::optional<std::string> file) {
    state.phase = RenderPhase::Finished;
    state.outcome = Outcome{file ? std::optional<std::filesystem::path>(*file) : std::nullopt};
    changed();
  }

  OverlayState state;  // what the model would hold
  std::optional<std::vector<std::uint8_t>> preview;
  std::unique_ptr<RecordingOverlays> overlays;
  std::vector<DeckEvent> asked;
  std::size_t sounds_before = 0;
  double zoom = 1;
};

TEST_F(RecordingViewTest, ALiveRecordingShowsRecUntilARenderTakesOver) {
  EXPECT_FALSE(overlays->refreshing());
  state.recording = true;
  state.recorded_seconds = 3725;
  changed();
  EXPECT_EQ(new_sounds(), 1u);
  EXPECT_TRUE(shown("monitor/live-elapsed"));
  EXPECT_EQ(text("monitor/live-elapsed"), "1:02:05");
  EXPECT_TRUE(overlays->refreshing());
  // The same recording reported again must not repeat its start sound.
  changed();
  EXPECT_EQ(new_sounds(), 0u);
  // A render during the recording: the REC display goes (stop) and the deck
  // comes (start).
  start_render(0.1);
  EXPECT_EQ(new_sounds(), 2u);
  EXPECT_FALSE(shown("monitor/live-elapsed"));
  EXPECT_TRUE(overlays->deck_shown());
}

TEST_F(RecordingViewTest, RenderDeckShowsProgressAndTimeLeft) {
  // One percent is below the point where an estimate is given, so the time left is hidden.
  start_render(0.01);
  EXPECT_EQ(new_sounds(), 1u);
  EXPECT_EQ(text("monitor/render-percent"), "1%");
  EXPECT_FALSE(shown("monitor/render-left"));
  // Moves the fake clock, with no real waiting. Half done after 60 s leaves another 60, which is
  // the 0:01:00 below.
  run_for(60s);
  state.progress = 0.5;
  state.speed = 23.976;
  changed();
  EXPECT_EQ(text("monitor/render-left"), "0:01:00 LEFT");
  EXPECT_EQ(text("monitor/render-rate"), "24.0 FPS");
  EXPECT_EQ(text("monitor/render-total"), "of 0:01:30");
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    changed();
    ov_ui_testing::save_png(overlays.get(), ov_ui::deck::is_dark(finish) ? "render-deck-dark" : "render-deck-light");
  }
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

TEST_F(RecordingViewTest, ASavedRenderSwitchesOffThenShowsItsCardAndStopsRedrawing) {
  start_render(0.9);
  finish_render("/tmp/Orvelune/take.mov");
  EXPECT_EQ(new_sounds(), 2u);  // started, then saved
  EXPECT_TRUE(overlays->refreshing());
  EXPECT_FALSE(shown("monitor/render-saved"));
  // Thirty redraws a second while it switches off.
  run_for(200ms);
  EXPECT_TRUE(overlays->refreshing());
  EXPECT_FALSE(shown("monitor/render-saved"));
  run_for(200ms);
  EXPECT_TRUE(shown("monitor/render-saved"));
  EXPECT_EQ(text("monitor/render-file"), "take.mov");
  EXPECT_FALSE(shown("monitor/render-detail"));
  EXPECT_FALSE(overlays->refreshing());
  // The same file reported again, written another way, plays nothing.
  state.outcome->file = "/tmp//Orvelune/take.mov";
  changed();
  EXPECT_EQ(new_sounds(), 0u);
  ov_ui_testing::save_png(overlays.get(), "render-saved");
  // Drawn smaller to stay within memory, the card says so under the name.
  state.outcome->drawn_smaller = true;
  changed();
  run_for(400ms);
  EXPECT_TRUE(shown("monitor/render-detail"));
  EXPECT_EQ(text("monitor/render-detail"), "Rendered at lower detail to save memory");
  ov_ui_testing::save_png(overlays.get(), "render-saved-lower-detail");
}

TEST_F(RecordingViewTest, EachKeyAsksTheDeckOnce) {
  start_render(0.3);
  click("monitor/render-cancel");
  // The list is never cleared, so the counts include the earlier clicks: one after cancel, three
  // after show and done.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DeckEvent::Kind::Cancel);
  finish_render("/tmp/take.mov");
  // The keys of the saved card appear only once the switch-off is over, and click() needs them
  // visible.
  run_for(400ms);
  click("monitor/render-show");
  click("monitor/render-done");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].kind, DeckEvent::Kind::Reveal);
  EXPECT_EQ(asked[1].path, "/tmp/take.mov");
  EXPECT_EQ(asked[2].kind, DeckEvent::Kind::Done);
}

TEST_F(RecordingViewTest, ACancelledRenderKeepsItsScreenWithoutThePanel) {
  start_render(0.4);
  finish_render(std::nullopt);
  // One sound for the start and one for the cancelling.
  EXPECT_EQ(new_sounds(), 2u);
  EXPECT_TRUE(overlays->deck_shown());
  EXPECT_FALSE(shown("monitor/render-saved"));
  // The cancel key belongs to a running render, so it goes although the deck stays.
  EXPECT_FALSE(shown("monitor/render-cancel"));
  run_for(1s);
  EXPECT_FALSE(overlays->refreshing());
  // The model drops the outcome: the deck goes.
  state.phase = RenderPhase::None;
  state.outcome.reset();
  changed();
  EXPECT_FALSE(overlays->deck_shown());
}

TEST_F(RecordingViewTest, OnlyAChangeOfWhatTheyShowRedrawsThem) {
  struct Step {
    const char* what;
    std::function<void()> change;
    bool redraws;
  } steps[] = {
      {"an unrelated event", [] {}, false},
      {"progress", [this] { state.progress = 0.4; }, true},
      {"the same progress again", [] {}, false},
      {"a preview", [this] { preview = png_bytes(); }, true},
      {"the same preview", [this] { preview = png_bytes(); }, false},
      {"the preview gone", [this] { preview.reset(); }, true},
      {"the finish", [] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Black); }, true},
      {"a stalled window", [this] { state.window_stalled = true; }, true},
  };
  // Gives the deck a first state to compare with; each later step builds on the one before.
  start_render(0.3);
  for (const auto& s : steps) {
    const std::size_t before = overlays->draws();
    s.change();
    changed();
    // Exactly one redraw is expected for a change, so drawing twice fails as well.
    EXPECT_EQ(overlays->draws() - before, s.redraws ? 1u : 0u) << s.what;
  }
  // The finish is shared by the whole process, so later tests would otherwise start in black.
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

TEST_F(RecordingViewTest, PreviewDecodesOncePerPicture) {
  struct Step {
    const char* what;
    std::optional<std::vector<std::uint8_t>> bytes;
    bool image;
    // A running total over all steps. The same bytes and a removed preview leave it at 1, while
    // bytes that are no picture are tried once and make it 2.
    std::size_t decodes;
  } steps[] = {
      {"a picture", png_bytes(), true, 1},
      {"the same bytes", png_bytes(), true, 1},
      {"gone", std::nullopt, false, 1},
      {"not a picture", std::vector<std::uint8_t>{1, 2, 3}, false, 2},
  };
  start_render(0.2);
  for (const auto& s : steps) {
    preview = s.bytes;
    changed();
    EXPECT_EQ(overlays->preview().has_value(), s.image) << s.what;
    EXPECT_EQ(overlays->decodes(), s.decodes) << s.what;
  }
}

}  // namespace
}  // namespace ov_views::shell::monitor::recording
