// The panel over a real model host on the offscreen platform: the elements
// the panel shows, every parameter reachable as a control, keyboard edits
// reaching the look, and pictures of three stages in both finishes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <QPointer>

#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/drawn_finish.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/hint/hint_label.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/ring.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/inspector/cells.h"
#include "ov_views/shell/inspector/controls.h"
#include "ov_views/shell/inspector/inspector_action.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_ui/deck/tooltip.h"

namespace ov_views::shell::inspector {
namespace {

using ov_model::index;
using ov_prefs::Key;
using ov_prefs::PrefValue;

class ControlsViewTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    panel = new Controls(shared, nullptr);
    panel->resize(468, 900);
    ov_ui::adopt_window(panel);
    ov_ui_testing::show_active(panel);
    settle();
  }
  void TearDown() override {
    delete panel.data();
    settle();
    ModelHostTest::TearDown();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  }
  template <class W = QWidget>
  W* element(const std::string& id) const {
    for (QWidget* found : panel->findChildren<QWidget*>(QString::fromStdString(id)))
      if (auto* typed = dynamic_cast<W*>(found); typed && typed->isVisibleTo(panel)) return typed;
    return nullptr;
  }
  void update(const std::function<void()>& fn) {
    ov_ui::update(fn);
    settle();
  }
  void store(Key key, PrefValue value) {
    ov_model::intent::general::SetPreference set;
    set.key = key;
    set.value = std::move(value);
    update([&] { model_host->dispatch_system(ov_model::intent::General{std::move(set)}); });
  }

  // Modulator `n` of the look, on, moving the control `key` by `depth`.
  void route(int n, const char* key, double depth) {
    const auto& keys = model_host->core().schema().modulation_destination_keys;
    const auto target = std::find(keys.begin(), keys.end(), key);
    ASSERT_NE(target, keys.end()) << key;
    const std::string m = "mod" + std::to_string(n);
    for (const auto& [field, value] :
         {std::pair{"Target", double(target - keys.begin())}, std::pair{"Enabled", 1.0}, std::pair{"Depth", depth}})
      update([&] { model_host->dispatch_system(ov_model::intent::EditParameter{value, param(m + field)}); });
  }

  // Families with nothing changed start collapsed: open them by their keys.
  void open_families() {
    const auto& families = model_host->core().schema().families;
    for (std::size_t f = 0; f < families.size(); ++f) {
      if (!panel->state().family_collapsed(f, false)) continue;
      QWidget* key = element("inspector/family/" + families[f].identifier);
      ASSERT_NE(key, nullptr) << families[f].identifier;
      ov_ui_testing::mouse_click(key, key->rect().center());
      settle();
    }
  }

  std::shared_ptr<model_host::ModelHost> shared;
  QPointer<Controls> panel;
};

TEST_F(ControlsViewTest, ThePanelShowsItsHeaderSearchChainAndStage) {
  for (const char* id : {"inspector/look-header", "inspector/save-look", "inspector/look-actions", "inspector/search",
                         "inspector/filter", "inspector/chain", "inspector/stages", "inspector/resize-groove",
                         "inspector/family/crt", "inspector/stage/modulation", "inspector/master/intensity",
                         "inspector/restore-stage", "inspector/neutral-stage"})
    EXPECT_NE(element(id), nullptr) << id;
  EXPECT_EQ(element("inspector/family/master"), nullptr);
  EXPECT_EQ(element("inspector/refresh-comparison"), nullptr);
  update([&] { panel->state().set_filter(InspectorFilter::FromLook); });
  EXPECT_NE(element("inspector/refresh-comparison"), nullptr);
  EXPECT_NE(element("inspector/stages/empty"), nullptr);
}

// Every key of the look header, pressed each way a person presses a key,
// does something to be seen: a window command reaches the window (its deck
// answers it), something opens, or the look changes. A key whose press
// reaches nothing fails, whichever key it is.
TEST_F(ControlsViewTest, EveryKeyOfTheHeaderDoesSomethingHoweverItIsPressed) {
  std::vector<std::string> heard;
  std::vector<ov_ui::Subscription> commands;
#define OV_HEAR(Type)                                                                                            \
  commands.push_back(ov_ui::on_action(panel, menus::Type::kName, [&heard](const ov_ui::Action& action,          \
                                                                          ov_ui::DispatchContext&) {             \
    heard.emplace_back(action.name());                                                                           \
  }));
  OV_UNIT_MENU_COMMANDS(OV_HEAR)
#undef OV_HEAR
  int changes = 0;
  const auto changed = model_host->subscribe([&](const model_host::ModelEvent&) { ++changes; });
  const auto shown = [&] {
    std::set<const QWidget*> visible;
    for (const QWidget* widget : panel->findChildren<QWidget*>())
      if (widget->isVisible()) visible.insert(widget);
    return visible;
  };

  QWidget* header = element("inspector/look-header");
  ASSERT_NE(header, nullptr);
  std::vector<QWidget*> keys;
  for (QWidget* stop : ov_ui::tab_order(header))
    if (ov_ui::has_click_handler(stop)) keys.push_back(stop);
  ASSERT_GE(keys.size(), 2u) << "the save and actions keys";
  for (QWidget* key : keys) {
    const std::string id = key->objectName().toStdString();
    for (const ov_ui_testing::Press way : ov_ui_testing::kEveryPress) {
      SCOPED_TRACE(id + " " + ov_ui_testing::press_name(way));
      heard.clear();
      changes = 0;
      const auto before = shown();
      ov_ui_testing::press(key, way);
      settle();
      bool opened = false;
      for (const QWidget* now : shown()) opened = opened || !before.contains(now);
      EXPECT_TRUE(!heard.empty() || opened || changes > 0) << "the press reached nothing";
      ov_ui_testing::key_click(panel, "escape");
      settle();
    }
  }
}

// The compact panel's density key stands in the header here too, with a
// key's target: a click, Enter or Space asks for larger or compact
// controls, as the View menu does; its help follows the preference.
TEST_F(ControlsViewTest, TheDensityKeyAsksForTheOtherDensity) {
  int asked = 0;
  const auto heard = ov_ui::on_action(panel.data(), menus::ToggleLargerControls::kName,
                                      [&](const ov_ui::Action&, ov_ui::DispatchContext&) { ++asked; });
  store(Key::comfortableControls, PrefValue::of_bool(false));
  QWidget* density = element("inspector/density");
  ASSERT_NE(density, nullptr);
  EXPECT_GE(density->width(), 24);
  EXPECT_GE(density->height(), 24);
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(density);
  EXPECT_EQ(a11y->role(), QAccessible::Button);
  EXPECT_EQ(a11y->text(QAccessible::Name), "Toggle control density");
  EXPECT_EQ(ov_ui::deck::tooltip_of(*density), "Compact controls · click for Comfortable");
  ov_ui_testing::mouse_click(density, density->rect().center());
  density->setFocus();
  ov_ui_testing::key_click(panel.data(), "enter");
  ov_ui_testing::key_click(panel.data(), "space");
  EXPECT_EQ(asked, 3);
  store(Key::comfortableControls, PrefValue::of_bool(true));
  EXPECT_EQ(ov_ui::deck::tooltip_of(*element("inspector/density")), "Comfortable controls · click for Compact");
}

TEST_F(ControlsViewTest, TheDensityKeyWearsTheKeyboardRing) {
  QWidget* density = element("inspector/density");
  ASSERT_NE(density, nullptr);
  density->setFocus(Qt::TabFocusReason);
  settle();
  const ov_ui_testing::SeenRing seen = ov_ui_testing::seen_ring(density);
  EXPECT_TRUE(seen.around()) << seen;
}

TEST_F(ControlsViewTest, TheActionsMenuLeadsToADrawnMenuOfStartingLooks) {
  QWidget* actions = element("inspector/look-actions");
  ASSERT_NE(actions, nullptr);
  ov_ui_testing::mouse_click(actions, actions->rect().center());
  settle();
  const auto open_menu = [&]() -> const ov_ui::menu::ContextMenu* {
    for (QWidget* any : panel->window()->findChildren<QWidget*>())
      if (auto* menu = dynamic_cast<ov_ui::menu::ContextMenu*>(any); menu && !menu->isHidden()) return menu;
    return nullptr;
  };
  ASSERT_NE(open_menu(), nullptr);
  // It opens with no item highlighted; Down takes the first, "Choose
  // starting look".
  EXPECT_EQ(open_menu()->menu_state().highlighted, std::nullopt);
  ov_ui_testing::key_click(panel->window(), "down");
  ov_ui_testing::key_click(panel->window(), "enter");
  settle();
  const ov_ui::menu::ContextMenu* looks = open_menu();
  ASSERT_NE(looks, nullptr);
  const QWidget& drawn = looks->panel();
  EXPECT_TRUE(drawn.isVisible());
  EXPECT_TRUE(panel->window()->rect().contains(drawn.geometry()));
  const auto& rows = looks->rows();
  ASSERT_GT(rows.size(), model_host->model().looks.size());
  for (QWidget* row : rows) EXPECT_EQ(row->height(), row->sizeHint().height());
  EXPECT_GT(drawn.height(), panel->window()->height() / 2);
  ov_ui_testing::save_png(panel->window(), "inspector-look-menu");
  ov_ui_testing::key_click(panel->window(), "escape");
  settle();
  EXPECT_EQ(open_menu(), nullptr);
}

// The menu's dismissal, when the panel goes with the menu still open, must
// not reach back into the panel being destroyed.
TEST_F(ControlsViewTest, DeletingThePanelWithItsMenuOpenDismissesQuietly) {
  QWidget* actions = element("inspector/look-actions");
  ASSERT_NE(actions, nullptr);
  ov_ui_testing::mouse_click(actions, actions->rect().center());
  settle();
  bool open = false;
  for (QWidget* any : panel->window()->findChildren<QWidget*>())
    if (auto* menu = dynamic_cast<ov_ui::menu::ContextMenu*>(any); menu && !menu->isHidden()) open = true;
  ASSERT_TRUE(open);
  delete panel.data();
  settle();
  EXPECT_TRUE(panel.isNull());
}

// What assistive technology reads from a control, as Qt's bridge shows it.
std::string accessible_value(QWidget* control) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  return face ? face->text(QAccessible::Value).toStdString() : std::string("(no interface)");
}

// The model's value as the control should say it: knobs their number (read
// back within the three decimals they show), keys On or Off, choices their
// option.
bool says(const ov_host::core::ParamDesc& desc, double value, const std::string& said) {
  switch (cell_kind(desc)) {
    case CellKind::Knob: {
      const double read = QLocale().toDouble(QString::fromStdString(said));
      return std::abs(read - value) <= 0.0005 + 1e-9 * std::abs(value);
    }
    case CellKind::Trigger:
      return said == (value >= 0 && desc.key != "feedbackResetAt" ? "On" : "Off");
    case CellKind::Toggle:
      return said == (value != 0 ? "On" : "Off");
    case CellKind::SteppedKnob:
    case CellKind::Choice:
      return said == option_at(desc, value);
  }
  return false;
}

TEST_F(ControlsViewTest, EveryParameterIsAControlThatSaysTheModelsValue) {
  QAccessible::setActive(true);
  std::vector<std::string> keys;
  for (const auto id : ov_schema::ParamId::all()) keys.emplace_back(id.key());
  ASSERT_EQ(keys.size(), 709u);
  // Values away from neutral so that a control showing another one is seen.
  update([&] { model_host->dispatch_system(ov_model::intent::General{ov_model::intent::general::ApplyLookById{"builtin:VHS Tape"}}); });
  store(Key::pinnedControls, PrefValue::of_string_array(keys));
  update([&] { panel->state().set_filter(InspectorFilter::Pinned); });
  // The list builds the rows near its view: scroll it through, a view at a
  // time, in a tall panel.
  panel->resize(468, 12000);
  auto* area = element<QScrollArea>("inspector/stages");
  ASSERT_NE(area, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  std::map<std::string, std::string> said;
  for (int at = 0;; at += std::max(1, area->viewport()->height())) {
    bar->setValue(at);
    settle();
    settle();
    for (QWidget* found : panel->findChildren<QWidget*>())
      if (const std::string name = found->objectName().toStdString();
          name.starts_with("inspector/") && (name.ends_with("/control") || name.ends_with("/picker")) &&
          found->isVisibleTo(panel))
        said.emplace(name, accessible_value(found));
    if (bar->value() >= bar->maximum()) break;
  }
  // A colour's parameters are edited behind its one button.
  std::set<std::string> colour_keys{"keyChromaMatch"};
  for (const char* hue : {"keyChromaHue", "keyBorderHue", "keyMatteHue"})
    for (const std::string& key : ov_model::ColorSource::parameter(hue)->keys()) colour_keys.insert(key);
  std::vector<std::string> wrong;
  for (const auto id : ov_schema::ParamId::all()) {
    const std::string key(id.key());
    if (colour_keys.contains(key)) {
      if (ov_model::ColorSource::parameter(key) && !said.contains("inspector/" + key + "/picker"))
        wrong.push_back(key + " (no colour button)");
      continue;
    }
    const auto found = said.find("inspector/" + key + "/control");
    if (found == said.end()) {
      wrong.push_back(key + " (missing)");
      continue;
    }
    if (!says(model().core->descriptor(id), model().values[index(id)], found->second))
      wrong.push_back(key + " says " + found->second);
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first " << (wrong.empty() ? "" : wrong[0]);
}

TEST_F(ControlsViewTest, CtrlFFocusesTheSearchFieldUnlessItIsNotTheInspectorsToTake) {
  // Another panel's text field holds the focus; keys the inspector leaves
  // reach the window's own listeners.
  auto* other = new QLineEdit(panel);
  other->setObjectName("other/field");
  other->show();
  std::vector<std::string> reached;
  auto listener = ov_ui::on_key_down(panel, [&](const ov_ui::KeyDown& key, ov_ui::DispatchContext&) {
    reached.push_back(key.keystroke.key);
  });
  struct Case {
    const char* keys;
    bool simple;
    bool modal;
    bool taken;
  };
  // In the key tables' notation "secondary" is Ctrl and "ctrl" is Meta.
  for (const Case& c : {Case{"secondary-f", false, false, true}, Case{"secondary-shift-f", false, false, false},
                        Case{"secondary-alt-f", false, false, false}, Case{"ctrl-secondary-f", false, false, false},
                        Case{"secondary-f", true, false, false}, Case{"secondary-f", false, true, false}}) {
    SCOPED_TRACE(std::string(c.keys) + (c.simple ? " simple" : "") + (c.modal ? " modal" : ""));
    other->setFocus();
    settle();
    reached.clear();
    panel->state().simple_mode = c.simple;
    QWidget dialog;
    if (c.modal) {
      ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
    }
    ov_ui_testing::key_click(panel, c.keys);
    settle();
    if (c.modal) model_host->release_modal(&dialog);
    QWidget* search = element("inspector/search");
    ASSERT_NE(search, nullptr);
    QWidget* focused = panel->focusWidget();
    EXPECT_EQ(focused && (focused == search || search->isAncestorOf(focused)), c.taken);
    EXPECT_EQ(focused == other, !c.taken);
    EXPECT_EQ(reached.empty(), c.taken);
  }
}

// The chain and the stage's body scroll, and are no stops a screen reader
// would hear as nothing: Tab passes over them, as over the modulation key,
// which only counts the modulators, and a click on a stage key leaves the
// keyboard where it was, not on the chain.
TEST_F(ControlsViewTest, TheScrolledChainAndStageTakeNoFocusOfTheirOwn) {
  const auto order = ov_ui::tab_order(panel.data());
  for (const char* id : {"inspector/chain", "inspector/stages", "inspector/stage/modulation"}) {
    QWidget* area = element(id);
    ASSERT_NE(area, nullptr) << id;
    EXPECT_EQ(std::find(order.begin(), order.end(), area), order.end()) << id;
  }
  QWidget* search = element("inspector/search");
  ASSERT_NE(search, nullptr);
  ov_ui::move_focus(search, true);
  QWidget* before = QApplication::focusWidget();
  ASSERT_NE(before, nullptr);
  QWidget* key = nullptr;
  for (QWidget* found : panel->findChildren<QWidget*>())
    if (found->objectName().startsWith("inspector/stage/") && !found->objectName().endsWith("/hint") &&
        found->isVisibleTo(panel) && found->objectName() != "inspector/stage/modulation")
      key = found;
  ASSERT_NE(key, nullptr);
  ov_ui_testing::mouse_click(key, key->rect().center());
  settle();
  EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(ControlsViewTest, AStageKeyDroppedOnAnotherOfItsFamilyLandsBeforeIt) {
  const auto drop = [&](const char* moved, const char* onto) {
    QWidget* key = element("inspector/stage/" + std::string(onto));
    ASSERT_NE(key, nullptr) << onto;
    QMimeData data;
    data.setText(moved);
    const QPointF at(key->width() / 2.0, key->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(key, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(key, &dropped);
    settle();
  };
  const auto family = [&](const char* id) { return panel->state().family_order(id); };
  open_families();
  const auto creative = family("bent");
  const auto crt = family("glass");
  drop("glass", "tape");  // another family
  drop("nothing", "bent");  // no such category
  drop("bent", "bent");  // onto itself
  EXPECT_EQ(family("bent"), creative);
  EXPECT_EQ(family("glass"), crt);
  drop("keyer", "bent");
  const auto now = family("bent");
  ASSERT_GE(now.size(), 2u);
  EXPECT_EQ(now[0], "keyer");
  EXPECT_EQ(now[1], "bent");
  EXPECT_EQ(family("glass"), crt);
}

TEST_F(ControlsViewTest, TheChainShadesTheEdgesBeyondWhichKeysLie) {
  panel->resize(468, 420);
  open_families();
  auto* area = element<QScrollArea>("inspector/chain");
  QWidget* shades = element("inspector/chain/shades");
  ASSERT_NE(area, nullptr);
  ASSERT_NE(shades, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  struct Case {
    int at;
    bool top;
    bool bottom;
  };
  for (const Case& c : {Case{0, false, true}, Case{bar->maximum() / 2, true, true}, Case{bar->maximum(), true, false}}) {
    SCOPED_TRACE(c.at);
    bar->setValue(c.at);
    settle();
    EXPECT_EQ(shades->property("top").toBool(), c.top);
    EXPECT_EQ(shades->property("bottom").toBool(), c.bottom);
  }
}

// Every key of the chain, and every text on it, lies inside the column,
// also while the list scrolls and with the longest captions shown.
TEST_F(ControlsViewTest, TheChainsKeysAndTheirTextsFitItsColumn) {
  panel->resize(468, 420);
  open_families();
  update([&] { panel->state().select_stage("Blob Tracking"); });
  auto* area = element<QScrollArea>("inspector/chain");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->width(), 124);
  for (const bool comfortable : {true, false}) {
    SCOPED_TRACE(comfortable);
    store(Key::comfortableControls, PrefValue::of_bool(comfortable));
    const int column = area->viewport()->width();
    EXPECT_EQ(column, 124);
    for (const char* id : {"inspector/stage/modulation", "inspector/family/camera", "inspector/stage/region-marks"})
      EXPECT_NE(element(id), nullptr) << id;
    // The stage keys, the modulation key among them, take the metrics' height.
    for (const char* id : {"inspector/stage/modulation", "inspector/stage/region-marks"}) {
      if (QWidget* key = element(id)) {
        EXPECT_EQ(key->height(), comfortable ? 26 : 22) << id;
      }
    }
    // The scroll indicator's painted columns lie clear of the keys, and of
    // the detail list beside the chain.
    QWidget* indicator = element("inspector/chain/indicator");
    ASSERT_NE(indicator, nullptr);
    QImage painted(indicator->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    indicator->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    std::optional<int> left, right;
    for (int x = 0; x < painted.width(); ++x)
      for (int y = 0; y < painted.height(); ++y)
        if (qAlpha(painted.pixel(x, y)) > 0) {
          const int at = indicator->mapToGlobal(QPoint(x, 0)).x();
          if (!left) left = at;
          right = at;
          break;
        }
    ASSERT_TRUE(left) << "the list scrolls, so the indicator shows";
    const QWidget* details = element<QScrollArea>("inspector/stages")->viewport();
    EXPECT_LT(*right, details->mapToGlobal(QPoint(0, 0)).x());
    for (QWidget* key : area->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!key->isVisible()) continue;
      SCOPED_TRACE(key->objectName().toStdString());
      EXPECT_LE(key->geometry().right(), column - 1);
      EXPECT_LT(key->mapToGlobal(QPoint(key->width() - 1, 0)).x(), *left);
      for (auto* text : key->findChildren<ov_ui::deck::DeckText*>()) {
        if (text->isVisible()) {
          EXPECT_GE(text->width(), text->minimumSizeHint().width());
        }
      }
    }
  }
}

// A stage that modulation moves carries its modulators' line under its
// key's caption: whole, inside the column, starting where the caption does.
TEST_F(ControlsViewTest, AModulatedStageNamesItsModulatorsUnderItsCaption) {
  route(1, "flicker", 0.5);
  open_families();
  std::string sync;
  for (const auto& category : panel->state().ordered_categories())
    if (category.label == "Sync") sync = "inspector/stage/" + category.id;
  ASSERT_FALSE(sync.empty());
  auto* area = element<QScrollArea>("inspector/chain");
  ASSERT_NE(area, nullptr);
  for (const bool comfortable : {false, true}) {
    SCOPED_TRACE(comfortable);
    store(Key::comfortableControls, PrefValue::of_bool(comfortable));
    QWidget* key = element(sync);
    auto* line = element<ov_ui::deck::DeckText>(sync + "/modulators");
    ASSERT_TRUE(key && line);
    EXPECT_EQ(line->props().text, "M1");
    ov_ui::deck::DeckText* caption = nullptr;
    for (QWidget* child : key->findChildren<QWidget*>())
      if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child); text && text->isVisible() && text->props().text == "SYNC")
        caption = text;
    ASSERT_NE(caption, nullptr);
    const QWidget* column = area->widget();
    const QRect at(line->mapTo(column, QPoint()), line->size());
    const QRect under(key->mapTo(column, QPoint()), key->size());
    EXPECT_GE(line->width(), int(std::ceil(line->natural_width()))) << "whole";
    EXPECT_GE(at.left(), 0);
    EXPECT_LE(at.right(), area->viewport()->width() - 1);
    EXPECT_EQ(at.left(), caption->mapTo(column, QPoint()).x()) << "under the caption";
    EXPECT_GE(at.top(), under.bottom());
    EXPECT_LE(at.top(), under.bottom() + 6) << "right under its key";
  }
}

// The cells of a row share the width the chain leaves, and the row still
// lies inside the detail list, with or without its scroll bar.
TEST_F(ControlsViewTest, StageCellsFillTheRowsTheInspectorsWidthAllows) {
  struct Case {
    double width;
    bool comfortable;
    int columns;
    int cell_width;
  };
  update([&] { panel->state().select_stage("Beam"); });
  for (const Case& c : {Case{460, false, 3, 88}, Case{460, true, 2, 136}, Case{400, true, 1, 220},
                        Case{680, false, 5, 93}}) {
    for (const int height : {900, 300}) {
      SCOPED_TRACE(testing::Message() << c.width << (c.comfortable ? " comfortable " : " ") << height);
      store(Key::inspectorWidth, PrefValue::of_double(c.width));
      store(Key::comfortableControls, PrefValue::of_bool(c.comfortable));
      panel->resize(int(c.width) + 8, height);
      settle();
      QWidget* row = element("inspector/stage-detail/essentials/row/0");
      ASSERT_NE(row, nullptr);
      int cells = 0;
      for (QWidget* cell : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!cell->isVisible()) continue;
        ++cells;
        EXPECT_EQ(cell->width(), c.cell_width) << cell->objectName().toStdString();
      }
      EXPECT_EQ(cells, std::min(c.columns, 3));
      auto* area = element<QScrollArea>("inspector/stages");
      ASSERT_NE(area, nullptr);
      EXPECT_LE(row->mapTo(area->viewport(), QPoint(row->width(), 0)).x(), area->viewport()->width());
    }
  }
}

// A control's name shows whole under its cell: a grid whose cells would cut
// one takes fewer columns (SPECTRUM SATURATION, COLOR 1 SATURATION and BAND
// SATURATION at a 600 px inspector, comfortable).
TEST_F(ControlsViewTest, EveryLegendShowsWholeInItsCell) {
  store(Key::pinnedControls, PrefValue::of_string_array({"colorizerGradientSaturation", "colorizerGradient1Saturation",
                                                         "colorizerSaturation", "spotSize", "convergence",
                                                         "blooming"}));
  update([&] { panel->state().set_filter(InspectorFilter::Pinned); });
  for (const double width : {400.0, 460.0, 600.0, 680.0}) {
    for (const bool comfortable : {false, true}) {
      SCOPED_TRACE(testing::Message() << width << (comfortable ? " comfortable" : ""));
      store(Key::inspectorWidth, PrefValue::of_double(width));
      store(Key::comfortableControls, PrefValue::of_bool(comfortable));
      panel->resize(int(width) + 8, 2000);
      settle();
      settle();
      int seen = 0;
      for (auto* label : panel->findChildren<ov_ui::hint::HintLabel*>()) {
        if (!label->isVisibleTo(panel) || !label->objectName().endsWith("/hint")) continue;
        ++seen;
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
      }
      EXPECT_EQ(seen, 6);
    }
  }
}

// In the list of matching controls every option choice and every colour's
// button lies inside the detail list, at the narrowest and widest inspector,
// with either metrics: through searches (one finds the keyer's two colours),
// and with every choice the schema has.
TEST_F(ControlsViewTest, EveryRackChoiceOfTheMatchingControlsStaysInView) {
  std::vector<std::string> choices;
  for (const auto id : ov_schema::ParamId::all())
    if (const auto& desc = model().core->descriptor(id); desc.kind == ov_host::core::ParamKind::Choice)
      choices.emplace_back(id.key());
  ASSERT_GT(choices.size(), 20u);
  store(Key::pinnedControls, PrefValue::of_string_array(choices));
  struct Case {
    InspectorFilter filter;
    const char* search;
  };
  for (const Case& c : {Case{InspectorFilter::All, "mode"}, Case{InspectorFilter::All, "key"},
                        Case{InspectorFilter::Pinned, ""}}) {
    for (const double width : {400.0, 460.0, 680.0}) {
      for (const bool comfortable : {false, true}) {
        SCOPED_TRACE(testing::Message() << "\"" << c.search << "\" at " << width << (comfortable ? " comfortable" : ""));
        store(Key::inspectorWidth, PrefValue::of_double(width));
        store(Key::comfortableControls, PrefValue::of_bool(comfortable));
        update([&] {
          panel->state().set_filter(c.filter);
          panel->state().set_search(c.search);
        });
        panel->resize(int(width) + 8, 20000);
        settle();
        settle();
        auto* area = element<QScrollArea>("inspector/stages");
        ASSERT_NE(area, nullptr);
        const QRect view = area->viewport()->rect();
        int seen = 0;
        // RackChoice has no meta-object of its own: findChildren would take any widget for one.
        for (QWidget* choice : area->findChildren<QWidget*>()) {
          const bool colour = choice->objectName().endsWith("/picker");
          if (!(colour || dynamic_cast<ov_ui::rack::RackChoice*>(choice)) || !choice->isVisibleTo(panel)) continue;
          seen += colour ? 0 : 1;
          const QRect at(choice->mapTo(area->viewport(), QPoint(0, 0)), choice->size());
          EXPECT_TRUE(view.contains(QRect(at.x(), view.top(), at.width(), 1)))
              << choice->objectName().toStdString() << " at " << at.x() << "+" << at.width() << " of " << view.width();
        }
        EXPECT_GT(seen, 0);
      }
    }
  }
}

// A dimmed legend is the caption of an inactive control: assistive
// technology hears it as unavailable, and the interface audit exempts it.
TEST_F(ControlsViewTest, AnInactiveControlsLegendIsSaidUnavailable) {
  QAccessible::setActive(true);
  store(Key::pinnedControls, PrefValue::of_string_array({"mod1AudioMode", "spotSize"}));
  update([&] { panel->state().set_filter(InspectorFilter::Pinned); });
  for (const auto& [key, inactive] : {std::pair{"mod1AudioMode", true}, std::pair{"spotSize", false}}) {
    ASSERT_EQ(model().inactive[index(param(key))] != 0, inactive) << key;
    QWidget* hint = element(std::string("inspector/") + key + "/hint");
    ASSERT_NE(hint, nullptr) << key;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(hint)->state().disabled, inactive) << key;
  }
}

TEST_F(ControlsViewTest, ARouteChipNamesItsModulatorAndOpensItInTheDrawer) {
  route(2, "spotSize", 0);
  update([&] { panel->state().select_stage("Beam"); });
  auto* chip = element<InspectorAction>("inspector/spotSize/route/M1");
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(ov_ui::deck::tooltip_of(*chip).value_or("").toStdString(), "M2 \u00b7 Zero amount");
  ov_ui_testing::mouse_click(chip, chip->rect().center());
  settle();
  EXPECT_EQ(model().state.focus_modulator, std::optional<ov_model::ModulatorSlot>(1));
  EXPECT_FALSE(model().state.global_scope);
}

TEST_F(ControlsViewTest, TurningAKnobByKeyboardChangesTheLook) {
  update([&] { panel->state().select_stage("Beam"); });
  auto* knob = element<ov_ui::deck::Knob>("inspector/spotSize/control");
  ASSERT_NE(knob, nullptr);
  const double before = model().values[index(param("spotSize"))];
  knob->setFocus(Qt::TabFocusReason);
  ov_ui_testing::key_click(panel, "up");
  settle();
  EXPECT_GT(model().values[index(param("spotSize"))], before);
  EXPECT_EQ(element<ov_ui::deck::Knob>("inspector/spotSize/control")->props().value,
            model().values[index(param("spotSize"))]);
}

// The finish is no change of the model: switched, the panel renders again
// and leaves no part of it in the finish of before.
TEST_F(ControlsViewTest, ASwitchedFinishLeavesNoPartInTheOldOne) {
  update([&] { panel->state().select_stage("Beam"); });
  const auto left_behind = [&](ov_ui::deck::Finish now) {
    int count = 0;
    for (QWidget* child : panel->findChildren<QWidget*>())
      if (auto* part = dynamic_cast<ov_ui::deck::DrawnFinish*>(child); part && part->drawn_finish() != now) ++count;
    return count;
  };
  ASSERT_EQ(left_behind(ov_ui::deck::Theme::current()), 0);
  for (const auto finish : {ov_ui::deck::Finish::Black, ov_ui::deck::Finish::Silver}) {
    update([&] { ov_ui::deck::Theme::set_finish(finish); });
    settle();
    EXPECT_EQ(left_behind(finish), 0) << (ov_ui::deck::is_dark(finish) ? "black" : "silver");
  }
}

TEST_F(ControlsViewTest, PicturesOfThreeStagesInBothFinishes) {
  for (const auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    update([&] { ov_ui::deck::Theme::set_finish(finish); });
    for (const char* stage : {"Beam", "Screen", "Keyer"}) {
      update([&] { panel->state().select_stage(stage); });
      const auto path = ov_ui_testing::save_png(
          panel, std::string("inspector-") + stage + (finish == ov_ui::deck::Finish::Black ? "-black" : "-silver"));
      EXPECT_TRUE(std::filesystem::exists(path));
    }
  }
  update([&] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver); });
}

}  // namespace
}  // namespace ov_views::shell::inspector
