// The picture area over the preview: zoom and pan by hand, the A/B wipe, the
// readout, the preview's frame, the preview menu and the picture-only
// window's deck.
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <cmath>
#include <functional>

#include "deck_fixture.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui_testing/paints.h"

namespace ov_views::shell::testing {
namespace {

namespace intent = ov_model::intent;
using ov_ui_testing::Wheel;

// The helpers look elements up by id at the time of each call, so a test calls them after open().
// Zoom and split are set through dispatched intents, as a part of the deck would ask for them, and
// not by writing to the model.
class PictureTest : public DeckTest {
 protected:
  QWidget* picture() { return element("monitor/picture"); }
  QPoint middle() { return picture()->rect().center(); }
  void set_zoom(double zoom) { dispatch(intent::SetZoom{0.5, 0.5, zoom}); }
  void split(bool on) { dispatch(intent::General{intent::general::SetSplit{on}}); }
  // Gives an empty string when no such text is found, so a comparison with expected words fails
  // instead of crashing.
  QString shown_text(const char* id) {
    const auto* text = element<ov_ui::deck::DeckText>(id);
    return text ? text->props().text : QString();
  }
};

TEST_F(PictureTest, WheelTrackpadAndPinchZoomAboutThePointer) {
  open();
  load_still("/Movies/still.png");
  const QPoint at(120, 80);
  // One wheel notch, an angle of 120 with no pixel distance, scales by 2^(1/4), about 1.19, so
  // four notches double the zoom.
  ov_ui_testing::wheel(picture(), at, Wheel{{}, {0, 120}});
  ASSERT_EQ(deck_host->zooms_by.size(), 1u);
  EXPECT_DOUBLE_EQ(deck_host->zooms_by[0].factor, std::pow(2.0, 0.25));
  EXPECT_EQ(deck_host->zooms_by[0].x, at.x());  // from the picture's corner
  EXPECT_EQ(deck_host->zooms_by[0].y, at.y());
  // With Ctrl held a trackpad scroll zooms instead of panning. The expected 0.5 is not the
  // 2^(-1/4), about 0.84, that the angle of -120 would give as a notch, so the pixel distance of
  // -40 has to be what counts.
  ov_ui_testing::wheel(picture(), at, Wheel{{0, -40}, {0, -120}, Qt::ScrollUpdate, false, Qt::ControlModifier});
  EXPECT_DOUBLE_EQ(deck_host->zooms_by.back().factor, 0.5);

  // Qt reports a pinch as a change of scale, so the value 0.25 has to become the factor 1 + 0.25 =
  // 1.25. The same point is given in picture, window and screen coordinates, since the event
  // carries all three.
  QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(at),
                            picture()->mapTo(main_window, QPointF(at)), picture()->mapToGlobal(QPointF(at)), 0.25,
                            QPointF(), 0);
  ov_ui::update([&] { QApplication::sendEvent(picture(), &pinch); });
  EXPECT_DOUBLE_EQ(deck_host->zooms_by.back().factor, 1.25);
  // One call for the notch, one for the Ctrl scroll and one for the pinch: no gesture is passed on
  // twice.
  EXPECT_EQ(deck_host->zooms_by.size(), 3u);

  // A trackpad without Ctrl pans, and only a picture zoomed beyond the whole.
  set_zoom(1.0);
  ov_ui_testing::wheel(picture(), at, Wheel{{6, -9}, {}, Qt::ScrollUpdate});
  EXPECT_TRUE(deck_host->pans.empty());
  set_zoom(1.01);
  // A zoom just above 1 is enough to pan, and the pixel distance goes to the host unscaled and
  // with its signs kept.
  ov_ui_testing::wheel(picture(), at, Wheel{{6, -9}, {}, Qt::ScrollUpdate});
  EXPECT_EQ(deck_host->pans, (std::vector<std::pair<double, double>>{{6, -9}}));
}

TEST_F(PictureTest, DraggingPansOnlyAZoomedPicture) {
  open();
  load_still("/Movies/still.png");
  const QPoint at = middle();
  // At the whole-picture zoom the same press, move and release must send no pan at all.
  ov_ui_testing::mouse_press(picture(), at);
  ov_ui_testing::mouse_move(picture(), at + QPoint(10, 5), Qt::LeftButton);
  ov_ui_testing::mouse_release(picture(), at + QPoint(10, 5));
  EXPECT_TRUE(deck_host->pans.empty());

  set_zoom(2.0);
  ov_ui_testing::mouse_press(picture(), at);
  // The anchor exists from the press to the release, and its presence is what tells a drag in
  // progress.
  EXPECT_TRUE(deck().pan_anchor().has_value());
  ov_ui_testing::mouse_move(picture(), at + QPoint(10, 5), Qt::LeftButton);
  ov_ui_testing::mouse_move(picture(), at + QPoint(4, 5), Qt::LeftButton);
  ov_ui_testing::mouse_release(picture(), at + QPoint(4, 5));
  EXPECT_FALSE(deck().pan_anchor().has_value());
  // The button is still reported as down here, but the release has cleared the anchor, so this
  // move must add no third pan.
  ov_ui_testing::mouse_move(picture(), at + QPoint(30, 30), Qt::LeftButton);
  // Each pan is the step since the previous move, not the distance from the press: offsets (10, 5)
  // and then (4, 5) give (10, 5) and (4 - 10, 5 - 5) = (-6, 0).
  EXPECT_EQ(deck_host->pans, (std::vector<std::pair<double, double>>{{10, 5}, {-6, 0}}));
}

TEST_F(PictureTest, DoubleClickGoesToThePictureOnlyWindowAndBack) {
  open();
  ov_ui_testing::mouse_double_click(picture(), middle());
  settle();
  ASSERT_NE(windows->viewer_window(), nullptr);
  EXPECT_EQ(model_host->preview_window(), model_host::PreviewWindow::PictureOnly);
  EXPECT_EQ(shown_text("monitor/picture-only"), "Showing picture only");

  // The second window has an element of the same id, so it is found through that window; the
  // fixture's picture() was the one clicked to get here. Once the window closes below, this
  // pointer must not be used again.
  QWidget* viewer_picture = windows->viewer_window()->findChild<QWidget*>("monitor/picture");
  ov_ui_testing::mouse_double_click(viewer_picture, viewer_picture->rect().center());
  settle();
  EXPECT_EQ(windows->viewer_window(), nullptr);
  EXPECT_EQ(model_host->preview_window(), model_host::PreviewWindow::Main);
  EXPECT_FALSE(shown("monitor/picture-only"));
}

TEST_F(PictureTest, TheWipeMarksTheSplitAndFollowsItsHandle) {
  open();
  split(true);
  EXPECT_FALSE(shown("monitor/wipe"));  // nothing to split
  load_still("/Movies/still.png");
  ASSERT_TRUE(shown("monitor/wipe"));
  const auto label = [this](const char* id) { return name_of(element(id)); };
  EXPECT_EQ(label("monitor/wipe/a"), "A · LIVING ROOM TV");
  EXPECT_EQ(label("monitor/wipe/b"), "B · ORIGINAL");
  QWidget* handle = element("monitor/wipe/handle");
  EXPECT_EQ(name_of(handle), "A/B divider");
  // The handle stands on the wipe, across the fitted picture's height.
  const QRect area = picture()->rect();
  // The split starts in the middle, so the handle's centre is expected at half the width, within a
  // pixel for rounding.
  EXPECT_NEAR(handle->geometry().center().x(), area.width() / 2.0, 1);
  // The height is that of a 1920 × 1080 picture fitted to the area: an 800 × 600 area gives
  // min(600, 450) = 450, and an 800 × 400 one gives min(400, 450) = 400.
  EXPECT_NEAR(handle->height(), std::min(double(area.height()), area.width() * 1080.0 / 1920), 1);

  const QPoint grip = handle->rect().center();
  ov_ui_testing::mouse_press(handle, grip);
  EXPECT_TRUE(deck().wipe_dragging());
  // Dragging a full width to the left from the middle would put the split at -0.5; it has to stop
  // at 0, both in the model and in what the host is sent.
  ov_ui_testing::mouse_move(handle, grip - QPoint(area.width(), 0), Qt::LeftButton);
  ov_ui_testing::mouse_release(handle, grip - QPoint(area.width(), 0));
  EXPECT_FALSE(deck().wipe_dragging());
  EXPECT_EQ(model().state.split_position, 0.0);
  EXPECT_EQ(deck_host->wipe_positions.back(), 0.0);

  // Holding B keeps the present look as the B side, so its label changes from the original to that
  // look's name.
  dispatch(intent::General{intent::general::HoldB{}});
  EXPECT_EQ(label("monitor/wipe/b"), "B · LIVING ROOM TV");
  // The original picture hides the wipe; the split stays on.
  dispatch(intent::SetShowsOriginal{true});
  EXPECT_FALSE(shown("monitor/wipe"));
  EXPECT_TRUE(model().state.split_on);
}

TEST_F(PictureTest, TheZoomReadoutShowsAndSetsTheZoom) {
  open();
  load_still("/Movies/still.png");
  EXPECT_FALSE(shown("monitor/zoom-readout"));
  set_zoom(1.5);
  ASSERT_TRUE(shown("monitor/zoom-readout"));
  EXPECT_EQ(shown_text("monitor/zoom-value"), "150%");
  // The keys double and halve the zoom: 1.5 becomes 3.0, and the next click brings it back to 1.5.
  // That second click comes in as an accessibility action, so both ways of pressing are covered.
  ov_ui_testing::mouse_click(element("monitor/zoom-in"), {4, 4});
  EXPECT_EQ(model().zoom.zoom, 3.0);
  ov_ui::update([&] { ov_ui::click(element("monitor/zoom-out"), ov_ui::ClickSource::Accessibility); });
  EXPECT_EQ(model().zoom.zoom, 1.5);
  ov_ui_testing::mouse_click(element("monitor/fit"), {4, 4});
  settle();
  EXPECT_EQ(model().zoom.zoom, 1.0);
  EXPECT_FALSE(shown("monitor/zoom-readout"));
}

TEST_F(PictureTest, ThePreviewGoesWhereThePictureIsPainted) {
  open();
  ASSERT_FALSE(deck_host->frames.empty());
  // The host places the preview in window coordinates, so the picture's rectangle is mapped from
  // its own corner to the main window's before comparing.
  const QRect area(picture()->mapTo(main_window, QPoint(0, 0)), picture()->size());
  const auto sent = deck_host->frames.back();
  EXPECT_EQ(QRectF(sent.x, sent.y, sent.width, sent.height), QRectF(area));
  EXPECT_EQ(deck().picture_bounds(), QRectF(area));

  // An unchanged frame is not sent again; a refused one is told and tried
  // again at the next paint.
  const auto count = deck_host->frames.size();
  // repaint() paints before it returns, so the count can be compared at once without settling.
  picture()->repaint();
  EXPECT_EQ(deck_host->frames.size(), count);
  deck_host->failures["set_preview_frame"] = ov_host::HostError{ov_host::HostErrorKind::Internal, "no surface"};
  ::testing::internal::CaptureStderr();
  // The new size makes a new frame, which the host now refuses. The settling must happen while
  // stderr is captured, or the message would be missed.
  main_window->resize(1300, 900);
  settle();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("orvelune: preview frame: no surface\n"), std::string::npos);
  deck_host->failures.clear();
  const auto before = deck_host->frames.size();
  // Nothing has moved since the refusal, so one more frame shows that a refused frame is not
  // remembered as sent. The count is taken after the refusals, so it does not matter whether they
  // were recorded.
  picture()->repaint();
  EXPECT_EQ(deck_host->frames.size(), before + 1);
}

// The faceplate lies under the whole deck, so each paint of it paints every
// panel again: a render that changes nothing it shows must leave it be, while
// a new finish still repaints it.
TEST_F(PictureTest, OnlyWhatTheFaceplateShowsRepaintsIt) {
  open();
  load_still("/Movies/still.png");
  ov_ui::deck::surfaces::Faceplate* faceplate = nullptr;
  // The faceplate is recognised by its type among the deck's direct children, not by an id.
  for (QWidget* child : deck().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (auto* found = dynamic_cast<ov_ui::deck::surfaces::Faceplate*>(child)) faceplate = found;
  ASSERT_NE(faceplate, nullptr);
  // A corner of the deck painted on purpose marks the end of a paint.
  auto* marker = new QWidget(&deck());
  // Qt paints overlapping siblings from the bottom up, so a raised marker is painted after the
  // faceplate beneath it.
  marker->setGeometry(0, 0, 4, 4);
  marker->show();
  marker->raise();
  ov_ui_testing::PaintWatch paints(marker);
  paints.watch(faceplate);
  // Returns the region of the faceplate painted by the action. Settling happens inside the watched
  // call so that a render the action merely queued is counted too.
  const auto faceplate_painted = [&](const std::function<void()>& act) {
    return paints.painted_after(faceplate, [&] {
      act();
      settle();
    });
  };
  // Counting renders keeps the tick check below from passing emptily: if the tick rendered
  // nothing, an untouched faceplate would prove nothing.
  int renders = 0;
  const ov_ui::Subscription rendered = deck().observe([&] { ++renders; });
  // A forced update gives the region of a complete repaint, which the two later regions are
  // measured against.
  const QRegion whole = faceplate_painted([&] { faceplate->update(); });
  ASSERT_FALSE(whole.isEmpty());

  const QRegion ticked = faceplate_painted([&] { dispatch(intent::Services{intent::services::ServiceTick{false}}); });
  EXPECT_GT(renders, 0) << "a service tick renders the deck";
  // The region need not be empty, because a changed widget lying over the faceplate may have the
  // part under it painted again; it just must not be the whole.
  EXPECT_NE(ticked, whole) << "a render that changed nothing shown repainted all of the faceplate";

  const QRegion finished = faceplate_painted([&] { ASSERT_TRUE(bool(model_host->set_finish("black"))); });
  EXPECT_EQ(finished, whole) << "a new finish";
  ASSERT_TRUE(bool(model_host->set_finish("silver")));
}

TEST_F(PictureTest, ThePreviewMenu) {
  open();
  load_still("/Movies/still.png");
  const auto open_menu = [&] {
    ov_ui_testing::mouse_click(picture(), middle(), Qt::RightButton);
    settle();
  };
  const auto choose = [&](const std::string& row) {
    ov_ui_testing::mouse_click(element(("monitor/context-menu/" + row).c_str()), {6, 6});
    settle();
  };
  open_menu();
  ASSERT_TRUE(shown("monitor/context-menu"));
  std::vector<QString> rows;
  for (const char* row : {"fit", "zoom-in", "zoom-out", "original", "viewer"})
    rows.push_back(name_of(element((std::string("monitor/context-menu/") + row).c_str())));
  EXPECT_EQ(rows, (std::vector<QString>{"Fit", "Zoom In", "Zoom Out", "Show Original", "Picture Only"}));

  choose("original");
  EXPECT_TRUE(model().shows_original);
  EXPECT_FALSE(deck().preview_menu_at().has_value());
  open_menu();
  // The row is looked up afresh, because choosing a row closed the menu and this is a newly opened
  // one. Its checked state is read from the accessibility interface, as a screen reader would get
  // it.
  auto* original = QAccessible::queryAccessibleInterface(element("monitor/context-menu/original"));
  EXPECT_TRUE(original->state().checked);
  choose("original");
  EXPECT_FALSE(model().shows_original);

  // Dismissed, it sends nothing.
  open_menu();
  // Counted after the menu is open, so calls made by opening it are not taken for calls made by
  // dismissing it.
  const auto calls = deck_host->calls.size();
  ov_ui_testing::key_click(main_window, "escape");
  settle();
  EXPECT_FALSE(shown("monitor/context-menu"));
  EXPECT_FALSE(deck().preview_menu_at().has_value());
  EXPECT_EQ(deck_host->calls.size(), calls);

  open_menu();
  choose("zoom-out");
  // From the fitted zoom of 1 the row halves to 0.5, below the whole picture.
  EXPECT_EQ(deck_host->zoom.zoom, 0.5);  // any lower limit is the engine's
  open_menu();
  choose("viewer");
  EXPECT_NE(windows->viewer_window(), nullptr);
}

TEST_F(PictureTest, ThePictureOnlyDeck) {
  open();
  load_still("/Movies/still.png");
  split(true);
  set_zoom(2.0);
  ov_ui::update([&] { (void)windows->toggle_viewer(); });
  settle();
  ShellWindow* window = windows->viewer_window();
  Deck& viewer = *window->root_as<Deck>();
  // Searches the picture-only window alone, since the main window uses the same ids. Both a
  // missing element and a hidden one count as not shown.
  const auto in_viewer = [&](const char* id) {
    auto* found = window->findChild<QWidget*>(id);
    return found != nullptr && found->isVisibleTo(window);
  };
  EXPECT_EQ(viewer.objectName(), "viewer");
  EXPECT_EQ(window->windowTitle(), "Orvelune Picture Only");
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(window->windowOpacity(), 1.0);
  EXPECT_TRUE(in_viewer("monitor/zoom-readout"));
  // The split was turned on above and stays on in the model, yet this window shows no wipe.
  EXPECT_FALSE(in_viewer("monitor/wipe"));
  EXPECT_FALSE(in_viewer("header"));
  EXPECT_TRUE(in_viewer("mode-hint"));
  run_for(std::chrono::milliseconds(2450));  // shown, then faded out
  EXPECT_FALSE(in_viewer("mode-hint"));

  ov_ui::update([&] {
    (void)model_host->store_preference(ov_prefs::Key::viewerBackgroundRGB, ov_prefs::PrefValue::of_integer(0x7F102030));
    (void)model_host->store_preference(ov_prefs::Key::viewerCaptureCompatibility, ov_prefs::PrefValue::of_bool(true));
  });
  settle();
  // The stored number is read as red, green and blue from its low three bytes: 0x7F102030 gives
  // 0x10, 0x20, 0x30, and the top byte 0x7F has no effect on the colour.
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
  EXPECT_LT(window->windowOpacity(), 1.0);  // 0.99, as the platform can hold it

  // Under a dialog it takes no keys and shows no preview menu until the
  // dialog goes.
  viewer.open_preview_menu({50, 50});
  QWidget other;
  // The claim is held in the name of a widget other than the viewer, and the same pointer has to
  // release it before that widget goes out of scope.
  ov_ui::update([&] { model_host->claim_modal(&other, model_host::modal::Dialog{}); });
  settle();
  EXPECT_TRUE(ov_ui::key_contexts(&viewer).empty());
  EXPECT_FALSE(in_viewer("monitor/context-menu"));
  EXPECT_TRUE(in_viewer("library/save-modal"));
  ov_ui::update([&] { model_host->release_modal(&other); });
  settle();
  EXPECT_EQ(ov_ui::key_contexts(&viewer), std::vector<std::string>{"Orvelune"});
}

}  // namespace
}  // namespace ov_views::shell::testing
