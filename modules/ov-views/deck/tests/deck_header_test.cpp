// The deck's header: what it prints at each window width, its keys' states
// and the interface-mode switch.
#include <QHelpEvent>
#include <QLabel>

#include "deck_fixture.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui_testing/input.h"

namespace ov_views::shell::testing {
namespace {

using ov_prefs::Key;

// The texts printed on an element, in tree order.
QStringList printed(const QWidget* element) {
  QStringList texts;
  if (!element) return texts;
  // DeckText has no meta-object of its own: findChildren would take any widget for one.
  for (const QWidget* child : element->findChildren<QWidget*>()) {
    const auto* text = dynamic_cast<const ov_ui::deck::DeckText*>(child);
    if (text && text->isVisibleTo(element->window()) && !text->props().text.isEmpty()) texts << text->props().text;
  }
  return texts;
}

TEST_F(DeckTest, HeaderLabelsFollowTheWindowWidth) {
  struct Case {
    int width;
    const char* setup_name;
    bool labels;
    bool subtitles;
  };
  // The main window is never narrower than 1100.
  for (const Case& c : {Case{1100, "Open setup", false, true},
                        Case{1309, "Open setup", false, true}, Case{1310, "Setup", true, true}}) {
    open({0, 0, float(c.width), 900});
    ASSERT_EQ(deck().width(), c.width);
    EXPECT_EQ(name_of(element("header/setup")), c.setup_name) << c.width;
    EXPECT_EQ(printed(element("header/setup")).isEmpty(), !c.labels) << c.width;
    EXPECT_EQ(printed(element("deck/viewer-toggle")).isEmpty(), !c.labels) << c.width;
    const QStringList finder = printed(element("header/finder"));
    ASSERT_EQ(finder.size(), 1) << c.width;
    EXPECT_EQ(finder.front().toUpper().startsWith("FIND "), c.labels) << finder.front().toStdString();
    EXPECT_EQ(printed(element("header/logotype")).contains("VIDEO SIGNAL PROCESSOR"), c.subtitles) << c.width;
    EXPECT_TRUE(printed(element("header/logotype")).contains("ORVELUNE"));
    delete main_window.data();
    settle();
  }
}

// Resting the pointer on a key shows its help; the keys drawn as icons only
// at this width keep their names for assistive technology.
TEST_F(DeckTest, HeaderKeysShowTheirHelpWhereThePointerRests) {
  open({0, 0, 1280, 800});
  struct Case {
    const char* id;
    const char* name;
    const char* help_starts;
  };
  double level = 0.2;
  for (const Case& c : {Case{"header/finder", "Finder", "Finder: find a look"},
                        Case{"deck/viewer-toggle", "Picture only", "Picture only: the picture full screen"},
                        Case{"header/setup", "Open setup", "Video out, OSC, MIDI mappings and appearance"},
                        Case{"deck/mode/simple", "Tovi", "Tovi: a look, a few knobs and a bend."}}) {
    SCOPED_TRACE(c.id);
    QWidget* key = element(c.id);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(name_of(key), c.name);
    // Where Qt sends the pointer's rest: the innermost widget under it.
    const QPoint centre = key->rect().center();
    QWidget* under = key->childAt(centre);
    if (under == nullptr) under = key;
    const QPoint global = key->mapToGlobal(centre);
    QHelpEvent rest(QEvent::ToolTip, under->mapFromGlobal(global), global);
    QApplication::sendEvent(under, &rest);
    QApplication::processEvents();
    const auto shown = [] {
      QString text;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
          for (QLabel* label : top->findChildren<QLabel*>("help-tip/text")) text = label->text();
      return text;
    };
    EXPECT_TRUE(shown().startsWith(c.help_starts)) << shown().toStdString();
    // The header drawn again, as it is while a movie plays, keeps the tip.
    level += 0.1;
    dispatch(ov_model::intent::EditParameter{level, *ov_model::ParamId::from_key("intensity")});
    EXPECT_TRUE(shown().startsWith(c.help_starts)) << shown().toStdString();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(key, &leave);
    for (QWidget* up = key->parentWidget(); up != nullptr; up = up->parentWidget()) QApplication::sendEvent(up, &leave);
    QApplication::processEvents();
  }
}

TEST_F(DeckTest, HeaderKeysFollowTheModel) {
  open({0, 0, 1400, 900});
  // A dimmed key takes no focus.
  const auto takes_focus = [&](const char* id) { return element(id)->focusPolicy() != Qt::NoFocus; };
  EXPECT_FALSE(takes_focus("header/undo"));
  EXPECT_FALSE(takes_focus("header/redo"));
  const auto param = ov_model::ParamId::from_key("intensity");
  ASSERT_TRUE(param);
  dispatch(ov_model::intent::EditParameter{0.25, *param});
  ASSERT_FALSE(model_host->model().undo.undo_steps.empty());
  EXPECT_TRUE(takes_focus("header/undo"));
  EXPECT_FALSE(takes_focus("header/redo"));
  ov_ui_testing::mouse_click(element("header/undo"), element("header/undo")->rect().center());
  settle();
  EXPECT_TRUE(takes_focus("header/redo"));
  set_preference(Key::uiMode, ov_prefs::PrefValue::of_string("full"));

  // The mode keys: the active one does nothing, the other switches.
  const int writes = recording_prefs->writes;
  ov_ui_testing::mouse_click(element("deck/mode/full"), element("deck/mode/full")->rect().center());
  settle();
  EXPECT_EQ(recording_prefs->writes, writes);
  ov_ui_testing::mouse_click(element("deck/mode/simple"), element("deck/mode/simple")->rect().center());
  settle();
  EXPECT_EQ(recording_prefs->values.at(Key::uiMode), ov_prefs::PrefValue::of_string("simple"));
  EXPECT_TRUE(shown("simple"));

  // The finder key opens the palette.
  ov_ui_testing::mouse_click(element("header/finder"), element("header/finder")->rect().center());
  settle();
  EXPECT_TRUE(deck().command_palette_open());
}

}  // namespace
}  // namespace ov_views::shell::testing
