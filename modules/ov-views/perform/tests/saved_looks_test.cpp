// The session-looks sidebar: row states and texts, the width, the add keys,
// clicks on rows and the tabs.
#include <QAccessible>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include "perform_view_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/rename_dialog.h"
#include "ov_views/perform/saved_looks_panel.h"
#include "ov_views/shell/library/chrome_rules.h"
#include "ov_ui/deck/deck_text.h"

namespace ov_views::shell::perform::saved_looks {
namespace {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;
using ov_model::session::Id;

// status_text shows one state: editing hides on screen, on screen hides queued, and queued hides
// the step and change counts, so the first three rows set two flags to fix that order. The queued
// text also depends on the launch value, where 2 reads as the next bar and 4 as the next 4 bars.
TEST(SidebarRows, StatusTextsInTheirOrder) {
  const struct {
    RowState row;
    std::uint8_t launch;
    const char* text;
  } cases[] = {
      {{.on_screen = true, .editing = true}, 2, "Editing"},
      {{.on_screen = true, .queued = true}, 2, "On screen"},
      {{.queued = true, .steps = 2}, 2, "Queued \u00b7 next bar"},
      {{.queued = true}, 4, "Queued \u00b7 next 4 bars"},
      {{.steps = 2, .changes = 1}, 2, "2 steps \u00b7 1 change"},
      {{.changes = 3}, 2, "3 changes"},
      {{.steps = 1}, 2, "1 step"},
      {{}, 2, "Ready to launch"},
  };
  for (const auto& c : cases) EXPECT_EQ(status_text(c.row, c.launch), c.text);
  // The label, unlike the status text, names on screen and queued together, so a row in both
  // states is read in full.
  EXPECT_EQ(row_label(3, "Dusk", {.on_screen = true, .queued = true}), "Session look 3, Dusk, on screen, queued");
}

// Gives the tests a panel over a model with two looks, Verse at index 0 and Chorus at index 1.
// Tests that write to the model or to widths directly call render() before they look at the
// widgets.
class SidebarTest : public perform::testing::PerformViewTest {
 protected:
  // The base SetUp comes first because the model host it provides is used right after. The looks
  // are added before the panel is built, so it starts with both.
  void SetUp() override {
    PerformViewTest::SetUp();
    for (const char* name : {"Verse", "Chorus"})
      model_host->dispatch_system(intent::General{intent::general::AddCue{name}});
    window = std::make_unique<QWidget>();
    window->resize(400, 600);
    // The window is the panel's Qt parent and deletes it, so the fixture keeps a plain pointer and
    // must not delete the panel itself.
    panel = new SavedLooksPanel(shared, widths, window.get());
    panel->resize(300, 600);
  }
  // Hands out the model's own list, not a copy. Take an id out by value, as the tests do, before
  // anything changes the list.
  const std::vector<ov_model::session::Cue>& looks() { return *model().state.session.cues; }
  // Looks the widget up by object name at any depth and gives null when none has it.
  QWidget* find(const std::string& id) { return panel->findChild<QWidget*>(QString::fromStdString(id)); }
  // Reads the state a screen reader gets. The id must name an existing widget, since the result is
  // used without a null check.
  bool disabled(const std::string& id) { return QAccessible::queryAccessibleInterface(find(id))->state().disabled; }

  // Shared with the panel and empty at first. Writing a SideWidths here and rendering is how the
  // tests below change the sidebar's width.
  std::shared_ptr<std::optional<SideWidths>> widths = std::make_shared<std::optional<SideWidths>>();
  SavedLooksPanel* panel = nullptr;
};

// Three sources in turn: with nothing set the width is 236, a stored preference of 300 replaces
// that, and a value in widths beats the preference. A null widths pointer counts as no value, so
// the preference shows through again.
TEST_F(SidebarTest, WidthComesFromTheDeckThenThePreference) {
  EXPECT_EQ(sidebar_width(model(), widths), 236);
  model().state.layout.insert_or_assign(ov_prefs::Key::libraryWidth, ov_prefs::PrefValue::of_double(300));
  EXPECT_EQ(sidebar_width(model(), widths), 300);
  *widths = SideWidths{250, 0};
  EXPECT_EQ(sidebar_width(model(), widths), 250);
  EXPECT_EQ(sidebar_width(model(), nullptr), 300);
}

TEST_F(SidebarTest, AddKeysStopAtSixtyFourLooks) {
  EXPECT_FALSE(disabled("perform/add-current"));
  auto& all = *model().state.session.cues;
  // Fills the list from two looks to exactly 64, the count at which both add keys must go dead.
  while (all.size() < 64) {
    auto copy = all[0];
    // A copied look still carries the first look's id. A fresh one keeps the ids unique, which
    // matters because row widgets are named after them.
    copy.id = Id::fresh();
    all.push_back(std::move(copy));
  }
  panel->render();
  EXPECT_TRUE(disabled("perform/add-current"));
  EXPECT_TRUE(disabled("perform/add-original"));
}

// The second argument of row_clicked is the click count: 1 toggles the selection, 2 asks for a
// rename.
TEST_F(SidebarTest, ClicksToggleTheSelectionAndADoubleClickRenamesOnlyWhenEditable) {
  const Id verse = looks()[0].id;
  panel->row_clicked(verse, 1);
  EXPECT_EQ(model().perform.selected_cue, verse);
  panel->row_clicked(verse, 1);
  EXPECT_FALSE(model().perform.selected_cue);

  // A take in progress blocks renaming, so the same double click is tried with the flag set and
  // then cleared.
  model().perform.recording = true;
  panel->row_clicked(verse, 2);
  EXPECT_FALSE(panel->rename_dialog());
  model().perform.recording = false;
  panel->row_clicked(verse, 2);
  ASSERT_TRUE(panel->rename_dialog());
  EXPECT_TRUE(panel->rename_dialog()->active());
  EXPECT_FALSE(model().perform.selected_cue) << "the second click selects nothing";
}

TEST_F(SidebarTest, RowKeysShowForTheSelectedRowOrInMidiLearn) {
  panel->render();
  const std::string add = "perform/add-" + looks()[1].id.text();
  // The window is never shown here, so isVisible() would be false throughout. isVisibleTo(panel)
  // tells whether the key would show if the panel did.
  EXPECT_FALSE(find(add)->isVisibleTo(panel));
  dispatch(*model_host, pi::SelectCue{looks()[1].id});
  panel->render();
  EXPECT_TRUE(find(add)->isVisibleTo(panel));
  EXPECT_FALSE(find("perform/add-" + looks()[0].id.text())->isVisibleTo(panel));
  // While MIDI is being learned, the row that is not selected shows its keys too, so that they can
  // be reached.
  model().state.midi_learning = true;
  panel->render();
  EXPECT_TRUE(find("perform/add-" + looks()[0].id.text())->isVisibleTo(panel));
}

TEST_F(SidebarTest, TheSelectedRowsKeysStayInsideTheList) {
  dispatch(*model_host, pi::SelectCue{looks()[1].id});
  ov_ui_testing::show_active(window.get());
  // The narrowest sidebar wraps the keys under the texts; a wide one keeps
  // them beside.
  for (const double width : {200.0, 236.0, 420.0}) {
    SCOPED_TRACE(width);
    *widths = SideWidths{width, 0};
    panel->render();
    // Rendering and handling events twice lets whatever the first round's events change reach a
    // second render before anything is measured.
    QApplication::processEvents();
    panel->render();
    QApplication::processEvents();
    // A missing widget and one of the wrong type both end as null here, so the assertion below
    // covers the two.
    auto* list = dynamic_cast<QAbstractScrollArea*>(find("perform/saved-look-list"));
    ASSERT_TRUE(list);
    const QRect visible = list->viewport()->rect();
    for (const std::string key : {"perform/add-", "perform/show-"}) {
      auto* shown = find(key + looks()[1].id.text());
      ASSERT_TRUE(shown && shown->isVisibleTo(panel));
      // Mapped into the viewport, the key's rectangle can be compared with the visible area.
      // contains() checks both axes, so a key cut off at the bottom fails as well.
      const QRect at(shown->mapTo(list->viewport(), QPoint()), shown->size());
      EXPECT_TRUE(visible.contains(at)) << key << " at " << at.x() << "+" << at.width() << " in " << visible.width();
    }
  }
}

TEST_F(SidebarTest, TheEmptyListsTextsStayInsideTheList) {
  model().state.session.cues->clear();
  ov_ui_testing::show_active(window.get());
  for (const double width : {200.0, 236.0, 420.0}) {
    SCOPED_TRACE(width);
    *widths = SideWidths{width, 0};
    panel->render();
    QApplication::processEvents();
    auto* list = dynamic_cast<QAbstractScrollArea*>(find("perform/saved-look-list"));
    ASSERT_TRUE(list);
    const QRect visible = list->viewport()->rect();
    // Counts the visible widgets, since with none the loop would pass without checking a thing.
    int texts = 0;
    for (QWidget* shown : list->viewport()->findChildren<QWidget*>()) {
      if (!shown->isVisibleTo(panel)) continue;
      const QRect at(shown->mapTo(list->viewport(), QPoint()), shown->size());
      ++texts;
      // Limits the right edge alone; the texts may run on below the visible area.
      EXPECT_LE(at.right(), visible.right()) << typeid(*shown).name() << " at " << at.x() << "+" << at.width()
                                            << " in " << visible.width();
    }
    EXPECT_GE(texts, 3) << "the glass, the title and the text";
  }
}

// The hint under the list keeps its 10 px however narrow the sidebar, on
// as many lines as it needs, all of them shown.
TEST_F(SidebarTest, TheFooterHintWrapsAtItsOwnSize) {
  ov_ui_testing::show_active(window.get());
  for (const double width : {200.0, 236.0, 420.0}) {
    SCOPED_TRACE(width);
    *widths = SideWidths{width, 0};
    panel->render();
    QApplication::processEvents();
    const QLabel* hint = nullptr;
    // The label is found by its opening words, so a change to that wording has to be made here
    // too.
    for (const QLabel* label : panel->findChildren<QLabel*>())
      if (label->text().startsWith("Click a look to inspect it")) hint = label;
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisibleTo(panel));
    // QFontInfo gives the font really in use, not the one asked for, so a pixel of difference is
    // allowed.
    EXPECT_NEAR(QFontInfo(hint->font()).pixelSize(), 10, 1);
    // heightForWidth is the height the wrapped text needs at the label's present width. A smaller
    // label would cut off its last line.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    // Within the column the list above it fills.
    auto* list = find("perform/saved-look-list");
    // The two right edges are mapped into the panel first, because the hint and the list may have
    // different parents.
    EXPECT_LE(hint->mapTo(panel, QPoint(hint->width(), 0)).x(), list->mapTo(panel, QPoint(list->width(), 0)).x());
  }
}

TEST_F(SidebarTest, TabsFollowAndSetTheSidebarTab) {
  auto* tabs = dynamic_cast<ov_ui::deck::keys::SelectorKeys*>(find("perform/sidebar-tabs"));
  ASSERT_TRUE(tabs);
  // Option 1 is the saved tab. The click is checked through the stored layout value, not through
  // the look of the key.
  ov_ui::click(tabs->option_key(1), ov_ui::ClickSource::Enter);
  const auto* tab = model().state.layout.at(ov_prefs::Key::sidebarTab).get_if<std::string>();
  ASSERT_TRUE(tab);
  EXPECT_EQ(*tab, "saved");
  ov_ui::click(find("perform/sidebar-close"), ov_ui::ClickSource::Enter);
  EXPECT_EQ(model().state.layout.at(ov_prefs::Key::showsLibrary), ov_prefs::PrefValue::of_bool(false));
}

// The words on a tab, legend then count, as painted.
std::vector<QString> tab_words(QWidget* key) {
  // Hidden and empty texts are left out, so a tab without a count gives one word and can be
  // compared directly with the expected list.
  std::vector<QString> words;
  // The kit's widgets have no meta-object of their own.
  for (QWidget* each : key->findChildren<QWidget*>())
    if (const auto* text = dynamic_cast<const ov_ui::deck::DeckText*>(each);
        text && text->isVisibleTo(key) && !text->props().text.isEmpty())
      words.push_back(text->props().text);
  return words;
}

// The tabs read as the library's at the same width, counts and all: the
// sidebar is one strip whichever tab shows.
TEST_F(SidebarTest, TabsReadAsTheLibrarysAtTheSameWidth) {
  const std::size_t session = looks().size();
  ASSERT_GT(session, 0u);
  for (const double width : {236.0, 420.0}) {
    SCOPED_TRACE(width);
    *widths = SideWidths{width, 0};
    panel->render();
    QApplication::processEvents();
    auto* tabs = dynamic_cast<ov_ui::deck::keys::SelectorKeys*>(find("perform/sidebar-tabs"));
    ASSERT_TRUE(tabs);
    // The expected words come from the library's own function, given 28 px less than the sidebar's
    // width: 208 for 236 and 392 for 420. If the shortening rules change there, this test follows.
    const auto expected = library::sidebar_tabs(width - 28, model().looks.size(), session);
    ASSERT_EQ(expected.size(), 2u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // The painted legend is in capitals while the function returns the plain label, hence
      // toUpper().
      std::vector<QString> words{QString::fromStdString(expected[i].label).toUpper()};
      if (expected[i].value) words.push_back(QString::fromStdString(*expected[i].value));
      EXPECT_EQ(tab_words(tabs->option_key(i)), words) << i;
    }
  }
}

// Saves a picture per finish and checks nothing in it, so it fails only if drawing or saving does.
TEST_F(SidebarTest, Screenshots) {
  dispatch(*model_host, pi::SelectCue{looks()[1].id});
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    ov_ui_testing::show_active(window.get());
    QApplication::processEvents();
    panel->render();
    QApplication::processEvents();
    ov_ui_testing::save_png(panel, std::string("session-looks-") + (ov_ui::deck::is_dark(finish) ? "dark" : "light"));
  }
  // The finish is shared by the whole process, so it is put back for the tests that run
  // afterwards.
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

}  // namespace
}  // namespace ov_views::shell::perform::saved_looks
