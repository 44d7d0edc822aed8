/*
 * Drives a real Surface widget with synthetic mouse, keyboard, window and accessibility input and
 * compares the SurfaceEvents its owner hears. The fixture plays that owner: a Change is written
 * into props and a render requested, so the next event is measured from the new value. Many tests
 * press, empty the list with take(), and then check what one further act adds. A press that has
 * moved the value is closed by End and then Release, however it is cut short. Pad positions run
 * from 0 to 1 with y growing upwards; in Angle mode x is in degrees.
 */
#include "ov_ui/surface/surface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "kit_testing.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"

namespace ov_ui::surface {

// GoogleTest prints failed comparisons through this function, found by argument-dependent lookup,
// so it stays outside the unnamed namespace.
void PrintTo(const SurfaceEvent& event, std::ostream* out) {
  // Indexed by the number of the kind: the names must keep the order of SurfaceEvent::Kind, and a
  // new kind needs a name here.
  static const char* const names[] = {"Press", "Release", "Begin", "Change", "End", "DoubleClick"};
  *out << names[int(event.kind)] << "(" << event.x << ", " << event.y << ", " << event.dx << ", " << event.dy << ")";
}

namespace {

using namespace ov_ui_testing;
using E = SurfaceEvent;
using Kind = SurfaceEvent::Kind;

// For checks in which only the order of the events matters, not their positions.
std::vector<Kind> kinds(const SurfaceEvents& events) {
  std::vector<Kind> out;
  for (const auto& event : events) out.push_back(event.kind);
  return out;
}

// An owner that takes every change into its value and renders the surface
// again at the end of the update.
class SurfaceTest : public ::testing::Test {
 protected:
  SurfaceTest() {
    kit();
    // Less the margins of 20 px this leaves 120 by 100 px, room for the whole surface, on which
    // one pixel is then 0.01 of the pad's value.
    page->resize(160, 140);
    auto* layout = new QHBoxLayout(page.get());
    layout->setContentsMargins(20, 20, 20, 20);
    scope = std::make_unique<ElementScope>(page.get(), layout);
    props.id = "inspector/drift";
    props.label = "Drift";
    props.width = 100;
    props.height = 100;
    props.threshold = 4;
    props.mode = SurfaceMode::Pad;
    props.x = 0.5;
    props.y = 0.5;
    // Without x and y written back, the next render would hand the surface its old value again.
    props.on_change = std::make_shared<SurfaceCallback>([this](const SurfaceEvent& event) {
      heard.push_back(event);
      if (event.kind == Kind::Change) {
        props.x = event.x;
        props.y = event.y;
      }
      rerender.request();
    });
    render();
    show_active(page.get());
    // Showing a window can give a child the focus; tests start without it and set it where they
    // need it.
    if (auto* focused = page->focusWidget()) focused->clearFocus();
  }

  // A child not declared between begin() and end() is released by the scope, which is how shown =
  // false takes the surface away.
  void render() {
    scope->begin();
    if (shown) scope->child<Surface>(props.id).set(props);
    scope->end();
  }
  Surface& surface() { return *page->findChild<Surface*>("inspector/drift"); }
  // Empties the list as it hands it over, so the next check sees only what came after.
  SurfaceEvents take() { return std::exchange(heard, {}); }

  std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
  // Declared after page, so it is destroyed first, while the widget it was built on still exists.
  std::unique_ptr<ElementScope> scope;
  Surface::Props props;
  SurfaceEvents heard;
  bool shown = true;
  RenderRequest rerender{[this] { render(); }};
};

TEST_F(SurfaceTest, APressAtTheTopLeftPutsAPadThere) {
  mouse_press(&surface(), {0, 0});
  // The change is counted from the starting 0.5, 0.5. Begin comes with the press itself, without
  // any travel, although the threshold is 4.
  EXPECT_EQ(take(), (SurfaceEvents{E::press(0, 1), E::begin(), E::change(0, 1, -0.5, 0.5)}));
  // Dragged out of the surface, the value stays on its edge.
  mouse_move(&surface(), {-30, 40}, Qt::LeftButton);
  // Pixel (-30, 40) would be x = -0.3, held at 0, and y = 1 - 40/100 = 0.6; dy is 0.6 - 1 = -0.4,
  // from the value the press had set.
  EXPECT_EQ(take(), (SurfaceEvents{E::change(0, 0.6, 0, -0.4)}));
  mouse_release(&surface(), {-30, 40});
  EXPECT_EQ(take(), (SurfaceEvents{E::end(), E::release()}));
}

TEST_F(SurfaceTest, AMoveWithTheButtonUpFinishes) {
  // Pixel (50, 50) is the value already set, 0.5, 0.5, so no gesture opens and the finish is a
  // Release without an End.
  mouse_press(&surface(), {50, 50});
  take();
  mouse_move(&surface(), {70, 50}, Qt::NoButton);
  EXPECT_EQ(kinds(take()), (std::vector{Kind::Release}));
  EXPECT_FALSE(surface().state()->pressed);
}

TEST_F(SurfaceTest, TheInsetNarrowsTheXRange) {
  props.inset = 10;
  props.mode = SurfaceMode::Strip;
  render();
  mouse_press(&surface(), {10, 30});
  // The inset makes pixel 10 read as x = 0 instead of 0.1. The press still tells its height, 1 -
  // 30/100 = 0.7, while the strip's Change has y at 0, hence dy = 0 - 0.5.
  EXPECT_EQ(take(), (SurfaceEvents{E::press(0, 0.7), E::begin(), E::change(0, 0, -0.5, -0.5)}));
}

TEST_F(SurfaceTest, ArrowsStepAndEachStepIsAGesture) {
  props.mode = SurfaceMode::Strip;
  // Less than one step below the top: the first key is cut to 0.005 and lands on 1, and the second
  // has nowhere to go, so not even a Begin is heard.
  props.x = 0.995;
  props.y = 0;
  render();
  surface().setFocus(Qt::TabFocusReason);
  key_click(page.get(), "up");
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(kinds(heard), (std::vector{Kind::Begin, Kind::Change, Kind::End}));
  EXPECT_EQ(heard[1].x, 1);
  EXPECT_NEAR(heard[1].dx, 0.005, 1e-12);
  take();
  key_click(page.get(), "up");
  EXPECT_EQ(take(), SurfaceEvents{});
}

TEST_F(SurfaceTest, DisablingDuringAPressFinishesItAfterTheRender) {
  // Pixel (20, 20) moves the value to 0.2, 0.8, so a gesture is open when the surface is disabled.
  mouse_press(&surface(), {20, 20});
  take();
  props.disabled = true;
  update([&] { render(); });
  EXPECT_EQ(kinds(take()), (std::vector{Kind::End, Kind::Release}));
}

TEST_F(SurfaceTest, ADisabledSurfaceIgnoresInputAndFades) {
  props.disabled = true;
  props.fade_disabled = true;
  render();
  take();
  mouse_press(&surface(), {20, 20});
  surface().setFocus();
  key_click(page.get(), "right");
  // Assistive technology needs neither pointer nor focus, so this way in has to be refused as
  // well.
  QAccessible::queryAccessibleInterface(&surface())->actionInterface()->doAction(
      QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(take(), SurfaceEvents{});
  EXPECT_TRUE(tab_order(page.get()).empty());
  const QImage picture = deck::testing::render(surface());
  EXPECT_NEAR(qAlpha(picture.pixel(50, 50)), 0.3 * 255, 2);
}

TEST_F(SurfaceTest, AReleasedSurfaceEndsItsPress) {
  mouse_press(&surface(), {20, 20});
  take();
  shown = false;
  update([&] { render(); });
  // Nothing reaches the owner during its own update; the end of the press comes from the event
  // loop afterwards.
  EXPECT_EQ(take(), SurfaceEvents{});
  QCoreApplication::processEvents();
  EXPECT_EQ(kinds(take()), (std::vector{Kind::End, Kind::Release}));
}

TEST_F(SurfaceTest, SettlingItsEditGroupFinishesThePress) {
  deck::EditGroup group;
  props.edit_group = group;
  render();
  mouse_press(&surface(), {20, 20});
  take();
  EXPECT_TRUE(update([&] { return group.settle(); }));
  EXPECT_EQ(kinds(take()), (std::vector{Kind::End, Kind::Release}));
  // A surface no longer rendered leaves the group.
  shown = false;
  update([&] { render(); });
  // Deferred deletions otherwise wait for an event loop; sending them here runs them before the
  // group is counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  group.register_entry<int>(std::make_shared<int>(), [](int&) { return true; });
  EXPECT_EQ(group.count(deck::EditGroup::List::Entries), 1u);
}

TEST_F(SurfaceTest, LosingActivationFinishesThePress) {
  mouse_press(&surface(), {20, 20});
  take();
  QWidget other;
  show_active(&other);
  EXPECT_EQ(kinds(take()), (std::vector{Kind::End, Kind::Release}));
}

TEST_F(SurfaceTest, TellsAssistiveTechnologyItsPointOrAngle) {
  props.x = 0.25;
  props.y = 0.75;
  render();
  QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(&surface());
  EXPECT_EQ(slider->role(), QAccessible::Slider);
  EXPECT_EQ(slider->text(QAccessible::Value).toStdString(), "0.25, 0.75");
  slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  EXPECT_EQ(kinds(take()), (std::vector{Kind::Begin, Kind::Change, Kind::End}));
  props.mode = SurfaceMode::Angle;
  props.x = 30;
  // Built from the props alone, so no render is needed after changing them.
  const auto range = Surface::a11y_node(props).range;
  EXPECT_EQ(range->min, -180);
  EXPECT_EQ(range->max, 180);
  EXPECT_EQ(range->step, 1);

  // A strip heard as its owner shows it.
  props.mode = SurfaceMode::Strip;
  props.x = 0.75;
  // The reading maps 0 to 1 onto its own range: x = 0.75 is -0.06 + 0.75 * 0.12 = 0.03, and a step
  // is 0.12 / 100 = 0.0012. The text is passed on as given.
  props.reading = Surface::Props::Reading{-0.06, 0.06, "+0.030"};
  const auto read = Surface::a11y_node(props);
  EXPECT_EQ(read.value, "+0.030");
  EXPECT_NEAR(read.range->value, 0.03, 1e-12);
  EXPECT_EQ(read.range->min, -0.06);
  EXPECT_EQ(read.range->max, 0.06);
  EXPECT_NEAR(read.range->step, 0.0012, 1e-12);
}

// A screen reader's value is one gesture to it, kept in the surface's range.
TEST_F(SurfaceTest, AValueSetThroughTheBridgeIsOneGestureThere) {
  struct Case {
    const char* name;
    SurfaceMode mode;
    double from, asked, lands;
  };
  // The asked value is in the units read out, the landing one in those of props.x: in a reading
  // from -0.05 to 0.05, 0.025 is (0.025 + 0.05) / 0.1 = 0.75. A pad asked for 2 stops at 1.
  for (const Case& c : {Case{"pad", SurfaceMode::Pad, 0.5, 0.8, 0.8}, Case{"pad, beyond", SurfaceMode::Pad, 0.5, 2, 1},
                        Case{"angle", SurfaceMode::Angle, 30, -90, -90},
                        Case{"strip in its reading", SurfaceMode::Strip, 0.5, 0.025, 0.75}}) {
    SCOPED_TRACE(c.name);
    props.mode = c.mode;
    if (c.mode == SurfaceMode::Strip) props.reading = Surface::Props::Reading{-0.05, 0.05, "+0.000"};
    props.x = c.from;
    props.y = c.mode == SurfaceMode::Angle ? 0 : 0.5;
    render();
    take();
    QAccessible::queryAccessibleInterface(&surface())->valueInterface()->setCurrentValue(c.asked);
    const auto events = take();
    EXPECT_EQ(kinds(events), (std::vector{Kind::Begin, Kind::Change, Kind::End}));
    EXPECT_NEAR(props.x, c.lands, 1e-9);
  }
}

TEST_F(SurfaceTest, TheOwnerPaintsTheFaceOverTheDarkGround) {
  std::vector<QRectF> painted;
  props.painter = std::make_shared<SurfacePainter>([&](QPainter& painter, const QRectF& bounds) {
    painted.push_back(bounds);
    painter.fillRect(QRectF(0, 0, 10, 10), Qt::red);
  });
  render();
  const QImage picture = deck::testing::render(surface());
  // The face may have been painted before this picture, so only the last call is looked at.
  EXPECT_EQ(painted.back(), QRectF(0, 0, 100, 100));
  EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(picture.pixel(50, 50), QColor::fromRgbF(0.075f, 0.078f, 0.09f).rgb());
}

}  // namespace
}  // namespace ov_ui::surface
