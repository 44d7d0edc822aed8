// The simple panel drawn offscreen: its layout by element id, the density
// key, the look display's menu and the variation readout, and screenshots
// in both finishes for a developer to look at.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/dump.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/simple/simple_panel_view.h"
#include "panel_controls.h"
#include "panel_fixture.h"

namespace ov_views::shell::simple::testing {
namespace {

class PanelViewTest : public PanelTest {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    // The program's own faces: widths measured in a stand-in face say
    // nothing of what fits.
    static const bool fonts = ov_ui::deck::register_fonts().ok();
    (void)fonts;
    PanelTest::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(kPanelWidth, 900);
    view = new SimplePanelView(shared, std::nullopt, window.get());
    view->setGeometry(0, 0, kPanelWidth, 900);
    ov_ui_testing::show_active(window.get());
    settle();
  }
  void TearDown() override {
    window.reset();
    QApplication::processEvents();
    PanelTest::TearDown();
  }
  void settle() { QApplication::processEvents(); }
  template <class T = QWidget>
  T* find(const char* id) const {
    return window->findChild<T*>(QString::fromUtf8(id));
  }

  std::unique_ptr<QWidget> window;
  SimplePanelView* view = nullptr;
};

TEST_F(PanelViewTest, SectionsHoldTheirControlsByTable) {
  EXPECT_EQ(view->width(), kPanelWidth);
  struct Case {
    const char* id;
    bool present;
  };
  const Case cases[] = {
      {"simple/footageCamera/menu", true}, {"simple/dubTracking/menu", true}, {"simple/videoInput/menu", true},
      {"simple/lensBlurAccurate/toggle", true}, {"simple/lensFieldCurve/knob", true},
      {"simple/screen/knob", true}, {"simple/halo/knob", true}, {"simple/glow/knob", false},
      {"simple/flatScreen/toggle", true}, {"simple/reset-knobs", true}, {"simple/full-controls", true},
      {"simple/bend/picker", true}, {"simple/feedback/style", true}, {"simple/intensity/numeric", true},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.id) != nullptr, c.present) << c.id;

  // A lone choice keeps half the row.
  for (const char* id : {"simple/videoInput", "simple/maskType", "simple/grainType"}) {
    const QWidget* cell = find(id);
    ASSERT_NE(cell, nullptr) << id;
    EXPECT_LT(cell->width(), cell->parentWidget()->width() / 2 + 1) << id;
  }
}

TEST_F(PanelViewTest, TheStyleAndBendShowTheirOwnRows) {
  const auto shown = [&](const char* id) {
    const QWidget* widget = find(id);
    return widget && widget->isVisibleTo(window.get());
  };
  EXPECT_TRUE(shown("simple/feedbackZoom/knob"));
  EXPECT_FALSE(shown("simple/feedbackDiffuse/knob"));
  EXPECT_FALSE(shown("simple/ringBend/knob"));
  model_host->dispatch_system(intent::SetBaseParameter{ParamId::feedbackStyle, 1, std::nullopt});
  set_macro(MacroId::ringTune, 0.3);
  settle();
  EXPECT_FALSE(shown("simple/feedbackZoom/knob"));
  for (const char* id : {"simple/feedbackDriftDirection/knob", "simple/feedbackDriftSpeed/knob",
                         "simple/feedbackFlow/knob", "simple/feedbackEdge/knob", "simple/feedbackDiffuse/knob"})
    EXPECT_TRUE(shown(id)) << id;
  EXPECT_TRUE(shown("simple/ringBend/knob"));
}

// A toggle whose parameter has no effect in the look (Accurate lens blur
// with no lens blur) would change nothing when pressed: it shows so.
TEST_F(PanelViewTest, AToggleWithNoEffectShowsUnavailable) {
  const auto unavailable = [&] {
    QWidget* key = find("simple/lensBlurAccurate/toggle");
    QAccessibleInterface* heard = key ? QAccessible::queryAccessibleInterface(key) : nullptr;
    return heard == nullptr || heard->state().disabled;
  };
  model_host->dispatch_system(intent::SetBaseParameter{ParamId::lensBlur, 0, std::nullopt});
  settle();
  EXPECT_TRUE(unavailable());
  model_host->dispatch_system(intent::SetBaseParameter{ParamId::lensBlur, 0.5, std::nullopt});
  settle();
  EXPECT_FALSE(unavailable());
}

// Nothing in the panel reaches past the box it sits in, sideways: the
// panel's width is fixed, and a row wider than its box is drawn cut.
TEST_F(PanelViewTest, EveryRowFitsTheWidthOfItsBox) {
  for (const bool bend : {false, true}) {
    if (bend) set_macro(MacroId::ringTune, 0.3);
    settle();
    for (QWidget* child : view->findChildren<QWidget*>()) {
      // A learn outline rings its control on purpose, drawn only in learn mode.
      if (child->isWindow() || !child->isVisibleTo(window.get()) || child->objectName() == "midi/outline") continue;
      const QWidget* parent = child->parentWidget();
      const QRect box = child->geometry();
      EXPECT_TRUE(box.left() >= 0 && box.right() <= parent->width() - 1)
          << child->objectName().toStdString() << " " << typeid(*child).name() << " at " << box.x() << " + "
          << box.width() << " in " << parent->objectName().toStdString() << " " << parent->width();
    }
  }
}

// A label takes the room its row has: its neighbours' free margins, as much
// on each side as it can, so that it shows whole and its knob stays over its
// slot's middle or a few pixels from it.
TEST(KnobCells, ALongLabelWidensOverItsNeighboursFreeMargins) {
  struct Case {
    const char* what;
    std::vector<int> natural;
    std::vector<CellSpan> spans;
  };
  const Case cases[] = {
      {"all fit", {60, 70, 50, 0}, {{0, 75}, {75, 75}, {150, 75}, {225, 75}}},
      {"beside a short one and an empty slot", {40, 95, 0, 0}, {{0, 75}, {65, 95}, {150, 75}, {225, 75}}},
      // 3 px each side, then 12 more on the roomier side: the knob 6 px off.
      {"more on the roomier side", {69, 95, 45, 40}, {{0, 75}, {72, 93}, {150, 75}, {225, 75}}},
      {"at a full row's edge it widens inwards", {95, 40, 50, 60}, {{0, 87}, {75, 75}, {150, 75}, {225, 75}}},
      {"two long ones side by side, each outwards", {40, 95, 95, 40}, {{0, 75}, {63, 87}, {150, 87}, {225, 75}}},
      // Short at the edge while the row's end lies empty: the cells share it.
      {"at the edge beside empty slots", {95, 40, 0, 0}, {{0, 150}, {150, 150}, {300, 0}, {300, 0}}},
      {"three with a long one at the edge", {89, 63, 82, 0}, {{0, 100}, {100, 100}, {200, 100}, {300, 0}}},
      {"too long to show whole shared too: on the grid", {160, 63, 82, 0},
       {{0, 81}, {75, 75}, {146, 83}, {225, 75}}},
  };
  for (const Case& c : cases) EXPECT_EQ(knob_cells(c.natural, 300), c.spans) << c.what;
}

TEST_F(PanelViewTest, LabelsShowWholeWhereTheirRowHasRoom) {
  struct Case {
    const char* key;
    int slots;  // of its row: four, or the cells a row with empty ones shares out
  };
  const Case cases[] = {{"lookAmount", 4},   {"noiseColor", 4},   {"flickerRate", 4},
                        {"bandStrength", 3}, {"bandPosition", 3}, {"lensFocusWidth", 4}};
  for (const Case& c : cases) {
    const char* key = c.key;
    SCOPED_TRACE(key);
    const std::string base = std::string("simple/") + key;
    const auto* label = find((base + "/hint").c_str());
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->width(), label->sizeHint().width()) << "cut to " << label->width();
    // The knob stays over the middle of its slot of the row.
    const QWidget* knob = find((base + "/knob").c_str());
    ASSERT_NE(knob, nullptr);
    // The knob, its learn wrapper, its cell, the row.
    const QWidget* row = knob->parentWidget()->parentWidget()->parentWidget();
    const int middle = knob->mapTo(row, knob->rect().center()).x();
    const int slot = row->width() / c.slots;
    EXPECT_NEAR(middle % slot, slot / 2, 7) << "at " << middle << " in a row " << row->width() << " wide";
  }
}

// A wheel notch over the panel's scroll bar moves the panel as far as one
// over its content: the bar is the one place a wheel turns no knob.
TEST_F(PanelViewTest, TheScrollBarScrollsAsFarAsTheContentForANotch) {
  auto* bar = find<QScrollBar>("simple/scroll-bar");
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible()) << "the panel is taller than its window";
  const QScrollBar* inner = view->findChild<QScrollArea*>()->verticalScrollBar();
  ASSERT_EQ(inner->value(), 0);
  ov_ui_testing::wheel(bar, bar->rect().center(), {QPoint(), QPoint(0, -120)});
  settle();
  EXPECT_EQ(inner->value(), inner->singleStep() * QApplication::wheelScrollLines());
  EXPECT_GE(inner->value(), 20);
  EXPECT_EQ(bar->value(), inner->value());
}

TEST_F(PanelViewTest, TheDensityKeyFlipsOnAClickOrABareEnter) {
  QWidget* density = find("simple/density");
  ASSERT_NE(density, nullptr);
  EXPECT_GE(density->width(), 24) << "a target a pointer finds";
  EXPECT_GE(density->height(), 24);
  const bool was = comfortable_controls(read());
  ov_ui_testing::mouse_click(density, density->rect().center());
  settle();
  EXPECT_EQ(comfortable_controls(read()), !was);
  EXPECT_EQ(ov_ui::deck::tooltip_of(*density), QString::fromStdString(density_help(!was)));

  density->setFocus();
  ov_ui_testing::key_click(window.get(), "secondary-enter");
  settle();
  EXPECT_EQ(comfortable_controls(read()), !was);
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  EXPECT_EQ(comfortable_controls(read()), was);
}

TEST_F(PanelViewTest, EnterOnTheLookDisplayOpensTheLookMenu) {
  QWidget* look = find("simple/look");
  ASSERT_NE(look, nullptr);
  look->setFocus();
  ov_ui_testing::key_click(window.get(), "secondary-enter");
  settle();
  EXPECT_FALSE(view->panel().look_menu().has_value());
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  EXPECT_TRUE(view->panel().look_menu().has_value());
}

TEST_F(PanelViewTest, TheLookMenuDrawsEveryCategoryAndLook) {
  QWidget* look = find("simple/look");
  ASSERT_NE(look, nullptr);
  ov_ui_testing::mouse_click(look, look->rect().center());
  settle();
  const ov_ui::menu::ContextMenu* menu = nullptr;
  for (QWidget* any : window->findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<ov_ui::menu::ContextMenu*>(any); typed && !typed->isHidden()) menu = typed;
  ASSERT_NE(menu, nullptr);
  const QWidget& panel = menu->panel();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(window->rect().contains(panel.geometry()));
  EXPECT_GT(panel.height(), window->height() / 2) << "more looks than the window holds";
  // A category's header, then its looks, each row as tall as it asks.
  const auto& rows = menu->rows();
  ASSERT_GT(rows.size(), read().looks.size());
  const auto name = [](QWidget* row) { return QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name); };
  EXPECT_EQ(name(rows[0]).toStdString(), read().looks.front().category);
  EXPECT_EQ(name(rows[1]).toStdString(), read().looks.front().name);
  for (QWidget* row : rows) EXPECT_EQ(row->height(), row->sizeHint().height()) << name(row).toStdString();
  ov_ui_testing::save_png(window.get(), "simple-look-menu");
}

TEST_F(PanelViewTest, KnobsAreLearnableAndAParameterColumnOpensItsControlMenu) {
  for (const char* holder : {"simple/intensity/learn", "simple/lookAmount/learn"}) {
    QWidget* learn = find(holder);
    ASSERT_NE(learn, nullptr) << holder;
    bool outlined = false;
    for (QObject* sibling : learn->parentWidget()->children())
      outlined = outlined || sibling->objectName() == "midi/outline";
    EXPECT_TRUE(outlined) << holder;
  }
  ov_ui::update([&] { view->panel().open_control_menu(ParamId::intensity, {20, 30}); });
  view->render();
  settle();
  const ov_ui::menu::ContextMenu* menu = nullptr;
  for (QWidget* any : window->findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<ov_ui::menu::ContextMenu*>(any)) menu = typed;
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->rows().empty());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(menu->rows().back())->text(QAccessible::Name),
            "Copy OSC Address  /orvelune/param/intensity");
}

TEST_F(PanelViewTest, TheVariationReadoutFollowsTheKeys) {
  const auto readout = [&] { return dynamic_cast<ov_ui::deck::DeckText*>(find("simple/variation"))->props().text; };
  EXPECT_EQ(readout(), "ORIGINAL");
  view->panel().step_variation(1);
  settle();
  EXPECT_EQ(readout(), "VARIATION 01");
}

// Every note under the boxes is inked for the finish in force, the one set
// once when the panel was built as much as those set at each render.
TEST_F(PanelViewTest, TheNotesFollowASwitchedFinish) {
  const auto ink = [&](const QString& start) {
    for (auto* label : view->findChildren<QLabel*>())
      if (label->text().startsWith(start))
        return label->palette().color(QPalette::WindowText).name(QColor::HexArgb).toStdString();
    return "no note " + start.toStdString();
  };
  for (auto finish : {ov_ui::deck::Finish::Black, ov_ui::deck::Finish::Silver}) {
    ov_ui::deck::Theme::set_finish(finish);
    settle();
    EXPECT_EQ(ink("Each knob opens"), ink("No bend")) << (ov_ui::deck::is_dark(finish) ? "black" : "silver");
  }
}

TEST_F(PanelViewTest, Screenshots) {
  set_macro(MacroId::screen, 0.5);
  set_macro(MacroId::fmBend, 0.4);
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    settle();
    const auto name = std::string("simple-panel-") + (ov_ui::deck::is_dark(finish) ? "dark" : "light");
    ov_ui_testing::save_png(view->findChild<QWidget*>("simple-content"), name);
  }
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

}  // namespace
}  // namespace ov_views::shell::simple::testing
