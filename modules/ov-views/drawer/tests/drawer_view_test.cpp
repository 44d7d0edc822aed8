// The drawer over a real model host on the offscreen platform: the panel's
// rows and their controls reaching the model, the empty state's recipes, the
// deck's key, what the drawer follows and when it redraws on its own, and
// pictures of the panel in both finishes.
#include <gtest/gtest.h>
#include <chrono>

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <QVBoxLayout>

#include "drawer_host_fixture.h"
#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/ring.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_ui_testing/spoken.h"
#include "ov_ui_testing/whole_texts.h"
#include "ov_views/shell/midi_ui/learnable.h"
#include "ov_views/shell/modulation/audio_in_strip.h"
#include "ov_views/shell/modulation/modulation_drawer.h"
#include "ov_views/shell/modulation/picker.h"
#include "ov_views/shell/modulation/rack.h"
#include "ov_views/shell/modulation/route_summary.h"
#include "ov_views/shell/modulation/style.h"

namespace ov_views::shell::modulation {
namespace {

using ov_ui::deck::Finish;

// Holds a drawer from the base fixture in a plain window of its own and drives it as a user would.
// A test changes the model directly or through input, settles, calls render() to fetch the
// drawer's current widgets, and then looks them up by object name. State changed by a click is
// readable after settle(), but a popover opened by that click has to be fetched by render() before
// its rows can be found.
class DrawerView : public testing::DrawerHostTest {
 protected:
  void SetUp() override {
    DrawerHostTest::SetUp();
    // A fatal assertion in the base SetUp returns just from that function. Without this check the
    // lines below would carry on with a drawer that may not have been made.
    if (HasFatalFailure()) return;
    // The callback counts the drawer's redraw notifications. It captures this fixture, so TearDown
    // cancels it before the fixture's members go. Tests that measure redraws set the counter to
    // zero right before the step they measure.
    redraws = drawer->observe([this] { ++redrawn; });
    window = new QWidget;
    window->setObjectName("test-panel");
    window->resize(1060, 640);
    auto* column = new QVBoxLayout(window);
    // With no margins the panel is as wide as the window, so a test that resizes the window to 720
    // lays the panel out at 720.
    column->setContentsMargins(0, 0, 0, 0);
    ov_ui::adopt_window(window);
    ov_ui_testing::show_active(window);
  }
  // The order matters. The window goes first, taking the bar, the content and whatever else a test
  // parented to it, while the drawer behind them is still alive. The subscription ends next, and
  // then the base takes the rest down. If SetUp stopped early the pointer is still null, and
  // deleting null does nothing.
  void TearDown() override {
    delete window.data();
    redraws.cancel();
    DrawerHostTest::TearDown();
  }
  // The panel as the panel window shows it: its bar over its content.
  void render() {
    // Building and adopting the pieces happens inside one update, so the toolkit sees the bar, the
    // content and the overlay change together. The method can be called as often as a test likes,
    // since a piece already in the window is left where it is.
    ov_ui::update([this] {
      QWidget* bar = drawer->panel_bar(nullptr);
      QWidget* content = drawer->panel_content();
      for (QWidget* piece : {bar, content}) {
        // Only a piece with another parent is adopted. Adding one that is already in the layout
        // again would move it behind its neighbour and could put the content above the bar.
        if (piece->parentWidget() != window) {
          piece->setParent(window);
          window->layout()->addWidget(piece);
          piece->show();
        }
      }
      // The content takes the height the bar leaves over. The cast holds because SetUp gave the
      // window a QVBoxLayout and nothing here replaces it.
      static_cast<QVBoxLayout*>(window->layout())->setStretchFactor(content, 1);
      // The drawer returns null when it has nothing to lay over the panel. An overlay stays out of
      // the layout: it gets the whole window rectangle and is raised, so that it lies over the bar
      // and the content instead of pushing them aside.
      if (QWidget* overlay = drawer->panel_overlay(window)) {
        overlay->setParent(window);
        overlay->setGeometry(window->rect());
        overlay->show();
        overlay->raise();
      }
    });
    settle();
  }
  // Reads the name through Qt's accessibility interface, the same way a screen reader gets it, and
  // not from a property of the widget. The widget has to exist, so callers pass an id they expect
  // to be shown.
  static std::string accessible_name(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).toStdString();
  }
  // Anywhere in the application: the kit's overlays live in their own host.
  template <class W = QWidget>
  static W* anywhere(const std::string& id) {
    // Takes the first visible match of the wanted type under one of the top-level windows. The
    // visibility test matters because a hidden widget may carry the same id as the shown one. Null
    // means nothing suitable is on screen.
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QWidget* found : top->findChildren<QWidget*>(QString::fromStdString(id)))
        if (auto* typed = dynamic_cast<W*>(found); typed && typed->isVisible()) return typed;
    return nullptr;
  }
  template <class W = QWidget>
  W* element(const std::string& id) const {
    // Searches the panel window alone, so a popover hosted in another window is not found here;
    // anywhere() serves for those. Hidden widgets are skipped, which is why a null result can be
    // read as "the panel does not show this".
    for (QWidget* found : window->findChildren<QWidget*>(QString::fromStdString(id)))
      if (auto* typed = dynamic_cast<W*>(found); typed && typed->isVisibleTo(window)) return typed;
    return nullptr;
  }
  // Slots count from 0 while parameter keys count from 1: set(0, false, "Rate", 1.5) writes
  // mod1Rate. The value goes straight into the model without an intent, so a test calls render()
  // or settles before it expects the drawer to show it.
  void set(std::uint32_t slot, bool global, std::string_view field, double value) {
    const std::string key = "mod" + std::to_string(slot + 1) + std::string(field);
    const auto at = ov_model::index(param(key));
    if (global) {
      // A route kept across looks has its values in a bank of its own. The same slot number can
      // therefore hold two different routes, one here and one in the look.
      model().state.global_values[at] = value;
    } else {
      // Both banks of the look get the number, so that code reading the base value and code
      // reading the current value agree.
      model().base_values[at] = value;
      model().values[at] = value;
    }
  }
  // Turns a destination key into the number the Target parameter holds, which is its position in
  // the schema's list. An unknown key fails the test by name and gives 0, which leaves the route
  // without a target, and the test runs on.
  double destination(std::string_view key) {
    const auto& keys = model().core->schema().modulation_destination_keys;
    // The search starts at 1 because 0 is the value route() writes for "no destination".
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (keys[i] == key) return double(i);
    ADD_FAILURE() << key;
    return 0;
  }
  // Writes the four values that make a route: where it goes, its source shape, its depth and that
  // it is on. Shapes such as 0, 1 and 3 are waves, while 6 is a sound route, whose Audio value
  // then says what it listens to.
  void route(std::uint32_t slot, bool global, std::string_view target, double shape, double depth) {
    set(slot, global, "Target", target.empty() ? 0 : destination(target));
    set(slot, global, "Shape", shape);
    set(slot, global, "Depth", depth);
    set(slot, global, "Enabled", 1);
  }
  // A wave and a sound route of this look (the third bypassed), one kept
  // across looks without a destination.
  void several_routes() {
    // Slot 0 shows up in widget ids as look/1, slot 1 as look/2 and so on. Being the first row, it
    // is also the one selected until a test chooses another.
    route(0, false, "flicker", 0, 0.6);
    set(0, false, "Rate", 1.5);
    route(1, false, "bloom", 6, 0.4);
    set(1, false, "Audio", 7);
    // route() switches the slot on, so the bypass has to be written after it.
    route(2, false, "wobble", 1, -0.3);
    set(2, false, "Enabled", 0);
    // A global slot has its own ids: slot 4 here becomes modulation/global/5, and there is no
    // look/5 beside it.
    route(4, true, "", 3, 0.5);
  }
  // The panel on the window colour of its finish.
  void shoot(Finish finish, const std::string& name) {
    // The finish passed in picks the ground colour and the file's suffix, nothing more. Callers
    // set the same finish on the theme first, or the widgets would be drawn in one finish on the
    // ground of the other.
    const bool black = finish == Finish::Black;
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, black ? QColor(0x1d, 0x1e, 0x22) : QColor(0xe8, 0xe6, 0xe1));
    window->setPalette(palette);
    render();
    ov_ui_testing::save_png(window, name + (black ? "-black" : "-silver"));
  }
  // Tells the model that the panel is showing. render() puts the widgets on screen without the
  // model knowing, and the drawer's animation depends on what the model says.
  void show_panel() { model_host->dispatch_system(ov_model::intent::Perform{
      ov_model::perform_controller::intent::ShowPerformPanel{"modulation"}}); }

  ov_ui::Subscription redraws;
  // Notifications counted since the last reset by a test.
  int redrawn = 0;
  // A QPointer turns null when the window is destroyed, so TearDown cannot delete it twice.
  QPointer<QWidget> window;
};

// Checks the full set of parts for a mixed panel: a wave route, a sound route, a bypassed one and
// one kept across looks without a destination. The ids prove the parts are there, and the
// accessible names prove they are wired to the right route.
TEST_F(DrawerView, RowsBySectionWithTheirParts) {
  several_routes();
  render();
  for (const char* id : {"modulation/bank/look", "modulation/bank/global", "modulation/route/look/1",
                         "modulation/route/look/2", "modulation/route/look/3", "modulation/route/global/5",
                         "modulation/look/1/enabled", "modulation/look/1/source", "modulation/look/1/scope",
                         "modulation/look/1/amount/slider", "modulation/look/1/amount", "modulation/look/1/target",
                         "modulation/look/1/menu", "modulation/global/5/target", "modulation/sound-chip",
                         "modulation/add-route", "modulation/routes-menu", "drawer/bar", "drawer/guide"})
    EXPECT_NE(element(id), nullptr) << id;
  // The empty state and the rows exclude each other: with routes present the recipes are gone.
  EXPECT_EQ(element("modulation/empty"), nullptr);
  // The name is put together from the section, the slot counted from 1, the source, the target and
  // the amount. Slot 4 with shape 3, no target and depth 0.5 reads "Every Look modulator 5, Square
  // to unassigned, amount +50%".
  EXPECT_EQ(accessible_name(element("modulation/route/global/5")),
            "Every Look modulator 5, Square to unassigned, amount +50%");
  // The small picture is named after the kind of source: slot 1 has shape 6 and shows a response,
  // slot 0 has shape 0 and shows a wave.
  EXPECT_EQ(accessible_name(element("modulation/look/2/scope")), "Modulator response");
  EXPECT_EQ(accessible_name(element("modulation/look/1/scope")), "Modulator wave");

  // The bypassed route's columns fade; its keys do not.
  const auto opacity = [&](const char* row) {
    // The fade sits on the container of the columns, three parents above the source chip, so the
    // climb depends on how a row nests its widgets. A container without an opacity effect counts
    // as fully opaque.
    auto* columns = element(std::string(row) + "/source")->parentWidget()->parentWidget()->parentWidget();
    auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(columns->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
  };
  EXPECT_DOUBLE_EQ(opacity("modulation/look/1"), 1.0);
  EXPECT_DOUBLE_EQ(opacity("modulation/look/3"), 0.55);

  // A This Look route's amount is learnable as its slot's depth; an Every Look one is not.
  const auto outline_of = [&](const char* id) -> const midi_ui::learnable::Outline* {
    // The outline is a sibling of the control it belongs to and not its child. The search
    // therefore goes through the parent's children and matches on control(), because neighbouring
    // controls may have outlines of their own.
    QWidget* holder = element(id);
    if (holder == nullptr) return nullptr;
    for (QObject* sibling : holder->parentWidget()->children())
      if (auto* found = dynamic_cast<midi_ui::learnable::Outline*>(sibling); found && found->control() == holder)
        return found;
    return nullptr;
  };
  const auto* depth = outline_of("modulation/look/2/amount/learn");
  ASSERT_NE(depth, nullptr);
  // The binding names the parameter by its key: row 2 of the look is slot 1, whose depth is
  // mod2Depth.
  EXPECT_EQ(depth->target(), ov_midi::binding::Target(ov_midi::binding::target::Parameter{"mod2Depth"}));
  EXPECT_EQ(outline_of("modulation/global/5/amount/learn"), nullptr);

  for (const Finish finish : {Finish::Silver, Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    render();
    ov_ui_testing::save_png(window, finish == Finish::Black ? "drawer-panel-black" : "drawer-panel-silver");
  }
}

// A screen reader hears each chip's source or target, the amount as the
// field shows it (and sets it in those units), and each value field once
// named "value".
TEST_F(DrawerView, TheRouteRowIsHeardAsItReads) {
  several_routes();
  render();
  const auto& m = model_host->model();
  const auto interface = [&](const std::string& id) { return QAccessible::queryAccessibleInterface(element(id)); };
  // The prefix carries the number a user sees, the slot the one the model uses, so 1 goes with 0
  // and 5 with 4.
  struct Case {
    const char* prefix;
    std::uint32_t slot;
    bool global;
  };
  for (const Case c : {Case{"modulation/look/1", 0, false}, Case{"modulation/look/2", 1, false},
                       Case{"modulation/global/5", 4, true}}) {
    SCOPED_TRACE(c.prefix);
    const std::string prefix = c.prefix;
    // The expected texts come from the summary of the same route in the model. The check is that
    // the chips say what the summary says, whatever the wording of a source or a target.
    const auto route = RouteSummary::read(m, c.slot, c.global);
    // A route without a destination has no target text, and its chip then reads as an invitation
    // to choose one. The third case, global slot 4, takes this branch.
    const std::string target = route.target.value_or("Choose a control");
    for (const auto& [chip, held] :
         {std::pair{prefix + "/source", route.source}, std::pair{prefix + "/target", target}}) {
      EXPECT_EQ(interface(chip)->text(QAccessible::Value).toStdString(), held) << chip;
      EXPECT_EQ(interface(chip)->text(QAccessible::Description).toStdString(), held) << chip << ": the bridge's carrier";
    }

    // The knob description built for this slot supplies the shown text, the value and the range in
    // the units a user types. The slider's accessible interface has to match it in those units,
    // not in the raw depth of -1 to 1.
    const SmallKnob knob = rack::amount_knob(Slot{&m, c.slot, c.global});
    QAccessibleInterface* amount = interface(prefix + "/amount/slider");
    ASSERT_TRUE(amount && amount->valueInterface());
    EXPECT_EQ(amount->text(QAccessible::Value).toStdString(), knob.value_text);
    EXPECT_NEAR(amount->valueInterface()->currentValue().toDouble(), knob.entry_value, 1e-9);
    EXPECT_DOUBLE_EQ(amount->valueInterface()->minimumValue().toDouble(), knob.entry_range.minimum);
    EXPECT_DOUBLE_EQ(amount->valueInterface()->maximumValue().toDouble(), knob.entry_range.maximum);
    EXPECT_EQ(interface(prefix + "/amount")->text(QAccessible::Name).toStdString(), "Amount value");
    // Half the reach upwards is half the depth.
    ov_ui::update([&] { amount->valueInterface()->setCurrentValue(knob.entry_range.maximum / 2); });
    settle();
    // Setting half of the range's maximum has to leave a depth of 0.5, for the wave, the sound and
    // the unassigned route alike. The top of the entry range thus stands for depth 1, and a value
    // set by a screen reader is converted back before it reaches the model.
    EXPECT_NEAR((Slot{&m, c.slot, c.global}.value("Depth")), 0.5, 1e-9);
    render();
  }

  // The detail's knob fields, named once.
  QWidget* rate = nullptr;
  // The lookup asks for the entry's type as well as its id and passes over hidden ones, so it is
  // the number field in the open detail whose name is checked.
  for (auto* entry : window->findChildren<ov_ui::numeric_entry::NumericEntry*>("modulation/look/1/rate"))
    if (entry->isVisibleTo(window)) rate = entry;
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(accessible_name(rate), "Rate value");
}

// Each stop Tab reaches in the panel is a control a screen reader can name;
// the scroll areas of the panel and of the picker over it are none.
TEST_F(DrawerView, EveryTabStopIsAControl) {
  several_routes();
  render();
  // Collects the stops that are a scroll area or sit directly inside one, as a viewport does.
  // Returning names instead of a count makes a failure say which widget took the focus.
  const auto areas = [&] {
    std::vector<std::string> found;
    for (QWidget* stop : ov_ui::tab_order(window))
      if (dynamic_cast<QAbstractScrollArea*>(stop) || dynamic_cast<QAbstractScrollArea*>(stop->parentWidget()))
        found.push_back(stop->objectName().toStdString());
    return found;
  };
  // Guards the loop below, which would pass without checking anything if the tab order came back
  // empty.
  EXPECT_GT(ov_ui::tab_order(window).size(), 10u);
  for (QWidget* stop : ov_ui::tab_order(window))
    EXPECT_FALSE(accessible_name(stop).empty())
        << stop->metaObject()->className() << " " << stop->objectName().toStdString();
  EXPECT_EQ(areas(), std::vector<std::string>{});
  auto* chip = element("modulation/look/1/target");
  ov_ui_testing::mouse_click(chip, chip->rect().center());
  settle();
  render();
  // The picker must really be open here, or the second look at the scroll areas would repeat the
  // first one.
  ASSERT_NE(anywhere("modulation/destination-list"), nullptr);
  EXPECT_EQ(areas(), std::vector<std::string>{});
}

TEST_F(DrawerView, RowControlsEditTheModel) {
  several_routes();
  render();
  const auto& m = model_host->model();

  // Keys are sent to the window and land on the widget with the focus, so focusing the key first
  // decides what Space presses.
  element("modulation/look/1/enabled")->setFocus(Qt::TabFocusReason);
  ov_ui_testing::key_click(window, "space");
  settle();
  EXPECT_FALSE(m.modulator_enabled(0, false)) << "the on/off key bypasses";

  // One wheel notch: a whole gesture of 0.02 of the travel.
  const double before = (Slot{&m, 0, false}.value("Depth"));
  auto* slider = element("modulation/look/1/amount/slider");
  // An angle of 120 is one notch of a standard wheel. The travel from -1 to 1 is 2 wide, so 0.02
  // of it is 0.04, and the depth goes from 0.6 to 0.64.
  ov_ui_testing::wheel(slider, slider->rect().center(), {{}, {0, 120}});
  settle();
  EXPECT_NEAR((Slot{&m, 0, false}.value("Depth")), before + 0.04, 1e-9) << "a wave's travel is the depth -1..1";
  // The wheel has no release event to end a drag, so the gesture has to be closed by the time
  // things settle. One left open would still be pending when the next control is used.
  EXPECT_FALSE(drawer->state()->knob_gesture());

  // A row takes the selection; Delete on it removes the route.
  render();
  auto* row = element("modulation/route/look/3");
  // A point 4 pixels in from the corner hits the row itself and none of the chips or keys in it,
  // which would take the click for themselves.
  ov_ui_testing::mouse_click(row, {4, 4});
  settle();
  EXPECT_EQ(drawer->state()->selected(), (RouteKey{2, false}));
  row->setFocus(Qt::TabFocusReason);
  ov_ui_testing::key_click(window, "delete");
  settle();
  // The model loses the route as soon as the key is handled. The row disappears with the render
  // that follows, which is why the two are checked in that order.
  EXPECT_FALSE(m.modulator_visible(2, false));
  render();
  EXPECT_EQ(element("modulation/route/look/3"), nullptr);
}

TEST_F(DrawerView, DetailOfTheSelectedRoute) {
  several_routes();
  render();
  // The first row is selected until another is chosen.
  ASSERT_NE(element("modulation/look/1/detail"), nullptr);
  // One detail is open at a time, so the second route shows none while the first is selected.
  EXPECT_EQ(element("modulation/look/2/detail"), nullptr);
  for (const char* id : {"modulation/look/1/rate", "modulation/look/1/rate/knob", "modulation/look/1/rate/hint",
                         "modulation/look/1/sweep"})
    EXPECT_NE(element(id), nullptr) << id;
  EXPECT_EQ(element("modulation/look/1/scroll"), nullptr) << "no scroll while the wave runs over time";
  // The destination's limits stand under the sweep bar's ends, also in a
  // row whose items were measured before they were aligned (as items made
  // anew are once the row is laid out before the detail sets them).
  for (const auto& [width, measured_first] : {std::pair{1060, false}, {1600, false}, {1200, true}}) {
    SCOPED_TRACE(width);
    window->resize(width, 640);
    if (QWidget* row = element("modulation/look/1/sweep/limits"); row && measured_first) {
      auto* line = static_cast<QBoxLayout*>(row->layout());
      for (int i = 0; i < line->count(); ++i) {
        QWidget* part = line->itemAt(i)->widget();
        // Removing a widget and inserting it at the same index gives it a new layout item. Asking
        // that item for its maximum size straight away makes it measure itself before an alignment
        // is set, which is the order the check is after.
        line->removeWidget(part);
        line->insertWidget(i, part);
        (void)line->itemAt(i)->maximumSize();
      }
    }
    render();
    // Gives the left and right edge in window coordinates, so that widgets with different parents
    // can be compared. A missing widget gives -1 for both.
    const auto edges = [this](const char* id) {
      QWidget* w = element(id);
      const int left = w ? w->mapTo(window, QPoint(0, 0)).x() : -1;
      return std::pair{left, left + (w ? w->width() : 0)};
    };
    const auto bar = edges("modulation/look/1/sweep/bar");
    // The lower limit is compared by its left edge and the upper one by its right edge, since
    // those are the sides that line up with the ends of the bar. One pixel is allowed for
    // rounding.
    EXPECT_NEAR(edges("modulation/look/1/sweep/min").first, bar.first, 1);
    EXPECT_NEAR(edges("modulation/look/1/sweep/max").second, bar.second, 1);
    // What the route sweeps stands in the middle, between them.
    const auto sweep = edges("modulation/look/1/sweep/text");
    EXPECT_NEAR((sweep.first + sweep.second) / 2.0, (bar.first + bar.second) / 2.0, 4);
  }
  // Back to the fixture's size, so the rest of the test does not depend on the last width tried
  // above.
  window->resize(1060, 640);
  render();

  // Resetting the rate knob puts it back to half a cycle a second.
  auto* knob = element("modulation/look/1/rate/knob");
  // Delete acts on whatever has the focus. On the knob it resets the rate, here from 1.5 to 0.5,
  // while on a row the same key removes the route.
  knob->setFocus(Qt::TabFocusReason);
  ov_ui_testing::key_click(window, "delete");
  settle();
  EXPECT_NEAR((Slot{&model_host->model(), 0, false}.value("Rate")), 0.5, 1e-6);

  // A sound route's detail shows what it hears instead of a rate.
  ov_ui::update([&] { drawer->state()->select({1, false}); });
  render();
  EXPECT_NE(element("modulation/look/2/audio-scope"), nullptr);
  EXPECT_EQ(element("modulation/look/2/rate"), nullptr);
  ov_ui_testing::save_png(window, "drawer-detail-sound");
}

TEST_F(DrawerView, SourcePopoverAndRouteMenu) {
  several_routes();
  render();
  const auto& m = model_host->model();
  auto* chip = element("modulation/look/1/source");
  ov_ui_testing::mouse_click(chip, chip->rect().center());
  settle();
  // The click changes the drawer's state, and this render then asks for the overlay that goes with
  // it. Without it the lookups below would find no popover.
  render();
  ASSERT_TRUE(drawer->state()->overlay());
  auto* frequency = anywhere("modulation/source/10");
  ASSERT_NE(frequency, nullptr) << "the source popover lists the sources";
  QWidget* picker = anywhere("modulation/look/1/source-picker");
  ASSERT_NE(picker, nullptr);
  // A screen reader hears each group's heading, as written, before its sources.
  const auto heard = ov_ui_testing::spoken(picker, {QAccessible::Heading});
  // An assertion, because front() on an empty list is undefined. The first heading being the group
  // "Oscillators" also shows that the popover's own title is not announced as a heading before it.
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), (ov_ui_testing::Spoken{QAccessible::Heading, "Oscillators"}));
  ov_ui_testing::save_png(window->window(), "drawer-source-popover");
  ov_ui_testing::mouse_click(frequency, {10, 10});
  settle();
  // Choosing a sound source writes two values. Row 10 turns the route's shape from 0 into 6 and
  // sets Audio to 5; in this list the row number of a sound source is its Audio value plus 5.
  EXPECT_EQ((Slot{&m, 0, false}.value("Shape")), 6);
  EXPECT_EQ((Slot{&m, 0, false}.value("Audio")), 5);
  EXPECT_FALSE(drawer->state()->overlay()) << "a choice closes the popover";

  // The route menu of a route kept across looks saves it with this look.
  auto* row = element("modulation/route/global/5");
  // A right click near the row's corner opens the menu of the row and not that of a chip in it.
  ov_ui_testing::mouse_click(row, {4, 4}, Qt::RightButton);
  settle();
  render();
  ASSERT_TRUE(drawer->state()->overlay());
  EXPECT_EQ(drawer->state()->overlay()->kind, OverlayKind::RouteMenu);
  ASSERT_NE(anywhere("modulation/route-menu"), nullptr);
  ov_ui_testing::key_click(window, "escape");
  settle();
  render();
  EXPECT_FALSE(drawer->state()->overlay()) << "Escape closes it without an intent";
  // Escape must leave the route as it was: the slot is still in use after the menu has gone.
  EXPECT_TRUE(m.modulator_visible(4, true));
}

TEST_F(DrawerView, AddingARouteAsksWhatMovesThenWhatDrivesIt) {
  render();
  auto* add = element("modulation/add-route");
  ov_ui_testing::mouse_click(add, add->rect().center());
  settle();
  render();
  ASSERT_NE(anywhere("modulation/add-popover"), nullptr);
  ASSERT_NE(anywhere("modulation/destination-list"), nullptr);
  settle();  // the search field takes focus two turns later
  ov_ui_testing::save_png(window->window(), "drawer-destination-picker");
  EXPECT_NE(QApplication::focusWidget(), nullptr);

  // Down once from the second line, then Return: the third destination.
  const auto& m = model_host->model();
  // Builds the same list of lines the popover shows, to learn which destination stands at position
  // 2. index_at() turns a position in the list into the number the Target parameter holds, and the
  // two need not be equal.
  const auto lines = picker::picker_lines(m, 0, std::nullopt, "", {});
  const auto third = picker::index_at(lines, 2);
  ASSERT_TRUE(third);
  ov_ui_testing::key_click(window, "down");
  settle();
  render();
  // Positions count from 0. The picker opens with the highlight on position 1, and one press of
  // Down takes it to 2.
  EXPECT_EQ(drawer->state()->highlighted, std::optional<std::size_t>(2));
  ov_ui_testing::key_click(window, "enter");
  settle();
  render();
  // The route exists as soon as its destination is chosen, before the source is known. The overlay
  // then changes from the picker to the source step in place of closing.
  ASSERT_TRUE(m.modulator_visible(0, false));
  EXPECT_EQ((Slot{&m, 0, false}.value("Target")), double(*third));
  ASSERT_TRUE(drawer->state()->overlay());
  EXPECT_EQ(drawer->state()->overlay()->kind, OverlayKind::NewRouteSource);

  // Row 1 of this short list is the beat: it gives shape 6 and Audio 7, and the new route has a
  // depth of 0.3. The choice ends the sequence, so no overlay is left.
  auto* beat = anywhere("modulation/add-source/1");
  ASSERT_NE(beat, nullptr);
  ov_ui_testing::mouse_click(beat, {10, 10});
  settle();
  EXPECT_EQ((Slot{&m, 0, false}.value("Shape")), 6);
  EXPECT_EQ((Slot{&m, 0, false}.value("Audio")), 7);
  EXPECT_NEAR((Slot{&m, 0, false}.value("Depth")), 0.3, 1e-6);
  EXPECT_FALSE(drawer->state()->overlay());
}

// WCAG's contrast of two colours, 1 to 21.
double contrast(QColor a, QColor b) {
  // Contrast compares light, not stored colour values. Each channel is made linear first and then
  // weighted, green most and blue least, as the eye sees them.
  const auto luminance = [](QColor c) {
    // The sRGB curve has two parts: a straight line for very dark values and a power above
    // 0.04045. Using the power alone would misjudge near-black colours, which the black finish has
    // many of.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // Taking the lighter over the darker makes the order of the arguments irrelevant. White on black
  // gives 1.05 / 0.05 = 21, and two equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a list row shows near its right end, as the window draws it.
QColor ground_of(QWidget* row) {
  // Grabs the whole window so the row is seen with whatever is painted around and beneath it. The
  // sample lies 3 pixels from the right edge and 2 from the top, a spot chosen to show the ground
  // and not the row's text.
  QWidget* panel = row->window();
  const QImage shot = panel->grab().toImage();
  // The picture is in device pixels while the widget's coordinates are not, hence the factor: at a
  // ratio of 2, the point (300, 40) is read at (600, 80).
  return shot.pixelColor(row->mapTo(panel, QPoint(row->width() - 3, 2)) * shot.devicePixelRatio());
}

// "What drives it?" by the keys alone: it opens on its first row, the
// arrows go from row to row and stop at the ends, the row with the keys is
// lit, Return chooses and Escape closes it, the keys back on Add modulator.
TEST_F(DrawerView, TheSourceStepIsWorkedByTheKeys) {
  render();
  const auto& m = model_host->model();
  QWidget* add = element("modulation/add-route");
  ASSERT_NE(add, nullptr);
  // No focus gives the word "nothing", so a failed comparison prints something readable and a null
  // widget is not touched.
  const auto focused = [] {
    QWidget* now = QApplication::focusWidget();
    return now ? now->objectName().toStdString() : std::string("nothing");
  };
  // Add modulator by Return, the destination by Return: the step follows.
  const auto open_step = [&] {
    // Two presses of Return lead here: the first opens the destination picker, the second takes
    // the destination it highlights. The extra settle after each render gives the focus time to
    // move into what has just opened. Each run adds a route, so the first leaves slot 0 in use and
    // the second fills slot 1.
    add->setFocus(Qt::TabFocusReason);
    ov_ui_testing::key_click(window, "enter");
    settle();
    render();
    settle();
    ov_ui_testing::key_click(window, "enter");
    settle();
    render();
    settle();
    ASSERT_TRUE(drawer->state()->overlay());
    ASSERT_EQ(drawer->state()->overlay()->kind, OverlayKind::NewRouteSource);
  };
  open_step();
  EXPECT_EQ(focused(), "modulation/add-source/0");
  struct Step {
    const char* key;
    const char* lands;
  };
  // Starting on row 0, the steps land on 1, 2, 2 and 1. The repeated 2 shows that Down on the last
  // of the three rows stays there and does not wrap to the top.
  for (const Step step : {Step{"down", "modulation/add-source/1"}, Step{"down", "modulation/add-source/2"},
                          Step{"down", "modulation/add-source/2"}, Step{"up", "modulation/add-source/1"}}) {
    ov_ui_testing::key_click(window, step.key);
    settle();
    render();
    EXPECT_EQ(focused(), step.lands) << step.key;
  }
  // The last step left the keys on row 1, so row 2 serves as the unlit neighbour. Measuring the
  // drawn colours catches a highlight that is set but hardly visible.
  EXPECT_GT(contrast(ground_of(anywhere("modulation/add-source/1")), ground_of(anywhere("modulation/add-source/2"))),
            1.12)
      << "the row with the keys is lit";
  ov_ui_testing::save_png(window->window(), "drawer-source-step");
  ov_ui_testing::key_click(window, "escape");
  settle();
  render();
  EXPECT_FALSE(drawer->state()->overlay()) << "Escape closes the step";
  EXPECT_EQ(focused(), "modulation/add-route") << "and gives the keys back";
  // Closing the step does not take back the route. Its destination was already chosen, so slot 0
  // stays in use as a plain wave of shape 0, and the next run below works on slot 1.
  EXPECT_EQ((Slot{&m, 0, false}.value("Shape")), 0) << "the route keeps the source it was added with";

  // Return chooses the row with the keys.
  open_step();
  // One press moves from row 0 to row 1, and Return then takes the beat for the route in slot 1.
  ov_ui_testing::key_click(window, "down");
  settle();
  ov_ui_testing::key_click(window, "enter");
  settle();
  render();
  EXPECT_FALSE(drawer->state()->overlay());
  EXPECT_EQ((Slot{&m, 1, false}.value("Shape")), 6) << "Beat";
  EXPECT_EQ((Slot{&m, 1, false}.value("Audio")), 7);
  EXPECT_EQ(focused(), "modulation/add-route");
}

// The source popover is titled as the destination picker is, and opens on
// the route's own source.
TEST_F(DrawerView, TheSourcePopoverIsTitledAndStartsOnTheSource) {
  several_routes();
  render();
  QWidget* chip = element("modulation/look/2/source");
  chip->setFocus(Qt::TabFocusReason);
  ov_ui_testing::key_click(window, "enter");
  settle();
  render();
  // The focus moves to the current source after the popover has been shown, so a second settle
  // comes before the focus is read.
  settle();
  auto* title = anywhere<ov_ui::deck::DeckText>("modulation/look/2/source-picker/title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->props().text.toStdString(), "SOURCE");
  QWidget* now = QApplication::focusWidget();
  // The route in slot 1 listens to Audio 7, and 7 + 5 is row 12. Pressing Up goes to row 11, and
  // choosing it writes Audio 6.
  EXPECT_EQ(now ? now->objectName().toStdString() : "nothing", "modulation/source/12") << "Beat sync";
  ov_ui_testing::key_click(window, "up");
  settle();
  ov_ui_testing::key_click(window, "enter");
  settle();
  EXPECT_EQ((Slot{&model_host->model(), 1, false}.value("Audio")), 6) << "Hits, the row above";
  // Compares the widget itself and not its name, so the chip has to survive the change of source
  // as the same object.
  EXPECT_EQ(QApplication::focusWidget(), chip) << "the keys go back to the chip";
}

// In a panel window too small to hold it, the source popover still opens
// whole below the panel's keys: its title, set apart from the first group's
// heading, that heading and the route's own source all in view, none of it
// over the keys.
TEST_F(DrawerView, TheSourcePopoverOpensWholeBelowThePanelsKeys) {
  several_routes();
  // A window 330 pixels high has too little room under the header for the popover, which is the
  // case this test is about.
  window->resize(760, 330);
  render();
  QWidget* chip = element("modulation/look/2/source");
  ASSERT_NE(chip, nullptr);
  ov_ui_testing::mouse_click(chip, chip->rect().center());
  settle();
  render();
  settle();
  auto* popover = anywhere("modulation/source-popover");
  ASSERT_NE(popover, nullptr);
  // Global coordinates are needed because the popover may live in a window of its own, where
  // positions relative to the panel would mean nothing.
  const auto on_screen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint()), w->size()); };
  const QRect shown = on_screen(popover);
  const QWidget* header = element("modulation/header");
  ASSERT_NE(header, nullptr);
  EXPECT_GE(shown.top(), on_screen(header).bottom()) << "clear of the panel's keys";
  const std::string list = "modulation/look/2/source-picker";
  QWidget* title = anywhere(list + "/title");
  QWidget* first_group = anywhere(list + "/group/0");
  QWidget* current = anywhere("modulation/source/12");  // Beat sync
  ASSERT_TRUE(title && first_group && current);
  for (const QWidget* part : {title, first_group, current})
    EXPECT_TRUE(shown.contains(on_screen(part))) << part->objectName().toStdString() << " in view";
  // QRect's bottom() is the last row inside the rectangle. With a title ending at 119 and a
  // heading starting at 125 the difference is 6, which leaves the 5 rows from 120 to 124 free
  // between them.
  EXPECT_GE(on_screen(first_group).top() - on_screen(title).bottom(), 6) << "the title stands apart";
  EXPECT_NE(dynamic_cast<ov_ui::deck::DeckText*>(title)->props().color,
            dynamic_cast<ov_ui::deck::DeckText*>(first_group)->props().color)
      << "and reads as no group heading";
  QWidget* now = QApplication::focusWidget();
  EXPECT_EQ(now ? now->objectName().toStdString() : "nothing", "modulation/source/12");
}

// Every popover of the panel, the destination picker with its search field
// among them, opens below the panel's keys and on the screen: whole past the
// edge of a panel window too small to hold it. None covers the keys, the
// "Add modulator" key among them.
TEST_F(DrawerView, EveryPopoverOpensWholeBelowThePanelsKeys) {
  several_routes();
  // Pairs the key that opens a popover with the popover's id. A popover added to the panel gets
  // the same checks by a further line here.
  const struct {
    const char* opener;
    const char* popover;
  } cases[] = {{"modulation/look/1/target", "modulation/destination-popover"},
               {"modulation/add-route", "modulation/add-popover"},
               {"modulation/sound-chip", "modulation/sound-popover"},
               {"drawer/guide", "drawer/guide/popover"},
               {"modulation/look/2/source", "modulation/source-popover"}};
  const auto on_screen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint()), w->size()); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.popover);
    // Every round starts again from the small window, whatever the popover before it did to the
    // layout.
    window->resize(760, 330);
    render();
    QWidget* opener = element(c.opener);
    ASSERT_NE(opener, nullptr);
    ov_ui_testing::mouse_click(opener, opener->rect().center());
    settle();
    render();
    settle();
    QWidget* popover = anywhere(c.popover);
    ASSERT_NE(popover, nullptr);
    const QRect shown = on_screen(popover);
    const QWidget* header = element("modulation/header");
    ASSERT_NE(header, nullptr);
    EXPECT_GE(shown.top(), on_screen(header).bottom()) << "clear of the panel's keys";
    EXPECT_TRUE(popover->screen()->availableGeometry().contains(shown)) << "on the screen";
    // Two outcomes are accepted: the popover fits inside the panel window, or it has a window of
    // its own. One that sticks out while still part of the panel window would be clipped at its
    // edge.
    EXPECT_TRUE(on_screen(window).contains(shown) || popover->window() != window->window())
        << "a window of its own where the panel window cannot hold it";
    // Closed through the state and not by Escape, so the round does not depend on how a particular
    // popover handles keys. The assertion below makes sure nothing still lies over the panel when
    // the next opener is clicked.
    ov_ui::update([&] { drawer->state()->close_overlay(); });
    settle();
    render();
    ASSERT_FALSE(drawer->state()->overlay());
  }
}

TEST_F(DrawerView, AnExistingRoutesPickerScrollsOnlyUpAndDownAndShowsItsHighlight) {
  several_routes();
  for (const Finish finish : {Finish::Silver, Finish::Black}) {
    SCOPED_TRACE(finish == Finish::Black ? "black" : "silver");
    // The finish belongs to the theme and outlives the widgets, so the test puts Silver back at
    // its end.
    ov_ui::deck::Theme::set_finish(finish);
    render();
    auto* chip = element("modulation/look/1/target");
    ASSERT_NE(chip, nullptr);
    ov_ui_testing::mouse_click(chip, chip->rect().center());
    settle();
    render();
    settle();  // the search field takes focus two turns later
    // The letters go to whatever has the focus, so they reach the query only once the search field
    // has taken it. The check on the query below confirms that all three arrived.
    for (const char* letter : {"e", "x", "p"}) ov_ui_testing::key_click(window, letter);
    settle();
    render();
    settle();
    ASSERT_EQ(drawer->state()->destination_query, "exp");

    auto* list = anywhere<QScrollArea>("modulation/destination-list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0) << "typing never scrolls the list sideways";
    // Content no wider than the viewport leaves nothing to scroll sideways, which is a stronger
    // statement than the bar standing at 0.
    EXPECT_LE(list->widget()->width(), list->viewport()->width());
    int cut = 0;
    for (QWidget* widget : list->widget()->findChildren<QWidget*>()) {
      auto* text = dynamic_cast<ov_ui::deck::DeckText*>(widget);
      if (!text || !text->isVisibleTo(list) || text->props().text.isEmpty()) continue;
      EXPECT_GE(text->mapTo(list->viewport(), QPoint(0, 0)).x(), 0) << text->props().text.toStdString();
      // Text widths are fractions and widget widths are whole pixels, so half a pixel is let
      // through: 80.4 in a width of 80 passes, 80.6 counts as cut.
      if (text->natural_width() > text->width() + 0.5f) {
        ADD_FAILURE() << "cut without an ellipsis: " << text->props().text.toStdString();
      } else if (text->props().text.endsWith(QString::fromUtf8("\u2026"))) {
        ++cut;
      }
    }
    // Shows that the list held texts too long for it. Otherwise the loop above could pass on short
    // lines alone.
    EXPECT_GT(cut, 0) << "the long hints end with an ellipsis";

    // Down moves the highlight onto a line that stands out from the others.
    ov_ui_testing::key_click(window, "down");
    settle();
    render();
    settle();
    const auto& m = model_host->model();
    // The lines are built from the same slot, query and recent destinations as the open picker.
    // With other arguments the highlighted position would point at a different destination.
    const auto lines = picker::picker_lines(m, 0, false, "exp", drawer->state()->recent_destinations);
    const auto lit = picker::index_at(lines, *drawer->state()->highlighted);
    // The line after the highlighted one is the unlit one to compare with, so the query has to
    // leave at least one destination below the highlight.
    const auto other = picker::index_at(lines, *drawer->state()->highlighted + 1);
    ASSERT_TRUE(lit && other);
    // Row ids carry the destination's number in the schema and not its position in the filtered
    // list, so the position has to go through index_at() first.
    auto* lit_row = anywhere("modulation/destination/" + std::to_string(*lit));
    auto* other_row = anywhere("modulation/destination/" + std::to_string(*other));
    ASSERT_TRUE(lit_row && other_row);
    QWidget* panel = lit_row->window();
    // Both rows are read from one picture, so they are compared in the same state of the window.
    const QImage shot = panel->grab().toImage();
    const auto ground = [&](QWidget* row) {
      return shot.pixelColor(row->mapTo(panel, QPoint(row->width() - 3, 2)) * shot.devicePixelRatio());
    };
    // As the black finish has always shown it; a highlight under 1.1:1 goes unseen.
    EXPECT_GT(contrast(ground(lit_row), ground(other_row)), 1.12);
    // The picker has to be closed before the next finish, or the click on the chip would meet an
    // open popover.
    ov_ui_testing::key_click(window, "escape");
    settle();
    render();
  }
  ov_ui::deck::Theme::set_finish(Finish::Silver);
}

TEST_F(DrawerView, TheGuideShowsEveryLineWhole) {
  render();
  auto* key = element("drawer/guide");
  ASSERT_NE(key, nullptr);
  ov_ui_testing::mouse_click(key, key->rect().center());
  settle();
  render();
  settle();
  auto* guide = anywhere("drawer/guide/popover");
  ASSERT_NE(guide, nullptr);
  EXPECT_NE(anywhere("drawer/guide/keys"), nullptr);
  EXPECT_EQ(ov_ui_testing::cut_texts(*guide), std::vector<std::string>{});
  // A screen reader hears its title as a heading and each step's number.
  using ov_ui_testing::Spoken;
  auto heard = ov_ui_testing::spoken(guide, {QAccessible::Heading, QAccessible::StaticText});
  // The guide's other plain texts are dropped, and the headings and step numbers are kept in their
  // order. The comparison below therefore fails on a missing step, an extra heading or a wrong
  // sequence.
  std::erase_if(heard, [](const Spoken& s) { return s.role == QAccessible::StaticText && !s.name.startsWith("Step "); });
  EXPECT_EQ(heard,
            (std::vector<Spoken>{{QAccessible::Heading, "Modulation: controls that move on their own"},
                                 {QAccessible::StaticText, "Step 1"},
                                 {QAccessible::StaticText, "Step 2"},
                                 {QAccessible::StaticText, "Step 3"}}));
}

TEST_F(DrawerView, SessionSoundPopoverChoosesTheSong) {
  std::vector<std::string> prompts;
  // Stands in for the file dialog and answers at once. The first request is answered with nothing,
  // as when a user cancels, and the later ones with a path, so one test covers both outcomes.
  drawer->path_prompt = [&](QWidget*, ModulationDrawer::PathAnswer answer) {
    prompts.push_back("asked");
    answer(prompts.size() == 1 ? std::nullopt : std::optional<std::filesystem::path>(folder / "Track.wav"));
  };
  render();
  auto* chip = element("modulation/sound-chip");
  ov_ui_testing::mouse_click(chip, chip->rect().center());
  settle();
  render();
  ASSERT_NE(anywhere("modulation/sound-popover"), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_NE(anywhere("modulation/audio-meter/" + std::to_string(i)), nullptr) << i;
  ov_ui_testing::save_png(window->window(), "drawer-sound-popover");

  // Goes the way a user does: the Audio key, then the file row of its menu. An assertion that
  // fails in here leaves just this lambda, so the callers check the number of prompts afterwards.
  const auto choose_file = [&] {
    auto* key = anywhere("modulation/audio-menu");
    ASSERT_NE(key, nullptr);
    ov_ui_testing::mouse_click(key, key->rect().center());
    settle();
    render();
    QWidget* file = nullptr;
    // The menu's rows are looked for among all widgets of the application, because a menu may be a
    // window of its own. Only a visible row counts.
    for (QWidget* row : QApplication::allWidgets())
      if (row->objectName() == "modulation/audio-menu/menu/file" && row->isVisible()) file = row;
    ASSERT_NE(file, nullptr) << "the Audio key opens the source menu";
    ov_ui_testing::mouse_click(file, file->rect().center());
    settle();
    render();
  };
  choose_file();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_FALSE(model_host->model().state.song) << "a cancelled prompt sends nothing";
  choose_file();
  ASSERT_EQ(prompts.size(), 2u);
  ASSERT_TRUE(model_host->model().state.song);
  EXPECT_EQ(model_host->model().state.song->filename(), "Track.wav");
}

TEST_F(DrawerView, TheDocksSoundStripChoosesBySourceKeys) {
  // The first text of a pair is the name a user reads and the second the id the host is given. The
  // menu's rows and the chosen device go by the id.
  host->audio_inputs = {{"Desk Mic", "mic-1"}, {"Loopback", "loop-2"}, {"Interface", "if-3"}};
  // This strip stands in the window without the rest of the drawer. The window is its parent and
  // deletes it in TearDown.
  auto* strip = new audio::SoundStrip(shared, window);
  window->layout()->addWidget(strip);
  std::vector<std::string> prompts;
  strip->path_prompt = [&](QWidget*, audio::PathAnswer answer) {
    prompts.push_back("asked");
    answer(prompts.size() == 1 ? std::nullopt : std::optional<std::filesystem::path>(folder / "Track.wav"));
  };
  settle();
  const auto press = [&](const char* id) {
    auto* key = element(id);
    ASSERT_NE(key, nullptr) << id;
    ov_ui_testing::mouse_click(key, key->rect().center());
    settle();
  };
  const auto value = [&](const char* id) {
    return QAccessible::queryAccessibleInterface(element(id))->text(QAccessible::Value).toStdString();
  };
  // Lists the rows of the open menu by the part of their id after the common prefix, which is 27
  // characters long. The order of allWidgets() is not defined, so the result is sorted before it
  // is compared.
  const auto menu_ids = [] {
    std::vector<std::string> ids;
    for (QWidget* row : QApplication::allWidgets())
      if (row->isVisible() && row->objectName().startsWith("modulation/audio-menu/menu/"))
        ids.push_back(row->objectName().toStdString().substr(27));
    std::sort(ids.begin(), ids.end());
    return ids;
  };

  press("modulation/audio/input");
  ASSERT_TRUE(strip->menu_open());
  EXPECT_EQ(menu_ids(), (std::vector<std::string>{"input:if-3", "input:loop-2", "input:mic-1"}))
      << "only the live inputs";
  // Choosing by the row's id skips the click. The part after "input:" is the device id handed to
  // the host, and the session's source changes to "input" with it.
  strip->choose("input:loop-2");
  EXPECT_FALSE(strip->menu_open());
  EXPECT_EQ(host->audio_device, std::optional<std::string>("loop-2"));
  EXPECT_EQ(model().state.session.audio_source, "input");
  // The four keys work like a row of lamps: with the live input chosen, that one reads On and the
  // other three Off.
  const struct {
    const char* key;
    const char* value;
  } lamps[] = {{"modulation/audio/input", "On"},
               {"modulation/audio/movie", "Off"},
               {"modulation/audio/file", "Off"},
               {"modulation/audio/off", "Off"}};
  for (const auto& lamp : lamps) EXPECT_EQ(value(lamp.key), lamp.value) << lamp.key;
  EXPECT_TRUE(strip->refreshing()) << "live input flows";
  for (const std::string finish : {"black", "silver"}) {
    ASSERT_TRUE(bool(model_host->set_finish(finish)));
    settle();
    ov_ui_testing::save_png(strip, "dock-sound-strip-" + finish);
  }

  press("modulation/audio/off");
  EXPECT_EQ(model().state.session.audio_source, "off");
  // The refresh already waiting runs once; none follows it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (strip->refreshing() && std::chrono::steady_clock::now() < deadline) settle();
  // The wait above gives up after five seconds, so a strip that keeps refreshing fails here and
  // does not hang the run.
  EXPECT_FALSE(strip->refreshing()) << "no sound, no meter refresh";
  press("modulation/audio/file");
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_FALSE(model_host->model().state.song) << "a cancelled prompt sends nothing";
  press("modulation/audio/file");
  ASSERT_TRUE(model_host->model().state.song);
  EXPECT_EQ(model_host->model().state.song->filename(), "Track.wav");

  // Device ids are read from the host, so clearing the list and opening the inputs' menu again
  // shows what it offers when nothing is plugged in.
  host->audio_inputs.clear();
  strip->open_menu({10, 10}, true);
  settle();
  EXPECT_TRUE(menu_ids().empty()) << "no inputs: only the header";
  strip->choose("");
  EXPECT_FALSE(strip->menu_open());
}

// In a narrow column a sound state too long for the strip ends in "…" and
// stays inside the strip; a short one shows whole.
TEST_F(DrawerView, TheSoundStateIsCutToTheStrip) {
  host->audio_inputs = {{"Desk Mic", "mic-1"},
                        {"Studio Interface 18i20 (Line In 3+4) \u2014 Aggregate Loopback", "agg-2"}};
  // One case for a long device name, one for a long file name and one for a name that fits. A null
  // device means the route has no device id, as for a song from a file.
  const struct {
    const char* name;
    const char* source;
    const char* device;
    bool compact;
    const char* head;  // what the line starts with, cut or not
    bool cut;
  } cases[] = {
      {"long-input", "input", "agg-2", true, "Monitoring: Studio", true},
      {"long-file", "file", nullptr, false, "Nightdrive", true},
      {"short-input", "input", "mic-1", false, "Monitoring: Desk Mic", false},
  };
  model().state.song = folder / "Nightdrive \u2014 Extended Club Mix (Remastered 2026) [Stems Bounce 04].wav";
  model().perform.audio_state.song.ready = true;
  for (const auto& c : cases) {
    model().state.session.audio_source = c.source;
    model().perform.audio_state.device_uid = c.device ? std::optional<std::string>(c.device) : std::nullopt;
    // A new strip for each case, a window of its own on the stack, so no text or width is carried
    // over from the case before.
    audio::AudioInStrip strip;
    strip.setFixedWidth(300);
    audio::AudioInStrip::Props props;
    props.compact = c.compact;
    strip.set(model(), std::move(props));
    strip.resize(300, strip.sizeHint().height());
    strip.show();
    settle();
    const ov_ui::deck::DeckText* line = nullptr;
    // The strip holds several texts. The state line is the visible one that starts with the
    // expected words, which works whether or not its end has been cut.
    for (const QWidget* each : strip.findChildren<QWidget*>())
      if (const auto* text = dynamic_cast<const ov_ui::deck::DeckText*>(each);
          text && text->isVisible() && text->props().text.startsWith(QString::fromUtf8(c.head)))
        line = text;
    ASSERT_NE(line, nullptr) << c.name;
    EXPECT_EQ(line->props().text.endsWith(QString::fromUtf8("\u2026")), c.cut) << c.name;
    // The text with its ellipsis has to fit its widget, and the next check keeps that widget
    // inside the strip. Together they rule out a line that is shortened and still runs over the
    // edge.
    EXPECT_LE(line->natural_width(), float(line->width())) << c.name << " is drawn whole";
    EXPECT_LE(line->mapTo(&strip, QPoint(line->width(), 0)).x(), strip.width()) << c.name;
    // A screen reader hears the whole line, cut on screen or not.
    const QString described = QAccessible::queryAccessibleInterface(&strip)->text(QAccessible::Description);
    EXPECT_TRUE(described.startsWith(QString::fromUtf8(c.head)) && !described.endsWith(QString::fromUtf8("\u2026")))
        << c.name << ": " << described.toStdString();
    ov_ui_testing::save_png(&strip, std::string("sound-strip-") + c.name);
  }
}

TEST_F(DrawerView, EmptyPanelOffersRecipes) {
  render();
  ASSERT_NE(element("modulation/empty"), nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(element("modulation/recipe/" + std::to_string(i)), nullptr);
    EXPECT_NE(element("modulation/recipe/" + std::to_string(i) + "/preview"), nullptr);
  }
  ov_ui_testing::save_png(window, "drawer-empty");
  // Each card is a stop, ringed when the keys reach it.
  for (int i = 0; i < 3; ++i) {
    QWidget* card = element("modulation/recipe/" + std::to_string(i));
    // The reason for the focus matters: a focus that comes from Tab is the kind that shows a ring,
    // as opposed to one set by a click.
    card->setFocus(Qt::TabFocusReason);
    settle();
    const ov_ui_testing::SeenRing seen = ov_ui_testing::seen_ring(card);
    EXPECT_TRUE(seen.around()) << i << ": " << seen;
  }
  ov_ui_testing::save_png(window, "drawer-recipe-ringed");
  // The second card fills the first free slot, which in an empty panel is slot 0, and selects the
  // new route. Its source is the beat, Audio 7.
  ov_ui_testing::mouse_click(element("modulation/recipe/1"), {20, 20});
  settle();
  const auto& m = model_host->model();
  ASSERT_TRUE(m.modulator_visible(0, false));
  EXPECT_EQ((Slot{&m, 0, false}.value("Audio")), 7);
  EXPECT_EQ(drawer->state()->selected(), (RouteKey{0, false}));
  render();
  EXPECT_EQ(element("modulation/empty"), nullptr);
  EXPECT_NE(element("modulation/route/look/1"), nullptr);
}

TEST_F(DrawerView, TakesOverTheModelsFocusRequest) {
  several_routes();
  render();
  redrawn = 0;
  // The request names the slot counted from 0 and the global bank, so 4 and true lead to the route
  // shown as Every Look 5.
  model_host->dispatch_system(ov_model::intent::General{ov_model::intent::general::ShowModulation{4u, true}});
  settle();
  EXPECT_EQ(drawer->state()->selected(), (RouteKey{4, true}));
  // The drawer clears the request once it has acted on it, without a render from the test. A
  // request left standing would pull the selection back after the user had chosen another row.
  EXPECT_FALSE(model_host->model().state.focus_modulator) << "the request is cleared";
  EXPECT_GT(redrawn, 0);
}

TEST_F(DrawerView, RedrawsItselfOnlyWhileSomethingMoves) {
  // The widgets are on screen after this, but the model has not been told that the panel shows, so
  // nothing may animate yet.
  render();
  EXPECT_FALSE(drawer->animating()) << "the panel is not showing";
  show_panel();
  render();
  EXPECT_TRUE(drawer->animating()) << "an empty panel's previews move";
  route(0, false, "flicker", 0, 0);
  render();
  EXPECT_FALSE(drawer->animating()) << "a wave without depth stands still";
  set(0, false, "Depth", 0.5);
  render();
  ASSERT_TRUE(drawer->animating());
  redrawn = 0;
  // Runs three periods of the animation, which have to bring at least three redraws with no input
  // at all.
  run_for(kAnimationPeriod * 3);
  settle();
  EXPECT_GE(redrawn, 3);
  set(0, false, "Depth", 0);
  // The depth was written straight into the model, so nothing told the drawer about it. The next
  // tick has to find out for itself that the wave stands still and end the loop without asking for
  // a redraw.
  redrawn = 0;
  run_for(kAnimationPeriod * 3);
  settle();
  EXPECT_FALSE(drawer->animating()) << "the loop ends after its next tick";
  EXPECT_EQ(redrawn, 0);
}

TEST_F(DrawerView, DeckKeyShowsAndHidesThePanel) {
  QWidget* face = drawer->face();
  // The face is the part of the drawer that sits in the deck. Giving it to the window lets
  // element() find its key and makes the window its owner.
  face->setParent(window);
  window->layout()->addWidget(face);
  face->show();
  settle();
  auto* key = element("drawer/modulation");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(accessible_name(key), "Modulation");
  ov_ui_testing::mouse_click(key, key->rect().center());
  settle();
  // The key is judged by the model's record of the open panel, since this test does not render the
  // panel itself.
  EXPECT_TRUE(model_host->model().is_panel_showing("modulation"));
}

TEST_F(DrawerView, KeyAccessibilityAndDisabledPress) {
  using style::DrawerKey;
  // The cases show where the name and the value come from. A toggle reads On or Off, a mere lamp
  // has no value even when lit, a key without a legend is named by its tooltip, and an explicit
  // accessibility entry wins over the legend.
  const struct {
    DrawerKey::Props props;
    std::string label;
    std::optional<std::string> value;
  } cases[] = {
      {{.id = "k", .legend = "Loop", .on = true, .toggle = true}, "Loop", "On"},
      {{.id = "k", .legend = "Loop", .on = false, .toggle = true}, "Loop", "Off"},
      {{.id = "k", .legend = "Lamp", .on = true}, "Lamp", std::nullopt},
      {{.id = "k", .tooltip = QString("Modulation guide")}, "Modulation guide", std::nullopt},
      {{.id = "k"}, "", std::nullopt},
      {{.id = "k", .legend = "x", .accessibility = DrawerKey::Accessibility{"Modulator 1", ov_ui::a11y::Role::CheckBox,
                                                                           "Bypassed"}},
       "Modulator 1", "Bypassed"},
  };
  for (const auto& c : cases) {
    const auto node = DrawerKey::a11y_node(c.props);
    EXPECT_EQ(node.label, c.label);
    EXPECT_EQ(node.value, c.value) << c.label;
  }

  int pressed = 0;
  auto* key = new DrawerKey(window);
  key->set({.id = "test/key", .legend = "Press", .on_press = [&] { ++pressed; }, .disabled = true});
  key->show();
  settle();
  ov_ui_testing::mouse_click(key, key->rect().center());
  settle();
  EXPECT_EQ(pressed, 0) << "a disabled key does not react";
  // The key is the one control in this window, as render() was not called, so an empty tab order
  // means that this key is left out.
  EXPECT_TRUE(ov_ui::tab_order(window).empty()) << "nor can Tab reach it";
  // Setting the properties anew without the disabled flag brings the key back to life. The count
  // ends at 1, so the earlier click was dropped and not kept for later.
  key->set({.id = "test/key", .legend = "Press", .on_press = [&] { ++pressed; }});
  settle();
  ov_ui_testing::mouse_click(key, key->rect().center());
  settle();
  EXPECT_EQ(pressed, 1);
}

TEST_F(DrawerView, SoundRouteTrayAndItsFineTuneSection) {
  route(1, false, "bloom", 6, 0.4);
  set(1, false, "AudioMode", 1);
  // The only route here is already the first row, but selecting it by hand keeps the tray under
  // test independent of which row is chosen by default.
  ov_ui::update([&] { drawer->state()->select({1, false}); });
  render();
  const auto& m = model_host->model();
  const auto value = [&](const char* id) {
    return QAccessible::queryAccessibleInterface(element(id))->text(QAccessible::Value).toStdString();
  };
  for (const char* id : {"modulation/look/2/release", "modulation/look/2/audio-scope", "modulation/look/2/fine-tune"})
    EXPECT_NE(element(id), nullptr) << id;
  EXPECT_EQ(element("modulation/look/2/smooth"), nullptr) << "a Live route answers through its release";
  // A folded section has no tabs at all, rather than hidden content that Tab or a screen reader
  // could still reach.
  EXPECT_EQ(element("modulation/look/2/tuning"), nullptr);
  EXPECT_EQ(value("modulation/look/2/fine-tune"), "Collapsed");

  const auto click = [&](const char* id) {
    QWidget* key = element(id);
    ASSERT_NE(key, nullptr) << id;
    ov_ui_testing::mouse_click(key, key->rect().center());
    settle();
    render();
  };
  click("modulation/look/2/fine-tune");
  EXPECT_EQ(value("modulation/look/2/fine-tune"), "Expanded");
  EXPECT_EQ(value("modulation/look/2/tuning/0"), "Selected");
  EXPECT_EQ(value("modulation/look/2/tuning/1"), "Not selected");
  for (const char* id : {"modulation/look/2/attack", "modulation/look/2/hold", "modulation/look/2/gate"})
    EXPECT_NE(element(id), nullptr) << id;

  // The section has two pages and shows one of them: going to the second takes the attack field
  // away and brings the input settings.
  click("modulation/look/2/tuning/1");
  EXPECT_EQ(value("modulation/look/2/tuning/1"), "Selected");
  EXPECT_EQ(element("modulation/look/2/attack"), nullptr);
  for (const char* id : {"modulation/look/2/analysis", "modulation/look/2/AudioMode/choice", "modulation/look/2/gain",
                         "modulation/look/2/Channel/choice", "modulation/look/2/auto-help", "modulation/look/2/auto"})
    EXPECT_NE(element(id), nullptr) << id;
  // A changed gain lights the fine-tune lamp; a clipping input reads in red.
  set(1, false, "Gain", 3);
  model().state.session.audio_source = "input";
  // A level of 0.999 is close enough to full scale to count as clipping. It is written into the
  // model by hand because no real sound is playing here.
  model().perform.audio_state.analysis = {0.999, 0.2, 0, 0, 1};
  for (const Finish finish : {Finish::Silver, Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    render();
    shoot(finish, "drawer-tray-input");
  }
  // The input and its levels are put back before the next click, so the later steps do not run on
  // a clipping signal.
  model().state.session.audio_source = "movie";
  model().perform.audio_state.analysis = {};
  ov_ui::deck::Theme::set_finish(Finish::Silver);
  click("modulation/look/2/auto");
  EXPECT_EQ((Slot{&m, 1, false}.value("Auto")), 0) << "the switch turns automatic sensitivity off";
  render();
  EXPECT_EQ(value("modulation/look/2/fine-tune"), "Expanded");

  // Beat Sync: the clock block, no tabs, the phase on the response page.
  set(1, false, "Audio", 7);
  set(1, false, "TempoSource", 1);
  render();
  EXPECT_NE(element("modulation/look/2/tap"), nullptr);
  EXPECT_NE(element("modulation/look/2/tempo"), nullptr);
  EXPECT_NE(element("modulation/look/2/TempoSource/choice"), nullptr);
  EXPECT_NE(element("modulation/look/2/Division/choice"), nullptr);
  // A beat route has a single page, so its tabs are gone even though the section stays expanded.
  EXPECT_EQ(element("modulation/look/2/tuning/0"), nullptr);
  EXPECT_NE(element("modulation/look/2/phase"), nullptr);
  for (const Finish finish : {Finish::Silver, Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    render();
    shoot(finish, "drawer-tray-beat");
  }
  ov_ui::deck::Theme::set_finish(Finish::Silver);
  set(1, false, "TempoSource", 2);
  render();
  // The tempo source decides which control the clock block offers: 1 gives the tap key, 2 puts the
  // choice of a MIDI source in its place.
  EXPECT_EQ(element("modulation/look/2/tap"), nullptr);
  EXPECT_NE(element("modulation/look/2/midi-source"), nullptr);

  // A Classic route keeps the choice of analysis alone on its input page.
  set(1, false, "Audio", 0);
  set(1, false, "AudioMode", 0);
  render();
  click("modulation/look/2/tuning/1");
  EXPECT_NE(element("modulation/look/2/AudioMode/choice"), nullptr);
  EXPECT_EQ(element("modulation/look/2/gain"), nullptr);
  EXPECT_EQ(element("modulation/look/2/Channel/choice"), nullptr);
}

// Each value field of the panel shows its readout whole, in the panel window
// at its smallest, as it opens and as wide as the screen, with settings as a
// look file brings them: every wave route's detail, and a sound route's tray
// on both pages of its fine-tune section; no key of the panel stands cut.
TEST_F(DrawerView, EveryValueFieldShowsItsReadoutWhole) {
  // Depths and rates with many digits, so that a field showing more of them than it has room for
  // would be caught. Two routes have no target, to cover the unassigned row as well.
  const struct {
    const char* target;
    double depth;
    double rate;
  } routes[] = {{"footageSharpenThreshold", -0.9876543, 113.841606}, {"maskPitch", -0.8478414, 238.761124},
                {"pllTime", -0.7601870, 119.938202},  {"", -0.2463945, 32.8725166},
                {"scanlines", -0.9754357, 203.357407}, {"resolution", 0.3402390, 146.152573},
                {"ringFrequency", -0.5605259, 62.3424988}, {"", -0.4854730, 114.257957}};
  for (std::uint32_t slot = 0; slot < 8; ++slot) {
    // The trip through float gives the value the rounding a single-precision number has, so the
    // readout starts from a number such as 113.841606 with a long tail behind it.
    route(slot, false, routes[slot].target, 0, double(float(routes[slot].depth)));
    set(slot, false, "Rate", double(float(routes[slot].rate)));
    set(slot, false, "Scroll", double(float(-12.264123)));
  }
  // A sound route listening for hits, live, with every setting off a round number.
  route(7, false, "bloom", 6, double(float(-0.4854730)));
  // Slot 7 was filled as a wave by the loop above and is turned into a sound route here, with
  // values that need several digits in each of its fields.
  for (const auto& [field, value] : {std::pair{"Audio", 6.0}, {"AudioMode", 1.0}, {"Sensitivity", 2.11458945},
                                     {"Release", 1.14969134}, {"Attack", 0.454112023}, {"Hold", 0.137249663},
                                     {"Gate", 0.935180187}, {"Gain", 32.5348358}})
    set(7, false, field, double(float(value)));
  const auto press = [&](const std::string& id) {
    QWidget* key = element("modulation/look/8/" + id);
    ASSERT_NE(key, nullptr) << id;
    ov_ui_testing::mouse_click(key, key->rect().center());
    settle();
    render();
  };
  // Shown once as it opens: a field takes the deck's face as it is polished.
  render();
  // The first size is the smallest panel, where the width is short and the rows scroll. The other
  // two are high enough to show more rows at once, at a middle width and at a wide one.
  for (const QSize size : {QSize(720, 300), QSize(1040, 1600), QSize(1920, 1600)}) {
    window->resize(size);
    for (std::uint32_t slot = 0; slot < 8; ++slot) {
      ov_ui::update([&] { drawer->state()->select({slot, false}); });
      render();
      // A wave route is checked once. Slot 7 is checked three times: as it opens, with the section
      // unfolded, and on the section's second page.
      const auto pages = slot == 7 ? std::vector<std::string>{"fine-tune", "tuning/1"} : std::vector<std::string>{};
      for (std::size_t page = 0; page <= pages.size(); ++page) {
        SCOPED_TRACE(std::to_string(size.width()) + " px, route " + std::to_string(slot + 1) +
                     (page ? ", " + pages[page - 1] : std::string()));
        EXPECT_EQ(ov_ui_testing::cut_texts(*window), std::vector<std::string>{});
        EXPECT_EQ(ov_ui_testing::cut_stops(*window), std::vector<std::string>{});
        // The press comes after the checks and prepares the next round, so the last round presses
        // nothing.
        if (page < pages.size()) press(pages[page]);
      }
      // Folded again, for the next width to open it.
      if (!pages.empty()) press("fine-tune");
    }
  }
}

// The route rows at every width the panel window takes, from its smallest up,
// scrolling: every key, chip, slider and field whole inside the panel, the
// columns of all rows in line, and a long destination name ending in an
// ellipsis only while its chip is short of room.
TEST_F(DrawerView, TheRoutesLayOutWholeAndInLineFromTheSmallestPanelUp) {
  // Names of quite different lengths and one empty slot, to show that the width of a name does not
  // shift the columns of its row.
  const char* targets[] = {"mod2Smooth",    "footageSharpenThreshold", "mod3Rate", "",
                           "mod4Bandwidth", "scanlines",               "mod6Freq", "bloom"};
  for (std::uint32_t slot = 0; slot < 8; ++slot) route(slot, false, targets[slot], slot == 7 ? 6 : 0, -0.5);
  // Both ends of the sweep in tens with a decimal: the widest line under a name.
  for (auto* bank : {&model().base_values, &model().values})
    (*bank)[ov_model::index(param("footageSharpenThreshold"))] = 34;
  // The x position in window coordinates, so that parts nested in different rows can be compared.
  // A part that is missing gives -1.
  const auto left = [&](const std::string& id) {
    QWidget* found = element(id);
    return found ? found->mapTo(window, QPoint(0, 0)).x() : -1;
  };
  // A target chip can hold more than one text. The destination's name is the one set at size 11,
  // and that is what tells it from the smaller line under it.
  const auto name_shown = [&](std::uint32_t slot) {
    QWidget* chip = element("modulation/look/" + std::to_string(slot + 1) + "/target");
    for (auto* text : chip->findChildren<ov_ui::deck::DeckText*>())
      if (text->isVisibleTo(window) && text->props().font.size == 11) return text->props().text.toStdString();
    return std::string();
  };
  // The full name of the first route's destination, taken from the model. It is the yardstick for
  // what the chip may show at both ends of the range of widths.
  const std::string longest = RouteSummary::read(model_host->model(), 0, false).target.value();
  const std::string ellipsis = "\u2026";
  // Shown once as it opens: a field takes the deck's face as it is polished.
  render();
  for (const int width : {720, 736, 760, 800, 880, 1040, 1400}) {
    SCOPED_TRACE(std::to_string(width) + " px");
    window->resize(width, 300);
    render();
    EXPECT_EQ(ov_ui_testing::cut_texts(*window), std::vector<std::string>{});
    EXPECT_EQ(ov_ui_testing::cut_stops(*window), std::vector<std::string>{});
    // Row 1 is the reference, and the same part of the other seven rows has to start at exactly
    // the same pixel.
    for (const char* part : {"/source", "/amount/slider", "/amount", "/target", "/menu"})
      for (std::uint32_t slot = 1; slot < 8; ++slot)
        EXPECT_EQ(left("modulation/look/" + std::to_string(slot + 1) + part),
                  left(std::string("modulation/look/1") + part))
            << "route " << slot + 1 << part;
    const std::string shown = name_shown(0);
    if (width == 720) {
      // Makes sure there is something before the ellipsis. The sizes are in bytes, and the
      // ellipsis takes more than one, so its own size is used and not the number 1.
      ASSERT_GT(shown.size(), ellipsis.size());
      EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
      // rfind() with position 0 finds a match just at the start, so a result of 0 means that what
      // stands before the ellipsis is the beginning of the full name.
      EXPECT_EQ(longest.rfind(shown.substr(0, shown.size() - ellipsis.size()), 0), 0u) << shown;
    }
    if (width == 1400) EXPECT_EQ(shown, longest);
  }
}

TEST_F(DrawerView, ClockChoiceOfARouteKeptAcrossLooks) {
  // Two routes share slot number 4, one kept across looks and one of this look. An edit that
  // ignored the bank would change the wrong one.
  route(4, true, "bloom", 6, 0.4);
  set(4, true, "Audio", 7);
  route(4, false, "flicker", 6, 0.4);
  set(4, false, "Audio", 7);
  ov_ui::update([&] { drawer->state()->select({4, true}); });
  render();
  auto* choice = element("modulation/global/5/Division/choice");
  ASSERT_NE(choice, nullptr);
  ov_ui_testing::mouse_click(choice, QPoint(10, 10));
  settle();
  // The list of options may open in a window of its own, so it is looked up across the application
  // and not in the panel.
  auto* option = anywhere("modulation/global/5/Division/choice/option/4");
  ASSERT_NE(option, nullptr);
  ov_ui_testing::mouse_click(option, QPoint(5, 5));
  settle();
  const auto& m = model_host->model();
  EXPECT_EQ((Slot{&m, 4, true}.value("Division")), 4) << "the kept route's pulse";
  // The look's route still has its division of 3, which the test did not set, while the kept route
  // has taken option 4.
  EXPECT_EQ((Slot{&m, 4, false}.value("Division")), 3) << "not this look's slot of the same number";
}

}  // namespace
}  // namespace ov_views::shell::modulation
