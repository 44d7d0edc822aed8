// The picture-only chrome with the fake scheduler's clock: when its bar and
// caption show and fade, what its keys send, and what it holds of the
// desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/monitor/viewer.h"

namespace ov_views::shell::monitor::viewer {
namespace {

using model_host::testing::ModelHostTest;
using namespace std::chrono_literals;

// The two curves mirror each other: in at x is 1 minus out at 1 - x, as 0.0935 is 1 - 0.9065. Both
// meet 0 and 1 at the ends, so a fade starts and stops without a jump.
TEST(Easing, CurvesAtTheQuarters) {
  struct Case {
    double x, out, in;
  } cases[] = {{0.25, 0.3781, 0.0935}, {0.5, 0.6846, 0.3154}, {0.75, 0.9065, 0.6219}, {0, 0, 0}, {1, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_NEAR(ease_out(c.x), c.out, 1e-4) << c.x;
    EXPECT_NEAR(ease_in(c.x), c.in, 1e-4) << c.x;
  }
}

TEST(ChannelCaption, PlaceSizeAndLabel) {
  // A width of 1920 at 16 to 9 is 1080 high, which leaves 60 above and below in 1200. The second
  // picture, 100 by 200 in a square of 1000, grows five times to 500 by 1000 and is centred with
  // 250 at either side.
  EXPECT_EQ(picture_rect(QSizeF(1920, 1200), 0, 1080), QRectF(0, 60, 1920, 1080));  // no size: 16 × 9
  EXPECT_EQ(picture_rect(QSizeF(1000, 1000), 100, 200), QRectF(250, 0, 500, 1000));
  struct Case {
    double height;
    int pixel;
  } sizes[] = {{400, 2}, {1080, 4}, {270, 2}, {675, 3}, {100, 2}};
  // The rows agree with the height over 270, rounded and at least 2: 675 gives 2.5 and so 3, while
  // 270 gives 1 and is raised to 2.
  for (const auto& c : sizes) EXPECT_EQ(channel_pixel_size(c.height), c.pixel) << c.height;
  EXPECT_EQ(channel_label(3, upper("Warm Vhs")), "CH 03 WARM VHS");
  EXPECT_EQ(channel_label(7, "X").substr(0, 5), "CH 07");
  EXPECT_EQ(channel_label(123, "X").substr(0, 6), "CH 123");
}

// The window's frame, title, opacity and background follow the stored
// preferences; a widget inside another window is refused and left alone.
TEST_F(ModelHostTest, ConfiguringTheViewerWindow) {
  using ov_prefs::Key;
  using ov_prefs::PrefValue;
  ov_ui_testing::kit();
  make();
  struct Case {
    std::optional<PrefValue> background, capture;
    QColor colour;
    double opacity;
  };
  // The stored integer holds red, green and blue in its low three bytes: 0xFF8000 is 255, 128, 0.
  // The top byte of 0x7F102030 is dropped and does not make the window translucent. The opacity
  // follows the capture preference, 0.99 when it is true.
  const Case cases[] = {
      {std::nullopt, std::nullopt, QColor(0, 0, 0), 1.0},
      {PrefValue::of_integer(0xFF8000), PrefValue::of_bool(true), QColor(255, 128, 0), 0.99},
      {PrefValue::of_integer(0x7F102030), PrefValue::of_bool(false), QColor(0x10, 0x20, 0x30), 1.0},
      // Of other types: black and opaque.
      {PrefValue::of_double(1.0), PrefValue::of_integer(1), QColor(0, 0, 0), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour.name().toStdString());
    // Both keys are erased first, or a case with an empty optional would see the values of the one
    // before.
    prefs->values.erase(Key::viewerBackgroundRGB);
    prefs->values.erase(Key::viewerCaptureCompatibility);
    if (c.background) prefs->values.insert_or_assign(Key::viewerBackgroundRGB, *c.background);
    if (c.capture) prefs->values.insert_or_assign(Key::viewerCaptureCompatibility, *c.capture);
    QWidget window;
    window.setWindowTitle("Orvelune");
    ASSERT_TRUE(bool(configure_viewer(window, *model_host)));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    EXPECT_EQ(window.windowTitle(), "Orvelune Picture Only");
    EXPECT_EQ(window.palette().color(QPalette::Window), c.colour);
    // The tolerance is half the gap between 0.99 and 1: room for the rounding of a stored opacity,
    // yet too little to take one for the other.
    EXPECT_NEAR(window.windowOpacity(), c.opacity, 0.005);
  }

  QWidget outer;
  auto* inner = new QWidget(&outer);
  const auto refused = configure_viewer(*inner, *model_host);
  ASSERT_FALSE(bool(refused));
  EXPECT_EQ(refused.error(), "viewer has no native window");
  EXPECT_TRUE(inner->windowTitle().isEmpty());
}

// A picture under the chrome that counts the presses reaching it.
class Picture : public QWidget {
 public:
  int presses = 0;

 protected:
  // The base is not called, because it would ignore the event and let it pass on to a parent.
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Puts the chrome over a Picture and records what leaves it: display requests in inhibits and
// releases, key actions in steps and closed, and presses that pass through in the picture's own
// count. The action handlers sit on the picture, which is the chrome's parent.
class ViewerTest : public ModelHostTest {
 public:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    picture = std::make_unique<Picture>();
    picture->resize(960, 540);
    ViewerLifetime::Inhibitor inhibitor;
    // Grants the request with the current cookie; an empty optional would mean that it was
    // refused.
    inhibitor.inhibit = [this]() -> std::optional<std::uint32_t> {
      inhibits.push_back(cookie);
      return cookie;
    };
    inhibitor.release = [this](std::uint32_t released) { releases.push_back(released); };
    chrome = new ViewerChrome(*model_host, inhibitor, picture.get());
    chrome->setGeometry(picture->rect());
    ov_ui_testing::show_active(picture.get());
    closes = ov_ui::on_action<menus::CloseViewer>(picture.get(),
                                                  [this](const menus::CloseViewer&, ov_ui::DispatchContext&) { ++closed; });
    // The deck of the window steps the looks, as "[" and "]" do.
    previous_looks = ov_ui::on_action<menus::PreviousLook>(
        picture.get(), [this](const menus::PreviousLook&, ov_ui::DispatchContext&) { steps.push_back(-1); });
    next_looks = ov_ui::on_action<menus::NextLook>(
        picture.get(), [this](const menus::NextLook&, ov_ui::DispatchContext&) { steps.push_back(1); });
  }
  void TearDown() override {
    // Deleting the picture deletes the chrome, which gives its cookie back through the release
    // closure; the vector that closure writes to still exists here.
    picture.reset();
    ModelHostTest::TearDown();
  }
  void step_look(std::int32_t step) {
    model_host->dispatch_system(ov_model::intent::General{ov_model::intent::general::StepLook{step}});
    QApplication::processEvents();
  }
  QWidget* find(const char* id) const { return picture->findChild<QWidget*>(id); }

  std::unique_ptr<Picture> picture;
  ViewerChrome* chrome = nullptr;
  std::uint32_t cookie = 41;
  std::vector<std::uint32_t> inhibits, releases;
  ov_ui::Subscription closes;
  int closed = 0;
  ov_ui::Subscription previous_looks;
  ov_ui::Subscription next_looks;
  std::vector<int> steps;
};

// Two stages follow the last wake. After 2200 ms the bar no longer counts as shown and the cursor
// goes blank, but it stays present through a fade of 400 ms and is hidden at 2600 ms. The five
// wakes span 5 s, so the bar is up at the end because they kept restarting the wait.
TEST_F(ViewerTest, BarStaysWhileTheMouseMovesAndGoesWhenItRests) {
  for (int i = 0; i < 5; ++i) {
    run_for(1s);
    chrome->wake();
  }
  EXPECT_TRUE(chrome->controls_shown());
  run_for(2199ms);
  EXPECT_TRUE(chrome->controls_shown());
  run_for(1ms);
  EXPECT_FALSE(chrome->controls_shown());
  EXPECT_TRUE(chrome->controls_present());
  EXPECT_EQ(chrome->cursor().shape(), Qt::BlankCursor);
  run_for(399ms);
  EXPECT_TRUE(chrome->controls_present());
  run_for(1ms);
  EXPECT_FALSE(chrome->controls_present());
  EXPECT_FALSE(find("viewer/controls")->isVisible());
}

TEST_F(ViewerTest, MovesOverAnAwakeBarOnlyPutOffItsRest) {
  QApplication::processEvents();
  std::size_t renders = chrome->renders();
  for (int i = 0; i < 3; ++i) {
    run_for(500ms);
    chrome->wake();
    QApplication::processEvents();
  }
  EXPECT_EQ(chrome->renders(), renders);
  run_for(2200ms);
  EXPECT_FALSE(chrome->controls_shown());
  // Counted anew, so that renders made while going to rest are left out; waking from rest costs
  // exactly one.
  renders = chrome->renders();
  chrome->wake();
  QApplication::processEvents();
  EXPECT_TRUE(chrome->controls_shown());
  EXPECT_EQ(chrome->renders(), renders + 1);
}

TEST_F(ViewerTest, WakingMidFadeStartsFromTheCurrentOpacity) {
  // This is 200 ms into the fade of 400 ms, so the bar is partly clear. The wake must not jump to
  // either end: it starts from the opacity reached, rises, and is back at 1 within 196 ms.
  run_for(2200ms + 200ms);
  const double faded = chrome->control_opacity();
  EXPECT_GT(faded, 0.05);
  EXPECT_LT(faded, 0.95);
  chrome->wake();
  EXPECT_NEAR(chrome->control_opacity(), faded, 1e-9);
  run_for(96ms);
  EXPECT_GT(chrome->control_opacity(), faded);
  run_for(100ms);
  EXPECT_DOUBLE_EQ(chrome->control_opacity(), 1);
  EXPECT_EQ(chrome->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ViewerTest, CaptionHoldsAfterEachLookChangeThenFades) {
  ASSERT_GE(model().looks.size(), 3u);
  run_for(1s);
  step_look(1);
  run_for(1s);
  step_look(1);
  // The hold is 2600 ms from the last change. The first change's hold would have ended 1600 ms
  // into this stretch, so a timer left over from it would fail the check below. The parameter
  // change must not start the hold anew, and a fade of 250 ms follows.
  run_for(2599ms);
  EXPECT_TRUE(chrome->channel_shown());
  // A parameter change is no look change.
  model_host->dispatch_system(ov_model::intent::SetBaseParameter{*ov_model::ParamId::from_key("syncLevel"), 0.5, {}});
  QApplication::processEvents();
  run_for(1ms);
  EXPECT_FALSE(chrome->channel_shown());
  EXPECT_TRUE(chrome->channel_present());
  run_for(125ms);
  EXPECT_GT(chrome->channel_opacity(), 0);
  EXPECT_LT(chrome->channel_opacity(), 1);
  run_for(125ms);
  EXPECT_FALSE(chrome->channel_present());
  EXPECT_EQ(chrome->channel_opacity(), 0);
}

// A caption whose fade ran out shows at full strength for the next change,
// not as clear as it faded.
TEST_F(ViewerTest, ACaptionThatFadedShowsWholeAtTheNextLookChange) {
  // Reads the opacity of the effect that draws the caption, not the number the chrome reports, so
  // it catches an effect left at its faded value.
  const auto painted = [this] {
    return static_cast<QGraphicsOpacityEffect*>(find("viewer/channel-osd")->graphicsEffect())->opacity();
  };
  for (int change = 0; change < 2; ++change) {
    // Longer than hold and fade together, 2600 + 250 ms, so the caption is gone. The second round
    // meets one that has faded within this test.
    run_for(3s);
    ASSERT_FALSE(chrome->channel_present());
    step_look(1);
    EXPECT_TRUE(find("viewer/channel-osd")->isVisible());
    EXPECT_EQ(painted(), 1.0) << "change " << change;
  }
}

TEST_F(ViewerTest, LookChangeSoundsUnlessADialogIsUp) {
  const std::size_t before = host->sounds.size();
  step_look(1);
  EXPECT_EQ(host->sounds.size(), before + 1);
  EXPECT_TRUE(chrome->channel_shown());
  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  run_for(3s);
  ASSERT_FALSE(chrome->channel_present());
  // Under the dialog the caption still comes, just without the sound.
  step_look(1);
  EXPECT_EQ(host->sounds.size(), before + 1);
  EXPECT_TRUE(chrome->channel_present());
  model_host->release_modal(&dialog);
}

TEST_F(ViewerTest, KeysStepLooksCloseTheViewerAndKeepPressesOffThePicture) {
  // Steps back by the present index to reach look 0.
  step_look(-std::int32_t(model().look_index));
  const std::size_t first = model().look_index;
  const auto click = [this](const char* id) {
    QWidget* key = find(id);
    ASSERT_NE(key, nullptr) << id;
    ov_ui_testing::mouse_click(key, key->rect().center());
    QApplication::processEvents();
  };
  ASSERT_EQ(first, 0u);
  click("viewer/previous");
  click("viewer/next");
  // The fixture's handlers record the action and change no look, which is why look_index is still
  // the first at the end.
  EXPECT_EQ(steps, (std::vector<int>{-1, 1}));
  click("viewer/exit");
  EXPECT_EQ(closed, 1);
  // A press on the bar's plate stays there; one beside it reaches the picture.
  QWidget* bar = find("viewer/controls");
  ov_ui_testing::mouse_click(bar, QPoint(26, bar->height() / 2));
  EXPECT_EQ(picture->presses, 0);
  ov_ui_testing::mouse_click(chrome, QPoint(20, 20));
  EXPECT_EQ(picture->presses, 1);
  // Asleep, a press where a key is presses nothing and stays on the bar.
  run_for(2300ms);
  // The 2300 ms just run lie between the rest at 2200 and the end of the fade at 2600: the bar is
  // still there but its keys are asleep.
  ASSERT_TRUE(chrome->controls_present());
  QWidget* next = find("viewer/next");
  const QPoint at = next->mapTo(picture.get(), next->rect().center());
  // Sent to the window so that Qt itself finds the widget under the point, as with a real press.
  QTest::mouseClick(picture->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  EXPECT_EQ(steps.size(), 2u);
  EXPECT_EQ(model().look_index, first);
  EXPECT_EQ(picture->presses, 1);
}

TEST_F(ViewerTest, MovingOverTheBarKeepsItAwakeForItsKeys) {
  QWidget* next = find("viewer/next");
  ASSERT_NE(next, nullptr);
  const QPoint at = next->mapTo(picture.get(), next->rect().center());
  // Three waits of 1.5 s make 4.5 s, more than twice the 2.2 s rest, so the bar is still awake
  // because the moves restarted it. The target shifts by a pixel in each round, so every one is a
  // real move.
  for (int i = 0; i < 3; ++i) {
    run_for(1500ms);
    QTest::mouseMove(picture->windowHandle(), at + QPoint(i + 1, 0));
    QApplication::processEvents();
  }
  EXPECT_TRUE(chrome->controls_shown());
  QTest::mouseClick(picture->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  EXPECT_EQ(steps, std::vector<int>{1});
}

TEST_F(ViewerTest, HoldsTheDisplayAwakeForItsLife) {
  EXPECT_EQ(inhibits.size(), 1u);
  EXPECT_EQ(chrome->lifetime().cookie(), 41u);
  EXPECT_TRUE(releases.empty());
  // Deleting the chrome takes it out of the picture, so TearDown does not delete it twice. The
  // cookie given back must be the 41 that was granted.
  delete chrome;
  EXPECT_EQ(releases, std::vector<std::uint32_t>{41});
  // Nothing is given back for a request that failed.
  ViewerLifetime::Inhibitor refused;
  refused.inhibit = [] { return std::optional<std::uint32_t>(); };
  refused.release = [this](std::uint32_t released) { releases.push_back(released); };
  { ViewerLifetime lifetime(refused); }
  EXPECT_EQ(releases.size(), 1u);
}

// The picture area sizes the hint with the window, also after it came.
TEST_F(ViewerTest, ModeHintStaysCentredNearTheTopAsTheWindowGrows) {
  auto* hint = new ModeHint(picture.get());
  hint->show_text("PICTURE ONLY · ESC RETURNS TO THE DECK");
  // The text is shown at 960 px and the area grows after it, so the plate has to be placed anew.
  // The expected x uses whole-pixel division.
  picture->resize(1600, 900);
  hint->setGeometry(picture->rect());
  const QWidget* plate = hint->findChild<QWidget*>("mode-hint");
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->y(), 18);
  EXPECT_EQ(plate->x(), (1600 - plate->width()) / 2);
}

TEST_F(ViewerTest, ModeHintShowsThenFadesAway) {
  auto* hint = new ModeHint(picture.get());
  hint->show_text("PICTURE ONLY · ESC RETURNS TO THE DECK");
  // 90 ms falls within the fade-in, and 90 + 2109 is 2199, the last millisecond at full strength.
  // Saving the pictures does not move the fake clock, so the 1 ms after them starts the fade-out,
  // which is over 250 ms later.
  run_for(90ms);
  EXPECT_GT(hint->opacity(), 0);
  EXPECT_LT(hint->opacity(), 1);
  run_for(2109ms);
  EXPECT_TRUE(hint->showing());
  EXPECT_DOUBLE_EQ(hint->opacity(), 1);
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    chrome->wake();
    QApplication::processEvents();
    ov_ui_testing::save_png(picture.get(), ov_ui::deck::is_dark(finish) ? "viewer-chrome-dark" : "viewer-chrome-light");
  }
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
  run_for(1ms);
  EXPECT_FALSE(hint->showing());
  run_for(250ms);
  EXPECT_FALSE(hint->text().has_value());
  EXPECT_FALSE(hint->isVisible());
}

}  // namespace
}  // namespace ov_views::shell::monitor::viewer
