// The deck's header: what it prints at each window width, its keys' states
// and the interface-mode switch.
#include <QHelpEvent>
#include <QLabel>

#include <algorithm>

#include "deck_fixture.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/midi_ui/midi_button.h"
#include "ov_views/shell/session_ui/export_review.h"
#include "ov_views/shell/sources/source_button_view.h"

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

// The header with the keys the program gives it, for their real widths.
class FullHeaderTest : public DeckTest {
 protected:
  void SetUp() override {
    parts.source_button = [](const DeckPartContext& context) -> QWidget* {
      return new sources::SourceButtonView(context.model_host, sources::platform_open_panel(), context.parent);
    };
    parts.midi_button = [](const DeckPartContext& context) -> QWidget* {
      return new midi_ui::MidiButton(*context.model_host, context.parent);
    };
    parts.export_button = [](const DeckPartContext& context) -> QWidget* {
      return new session_ui::ExportButton(context.model_host, context.parent);
    };
    parts.record_key = [](const DeckPartContext& context) -> QWidget* {
      return new sources::RecordingKeyView(context.model_host, context.parent);
    };
    DeckTest::SetUp();
  }
};

// What the header shows that does not fit it: a text wider than its box, an
// item squeezed below the width it asks for, items over each other.
std::vector<std::string> header_faults(const QWidget& window) {
  std::vector<std::string> faults;
  const QWidget* header = window.findChild<QWidget*>("header");
  if (header == nullptr) return {"no header"};
  for (const QWidget* child : header->findChildren<QWidget*>()) {
    const auto* text = dynamic_cast<const ov_ui::deck::DeckText*>(child);
    if (text == nullptr || !text->isVisibleTo(&window) || text->props().text.isEmpty()) continue;
    if (text->natural_width() * text->props().min_scale > float(text->width()) + 0.5f)
      faults.push_back("\"" + text->props().text.toStdString() + "\" is cut at " + std::to_string(text->width()));
  }
  std::vector<const QWidget*> items;
  for (const QObject* object : header->children())
    if (auto* item = qobject_cast<const QWidget*>(object); item && item->isVisibleTo(&window)) items.push_back(item);
  std::sort(items.begin(), items.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
  const auto name = [](const QWidget* item) {
    if (!item->objectName().isEmpty()) return item->objectName().toStdString();
    for (const QWidget* inner : item->findChildren<QWidget*>())
      if (!inner->objectName().isEmpty()) return inner->objectName().toStdString();
    return std::string("an unnamed item");
  };
  int end = 0;
  for (const QWidget* item : items) {
    if (item->width() < item->sizeHint().width())
      faults.push_back(name(item) + " is " + std::to_string(item->width()) + " wide of " +
                       std::to_string(item->sizeHint().width()));
    if (item->x() < end) faults.push_back(name(item) + " starts over what comes before it");
    end = item->x() + item->width();
  }
  if (end > header->width()) faults.push_back("the header's items run past its end");
  return faults;
}

// The main window is never narrower than 1100, where the logotype takes its
// subtitles: from there on every header item has its room, also with the
// widest key a live source brings.
TEST_F(FullHeaderTest, EveryItemHasItsRoomAtEveryWindowWidth) {
  open({0, 0, 1100, 700});
  const auto param = ov_model::ParamId::from_key("intensity");
  ASSERT_TRUE(param);
  double level = 0.2;
  enum class State { NoMedia, Movie, Live };
  for (const State state : {State::NoMedia, State::Movie, State::Live}) {
    const bool live = state == State::Live;
    if (state == State::Movie) {
      deck_host->media_to_load = {ov_host::MediaKind::Movie, 1920, 1080};
      dispatch(ov_model::intent::OpenMedia{"/clips/movie.mov", {}});
      ASSERT_EQ(model().media.kind, ov_host::MediaKind::Movie);
    }
    if (live) {
      model().sources.live.live = true;
      model().sources.live.source_a = ov_host::LiveSource{ov_host::LiveKind::Camera, "cam", "Camera", ""};
      model().sources.recording.recording = true;
      model().sources.recording.seconds = 100 * 60 - 1;
    }
    for (int width : {1100, 1101, 1180, 1309, 1310, 1440, 1680, 1920}) {
      SCOPED_TRACE(std::string(live ? "recording a live source" : state == State::Movie ? "a movie" : "no media") +
                   " at " + std::to_string(width));
      main_window->resize(width, 700);
      level += 0.05;
      dispatch(ov_model::intent::EditParameter{level, *param});
      ASSERT_EQ(element("header")->width(), width);
      EXPECT_EQ(header_faults(*main_window), std::vector<std::string>{});
      EXPECT_TRUE(printed(element("header/logotype")).contains("VIDEO SIGNAL PROCESSOR"));
      EXPECT_EQ(shown("header/record-output"), live);
      EXPECT_EQ(shown("header/export"), !live);
    }
  }
}

}  // namespace
}  // namespace ov_views::shell::testing
