/*
 * Checks the toolkit side of the shell: the surface lookup, the preview widget behind the engine's
 * table of view operations, the display list and the PNG save prompt. The preview tests go through
 * the table with an untyped handle, as the engine does: create, place under the content, set frame
 * and picture, then destroy. What is painted is read from grabbed images or from logged paint
 * events. The prompt answers later through a callback, so its test finds the open dialog and
 * finishes it by hand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <functional>
#include <future>
#include <vector>

#include "orvelune/ov_capi.h"
#include "ov_ui_testing/input.h"
#include "ov_views/native/display_bounds.h"
#include "ov_views/native/png_prompt.h"
#include "ov_views/native/surface.h"

namespace ov_views::native {
namespace {

QFileDialog* open_prompt() {
  // Hidden dialogs are passed over, because one that has been closed may still be in the list
  // waiting to be deleted.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible()) return dialog;
  return nullptr;
}

TEST(Surface, IsTheViewAndItsParent) {
  QWidget window;
  // The content needs a parent, since the surface names that parent as the place for the preview
  // and the content as the view above it.
  auto* content = new QWidget(&window);
  auto found = surface(content);
  ASSERT_TRUE(found);
  const auto& toolkit = std::get<ov_host::ToolkitSurface>(*found);
  EXPECT_EQ(toolkit.superview, &window);
  EXPECT_EQ(toolkit.sibling_above, content);
  EXPECT_EQ(toolkit.ops, &widget_view_ops());

  // A missing view and a view without a parent fail with different kinds: Unsupported here,
  // Internal for the orphan below.
  const auto missing = surface(nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (ov_host::HostError{ov_host::HostErrorKind::Unsupported,
                                                 "the underlying handle is not available"}));
  QWidget orphan;
  const auto parentless = surface(&orphan);
  ASSERT_FALSE(parentless);
  EXPECT_EQ(parentless.error().kind, ov_host::HostErrorKind::Internal);
}

// The picture lies in its frame over the surround, below the content, and
// lets the pointer through.
TEST(PreviewView, PaintsThePictureInItsFrameBelowTheContent) {
  const ov_view_ops& ops = widget_view_ops();
  QWidget window;
  window.resize(80, 60);
  auto* content = new QWidget(&window);
  content->resize(80, 60);
  void* preview = ops.create_preview(&window);
  ops.place_preview(preview, &window, content);
  auto* widget = static_cast<QWidget*>(preview);
  EXPECT_EQ(ops.superview(preview), &window);
  EXPECT_EQ(widget->geometry(), window.rect());
  EXPECT_TRUE(widget->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Qt keeps children in stacking order from the bottom up, so a lower index means further down,
  // although the preview was created after the content.
  EXPECT_LT(window.children().indexOf(widget), window.children().indexOf(content)) << "stacked below the content";

  ops.set_surround(preview, 0, 0, 1);
  ops.set_picture_frame(preview, ov_rect{10, 20, 4, 2}, 1);
  ops.set_picture_hidden(preview, 0);
  // Two rows of two green and two red pixels in the engine's byte order,
  // each row padded to 20 bytes.
  std::uint8_t bgra[40] = {};
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 4; ++x) {
      // Rows start 20 bytes apart, not 16. The third pixel of the second row begins at 20 + 2 * 4
      // = 28.
      std::uint8_t* pixel = bgra + row * 20 + x * 4;
      // Byte 1 is green and byte 2 is red, so the left two pixels are green and the right two red;
      // byte 3 makes them opaque.
      pixel[x < 2 ? 1 : 2] = 255;
      pixel[3] = 255;
    }
  const ov_preview_picture picture{sizeof(ov_preview_picture), OV_COLOR_SPACE_SRGB, 4, 2, bgra, 20};
  ops.present(preview, &picture);
  // Grabbing renders the window and its children without showing it.
  const QImage shot = window.grab().toImage();
  // The frame starts at (10, 20), so (11, 20) is the second pixel of the first row and (13, 21)
  // the last of the second. A reader that ignored the padding or swapped red and blue would fail
  // one of the two.
  EXPECT_EQ(shot.pixelColor(11, 20), QColor(0, 255, 0));
  EXPECT_EQ(shot.pixelColor(13, 21), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(40, 40), QColor(0, 0, 255)) << "the surround";
  ops.set_picture_hidden(preview, 1);
  EXPECT_EQ(window.grab().toImage().pixelColor(13, 21), QColor(0, 0, 255));

  // Shown before the resize, because Qt holds back a hidden widget's resize event until it is
  // shown.
  window.show();
  window.resize(100, 70);
  EXPECT_EQ(widget->geometry(), QRect(0, 0, 100, 70)) << "it follows its superview";
  // Both views start at the window's corner, so the rectangle comes through unchanged although
  // their sizes differ.
  const ov_rect converted = ops.convert_rect(content, preview, ov_rect{1, 2, 3, 4});
  EXPECT_EQ(converted.x, 1);
  EXPECT_EQ(converted.height, 4);

  // Removal takes the preview out of its window but does not free it. With no parent left to
  // delete it, destroy_preview has to follow.
  ops.remove_preview(preview);
  EXPECT_EQ(widget->parentWidget(), nullptr);
  ops.destroy_preview(preview);
}

// A window that changes its picture's frame shows the picture drawn for the
// frame before until the engine's new one comes: in its own shape, centred,
// not squashed into the new frame's.
TEST(PreviewView, APictureForAnEarlierFrameKeepsItsShape) {
  const ov_view_ops& ops = widget_view_ops();
  QWidget window;
  window.resize(80, 40);
  auto* content = new QWidget(&window);
  void* preview = ops.create_preview(&window);
  ops.place_preview(preview, &window, content);
  ops.set_surround(preview, 0, 0, 1);
  ops.set_picture_hidden(preview, 0);
  // A square white picture, drawn for a square frame.
  std::uint8_t bgra[4 * 4 * 4];
  // Fills alpha too, so the picture is opaque white.
  std::fill(std::begin(bgra), std::end(bgra), std::uint8_t(255));
  const ov_preview_picture square{sizeof(ov_preview_picture), OV_COLOR_SPACE_SRGB, 4, 4, bgra, 16};
  ops.set_picture_frame(preview, ov_rect{20, 0, 40, 40}, 1);
  ops.present(preview, &square);
  // The window grows wide before a wide picture is there.
  ops.set_picture_frame(preview, ov_rect{0, 0, 80, 40}, 1);
  // The square fits the 80 by 40 frame at 40 by 40, centred from x = 20 to 60. The middle is
  // white, while x = 5 and x = 75 show the blue surround; a stretched picture would be white at
  // all three.
  const QImage shot = window.grab().toImage();
  EXPECT_EQ(shot.pixelColor(40, 20), QColor(255, 255, 255));
  EXPECT_EQ(shot.pixelColor(5, 20), QColor(0, 0, 255)) << "the square is not stretched";
  EXPECT_EQ(shot.pixelColor(75, 20), QColor(0, 0, 255));
  ops.remove_preview(preview);
  ops.destroy_preview(preview);
}

// What each view was asked to repaint, and whether any asked for a layout.
class PaintLog final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Regions add up until the log is cleared, since one change may arrive as several paint
    // events.
    if (event->type() == QEvent::Paint) painted[watched] += static_cast<QPaintEvent*>(event)->region();
    if (event->type() == QEvent::LayoutRequest) ++layouts;
    // Only listens: returning false lets every event go on to its view.
    return false;
  }
  QHash<QObject*, QRegion> painted;
  int layouts = 0;
};

// The preview lies under the whole window: a new picture, or the picture
// moved, must repaint only where it is and was, not the views beside it.
TEST(PreviewView, RepaintsOnlyWhereThePictureIsAndWas) {
  const ov_view_ops& ops = widget_view_ops();
  QWidget window;
  window.resize(240, 160);
  auto* content = new QWidget(&window);
  content->resize(240, 160);
  auto* beside = new QWidget(content);
  // Starts at x = 180, to the right of both frames used below, which end at 110 and 150, so
  // nothing here gives it a reason to repaint.
  beside->setGeometry(180, 0, 60, 160);
  auto* over = new QWidget(content);
  // Covers y from 20 to 29. That lies inside the first frame but above the moved one, which starts
  // at y = 40.
  over->setGeometry(20, 20, 30, 10);
  void* preview = ops.create_preview(&window);
  ops.place_preview(preview, &window, content);
  auto* widget = static_cast<QWidget*>(preview);
  const QRect first(10, 10, 100, 60);
  ops.set_picture_frame(preview, ov_rect{10, 10, 100, 60}, 1);
  ops.set_picture_hidden(preview, 0);
  PaintLog log;
  for (QObject* watched : {static_cast<QObject*>(&window), static_cast<QObject*>(content),
                           static_cast<QObject*>(beside), static_cast<QObject*>(over), static_cast<QObject*>(widget)})
    watched->installEventFilter(&log);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The first showing paints everything. Waiting for it keeps those paints out of the cases' logs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.painted.contains(beside); }));

  std::vector<std::uint8_t> bgra(100 * 60 * 4, 128);
  // The rows have no padding here: 100 pixels of 4 bytes make the 400.
  const ov_preview_picture picture{sizeof(ov_preview_picture), OV_COLOR_SPACE_SRGB, 100, 60, bgra.data(), 400};
  struct Case {
    const char* what;
    std::function<void()> act;
    QRegion allowed;
  };
  const QRect moved(30, 40, 120, 80);
  // The cases run in order on one preview, each starting where the last one left it. Moving may
  // repaint the old and the new place; hiding may repaint only the new one, where the picture then
  // is.
  const Case cases[] = {
      {"a new picture", [&] { ops.present(preview, &picture); }, QRegion(first)},
      {"another picture", [&] { ops.present(preview, &picture); }, QRegion(first)},
      {"the picture moved", [&] { ops.set_picture_frame(preview, ov_rect{30, 40, 120, 80}, 1); },
       QRegion(first) + moved},
      {"the picture hidden", [&] { ops.set_picture_hidden(preview, 1); }, QRegion(moved)},
  };
  for (const Case& c : cases) {
    log.painted.clear();
    log.layouts = 0;
    c.act();
    // Paint events come later through the event loop, so each case waits until the preview has
    // been painted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.painted.contains(widget); })) << c.what;
    // Subtracting the allowed region leaves whatever was painted outside it, which has to be
    // nothing.
    EXPECT_TRUE((log.painted[widget] - c.allowed).isEmpty()) << c.what << ": the preview beyond the picture";
    EXPECT_FALSE(log.painted.contains(beside)) << c.what << ": a view beside the picture";
    // The view on top must repaint exactly when the region touches it: yes for the first three
    // cases, no for hiding the moved picture.
    EXPECT_EQ(log.painted.contains(over), c.allowed.intersects(over->geometry()))
        << c.what << ": a view over the picture is drawn again over it, and only then";
    // A layout request would mean that a new picture makes the window arrange its views again.
    EXPECT_EQ(log.layouts, 0) << c.what;
  }
  ops.destroy_preview(preview);
}

TEST(PreviewView, TellsTheHostWhenItsWindowIsShownOrHidden) {
  const ov_view_ops& ops = widget_view_ops();
  QWidget window;
  auto* content = new QWidget(&window);
  void* preview = ops.create_preview(&window);
  ops.place_preview(preview, &window, content);
  int changes = 0;
  // The host's context pointer comes back as the callback's argument; here it is the counter.
  ops.watch_window(preview, [](void* count) { ++*static_cast<int*>(count); }, &changes);
  // Placed in a window that is not shown yet, so present without being visible.
  EXPECT_EQ(ops.window_state(preview), OV_WINDOW_PRESENT);
  window.show();
  EXPECT_EQ(ops.window_state(preview), OV_WINDOW_PRESENT | OV_WINDOW_VISIBLE);
  window.hide();
  EXPECT_GE(changes, 2);
  // Ends the watch while the counter still exists, so tearing down the window cannot write to it.
  ops.watch_window(preview, nullptr, nullptr);
  ops.destroy_preview(preview);
}

TEST(DisplayBounds, ListsThePrimaryScreenFirstOnTheUiThreadOnly) {
  const auto screens = display_bounds();
  ASSERT_FALSE(screens.empty());
  const QRect primary = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(screens.front(), (shell::Frame{float(primary.x()), float(primary.y()), float(primary.width()),
                                           float(primary.height())}));
  // std::launch::async forces a real second thread, where the answer is an empty list and not an
  // error.
  EXPECT_TRUE(std::async(std::launch::async, [] { return display_bounds(); }).get().empty());
}

TEST(PngPrompt, AnswersOnceWithThePathOrNothing) {
  QWidget window;
  window.show();
  std::vector<PngAnswer> answers;
  // The prompt returns while its dialog is still open, so the answers are collected by reference
  // and counted after each dialog is finished.
  const auto keep = [&](PngAnswer answer) { answers.push_back(std::move(answer)); };
  ASSERT_TRUE(prompt_png_named(&window, "clip_orvelune.png", keep));
  QFileDialog* dialog = open_prompt();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->nameFilters(), QStringList{"PNG image (*.png)"});
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly)) << "new folders may be made";
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  dialog->reject();
  ASSERT_EQ(answers.size(), 1u);
  // Cancelling is a success without a path, not an error.
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(*answers[0], std::nullopt);

  // A folder of its own: a still.png left in the shared one would stop the
  // dialog at its replace question.
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(prompt_png_named(&window, "still", keep));
  dialog = open_prompt();
  ASSERT_NE(dialog, nullptr);
  dialog->setDirectory(folder.path());
  dialog->selectFile("still");
  // QFileDialog::accept is protected, so it is called by name. On the same thread it runs at once,
  // and the answer is there on the next line.
  QMetaObject::invokeMethod(dialog, "accept");
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[1]);
  ASSERT_TRUE(answers[1]->has_value());
  // The name was given as plain "still"; the dialog adds the suffix.
  EXPECT_EQ((*answers[1])->path, (folder.path() + "/still.png").toStdString());

  // Without a window the refusal comes back as the return value, with no dialog to wait for.
  const auto refused = prompt_png_named(nullptr, "x.png", keep);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the underlying handle is not available");
}

TEST(PngPrompt, SuggestsTheMediaStemWithTheProgramsSuffix) {
  // The folder and the extension are dropped and spaces are kept. With no media the stem is empty
  // and only the suffix remains.
  EXPECT_EQ(suggested_png_name(std::string("/clips/Beach day.mov")), "Beach day_orvelune.png");
  EXPECT_EQ(suggested_png_name(std::nullopt), "_orvelune.png");
}

}  // namespace
}  // namespace ov_views::native
