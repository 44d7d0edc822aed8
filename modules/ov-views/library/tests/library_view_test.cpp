/*
 * Drives the library with mouse, keys and model intents, then checks what it shows, speaks and
 * stores. Tests find widgets by object name, and look ids and filter names are part of those
 * names. The fixture's `click`, `dispatch` and `in_update` settle pending work themselves; after
 * direct input calls or edits to the model a test calls `settle()` before it looks. The contrast
 * test measures grabbed pixels and changes the deck's finish, which is shared by the whole
 * process, so it sets Silver again at its end.
 */
#include <QAccessible>
#include <QLabel>

#include "library_fixture.h"
#include "ov_views/shell/library/browse.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/popover/overlay.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui/text_input/text_input.h"
#include "ov_ui_testing/ink.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_ui_testing/spoken.h"
#include "ov_ui_testing/whole_texts.h"

namespace ov_views::shell::library::testing {
namespace {

using ov_prefs::Key;
using ov_prefs::PrefValue;

TEST_F(LibraryTest, ShowsTheFeaturedLooksWithoutTheNeutralOne) {
  auto& library = open();
  ASSERT_NE(element("library/section/Featured"), nullptr);
  // The neutral look has no tile here; the `library/clean` key applies it, as the last test shows.
  EXPECT_EQ(element("look/builtin:Clean Slate"), nullptr);
  // Every slot has its tile, laid out two columns wide at 420 px.
  ASSERT_FALSE(library.tile_slots().empty());
  // A slot's key is its section, a slash and the look's id, so the id starts after the first
  // slash: "My Looks/user:Night Drive" gives "user:Night Drive".
  for (const auto& slot : library.tile_slots())
    EXPECT_NE(element("look/" + slot.key.substr(slot.key.find('/') + 1)), nullptr) << slot.key;
  EXPECT_EQ(library.tile_slots()[1].column, 1u);
  // The 9 characters dropped are "Featured/", so this holds only while the first slot belongs to
  // that section.
  EXPECT_EQ(element("look/" + library.tile_slots()[0].key.substr(9))->width(), 180);
}

// The program calls its command search the Finder everywhere it names it.
TEST_F(LibraryTest, TheExploreKeysNameTheFinder) {
  open();
  for (const char* id : {"library/surprise", "library/mutate"}) {
    QWidget* key = element(id);
    ASSERT_NE(key, nullptr) << id;
    const QString help = QAccessible::queryAccessibleInterface(key)->text(QAccessible::Description);
    // Only the ending is compared, so the words before it can differ between the two keys.
    EXPECT_TRUE(help.endsWith(QStringLiteral("(also in the Finder, Ctrl+K)"))) << help.toStdString();
  }
}

TEST_F(LibraryTest, ChipsAndSearchChooseWhatShows) {
  auto& library = open();
  save_look("Night Drive");
  // "My Looks" switches to the saved looks.
  auto* chip = element<ov_ui::deck::keys::SelectorKeys>("library/filter/Saved");
  ASSERT_NE(chip, nullptr);
  // The named element is the group of keys; the click has to land on the key inside it, here its
  // only one used, option 0.
  ov_ui_testing::mouse_click(chip->option_key(0), chip->option_key(0)->rect().center());
  settle();
  EXPECT_EQ(library.browse_filter(), "Saved");
  ASSERT_EQ(library.tile_slots().size(), 1u);
  EXPECT_EQ(library.tile_slots()[0].key, "My Looks/user:Night Drive");

  // A search spans the library and hides the chips behind a hint.
  auto* editor = element("library/search/editor");
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  ov_ui_testing::commit(editor, QStringLiteral("vhs"));
  settle();
  EXPECT_EQ(library.search_text(), "vhs");
  EXPECT_FALSE(element("library/chips"));
  auto* hint = element<QLabel>("library/search-hint");
  ASSERT_NE(hint, nullptr);
  // The hint names the filter that was chosen before the search, so this text depends on the click
  // on the Saved chip above.
  EXPECT_EQ(hint->text(), QStringLiteral("Searching all looks · clear search to return to My Looks"));
  EXPECT_NE(element("look/builtin:VHS Tape"), nullptr);
  EXPECT_EQ(element("library/surprise"), nullptr);

  ov_ui_testing::commit(editor, QStringLiteral("zzz"));
  settle();
  auto* empty = element<QLabel>("library/empty");
  ASSERT_NE(empty, nullptr);
  // `commit` adds to what the field holds rather than replacing it: "vhs" followed by "zzz" is
  // searched as "vhszzz".
  EXPECT_EQ(empty->text(), QStringLiteral("Nothing matches “vhszzz”."));
}

TEST_F(LibraryTest, LookFilesThatCouldNotBeReadAreNamedWithTheReason) {
  open();
  EXPECT_EQ(element("library/skipped"), nullptr);
  // One skipped file gets the singular heading, two get a count. Below it each file has its own
  // line with its name, a dash and the reason.
  const struct {
    std::vector<ov_model::looks::SkippedLook> skipped;
    QString shown;
  } cases[] = {
      {{{"Night.json", "the file is not UTF-8 text"}},
       QStringLiteral("A look file couldn't be read:\nNight.json \u2014 the file is not UTF-8 text")},
      {{{"A.json", "invalid parameter JSON at offset 1: expected string key"}, {"B.json", "Permission denied"}},
       QStringLiteral("2 look files couldn't be read:\nA.json \u2014 invalid parameter JSON at offset 1: expected "
                      "string key\nB.json \u2014 Permission denied")},
  };
  for (const auto& c : cases) {
    // This writes to the model directly instead of through an intent, so the test asks for the
    // render itself. The list is replaced each time, which is why the second case counts 2 files
    // and not 3.
    model().skipped_looks = c.skipped;
    library->render_now();
    settle();
    auto* note = element<QLabel>("library/skipped");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), c.shown);
  }
}

// At every width the sidebar can be given, from its narrowest up, its keys,
// tabs, chips, tiles and the search field's placeholder show whole.
TEST_F(LibraryTest, EveryKeyAndThePlaceholderShowWholeAtEachWidth) {
  auto& library = open(300);
  for (const double width : {200.0, 204.0, 236.0, 300.0}) {
    SCOPED_TRACE(width);
    // As the deck narrows the sidebar with the window: nothing in the model
    // changes.
    live_width = width;
    // The window has no layout to pass its size on, so the library is resized separately.
    window->resize(int(width), 900);
    library.setGeometry(0, 0, int(width), 900);
    settle();
    EXPECT_EQ(ov_ui_testing::cut_texts(library), std::vector<std::string>{});
    for (const char* id : {"library/surprise", "library/mutate", "library/clean", "library/browse", "sidebar/close",
                           "library/filter/Featured", "library/filter/Saved"}) {
      const QWidget* key = element(id);
      ASSERT_NE(key, nullptr) << id;
      EXPECT_FALSE(ov_ui_testing::clipped_sideways(*key, library)) << id;
    }
    // The search input is found by casting each child, because the kit's widgets have no
    // meta-object of their own for `findChildren` to select by.
    ov_ui::text_input::TextInput* search = nullptr;
    for (QWidget* child : library.findChildren<QWidget*>())
      if (auto* input = dynamic_cast<ov_ui::text_input::TextInput*>(child)) search = input;
    ASSERT_NE(search, nullptr);
    const auto& field = search->editor_view();
    // The placeholder is measured in the field's own font. The string is a copy of the
    // placeholder's text: if that changes, this has to change with it, or the check measures the
    // wrong words.
    EXPECT_LE(QFontMetricsF(field.font()).horizontalAdvance(QStringLiteral("Find a look, tag or old name")),
              field.width())
        << "the field leaves " << field.width() << " px";
  }
}

TEST_F(LibraryTest, FollowsTheWidthAndTheTabs) {
  auto& library = open(257);
  auto* tabs = element<ov_ui::deck::keys::SelectorKeys>("sidebar/tabs");
  ASSERT_NE(tabs, nullptr);
  const auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
  EXPECT_EQ(name(tabs->option_key(1)), QStringLiteral("Session looks"));
  // Without a live width the library falls back to the stored preference, so it reports 500
  // although its widget was laid out at 257.
  live_width.reset();
  dispatch(ov_model::intent::General{ov_model::intent::general::SetPreference{Key::libraryWidth, PrefValue::of_double(500)}});
  EXPECT_EQ(library.width_shown(), 500);

  // The second tab stores "saved"; the close key hides the library.
  ov_ui_testing::mouse_click(tabs->option_key(1), tabs->option_key(1)->rect().center());
  settle();
  // This is a reference into the model, so the checks after the close key's click see the newly
  // stored value too.
  const auto& layout = model_host->model().state.layout;
  ASSERT_TRUE(layout.count(Key::sidebarTab));
  EXPECT_EQ(*layout.at(Key::sidebarTab).get_if<std::string>(), "saved");
  click("sidebar/close");
  ASSERT_TRUE(layout.count(Key::showsLibrary));
  // Closing stores an explicit false rather than removing the entry.
  EXPECT_FALSE(*layout.at(Key::showsLibrary).get_if<bool>());
}

// The list keeps the focus while the keys light its rows, each heard as
// focused; a row chosen with the keys leaves the keyboard on the key that
// opens the list, also where the pointer opened it.
TEST_F(LibraryTest, BrowseListTakesTheKeysAndGivesFocusBack) {
  auto& library = open();
  in_update([&] { library.choose_chip("Home Video"); });
  QWidget* search = element("library/search/editor");
  ASSERT_NE(search, nullptr);
  // The search field has the focus before the list opens. The list must hand it to the browse key
  // at the end, so merely restoring the earlier focus would fail this test.
  search->setFocus();
  settle();
  in_update([&] { library.open_browse(); });
  EXPECT_TRUE(library.browse_open());
  // The cursor starts on the row of the current filter: Home Video is row 4. One "down" makes it
  // 5, Music Video, and the ignored "shift-down" must not make it 6.
  EXPECT_EQ(library.browse_cursor(), 4u);
  QWidget* list = anywhere("library/browse-list");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), list);
  ov_ui_testing::key_click(window, "down");
  ov_ui_testing::key_click(window, "shift-down");  // not the list's
  settle();
  EXPECT_EQ(library.browse_cursor(), 5u);
  EXPECT_EQ(QApplication::focusWidget(), list);
  // Asks for the accessible focus of a row, which is separate from Qt's: the list widget itself
  // keeps that. A row that isn't found counts as not lit.
  const auto lit = [&](std::size_t row) {
    const std::string id = "library/browse/" + std::string(kBrowseRows[row].value);
    QWidget* shown = list->findChild<QWidget*>(QString::fromStdString(id));
    QAccessibleInterface* heard = shown ? QAccessible::queryAccessibleInterface(shown) : nullptr;
    return heard && heard->state().focused;
  };
  EXPECT_TRUE(lit(5));
  EXPECT_FALSE(lit(4));
  ov_ui_testing::key_click(window, "enter");
  settle();
  EXPECT_EQ(library.browse_filter(), "Music Video");
  EXPECT_FALSE(library.browse_open());
  EXPECT_EQ(QApplication::focusWidget(), element("library/browse"));
  EXPECT_EQ(anywhere("library/browse-list"), nullptr);
}

// The popover's text is drawn for the ground it lies on, whichever finish:
// the headings and rows read, and the keys' cursor row stands out from the
// others.
TEST_F(LibraryTest, TheBrowsePopoverReadsOnEitherFinish) {
  using ov_ui::deck::Finish;
  auto& library = open();
  in_update([&] { library.choose_chip("Home Video"); });
  for (const Finish finish : {Finish::Black, Finish::Silver}) {
    const bool black = finish == Finish::Black;
    SCOPED_TRACE(black ? "black" : "silver");
    // The finish changes before the popover opens, and the extra render makes sure the library is
    // drawn with it before the grab.
    in_update([&] {
      ov_ui::deck::Theme::set_finish(finish);
      library.open_browse();
      library.render_now();
    });
    auto* panel = dynamic_cast<ov_ui::popover::OverlayPanel*>(anywhere("library/browse-popover"));
    ASSERT_NE(panel, nullptr);
    const QColor ground = panel->surface().bottom;
    const QImage drawn = ov_ui_testing::grab(panel);
    // The title and the two headings, as drawn.
    int texts = 0;
    for (QWidget* text : panel->findChildren<QWidget*>()) {
      // Only visible leaf widgets count, so a container isn't measured along with the text inside
      // it.
      if (!text->isVisible() || text->findChildren<QWidget*>().size() > 0) continue;
      const auto* deck = dynamic_cast<ov_ui::deck::DeckText*>(text);
      const auto* label = dynamic_cast<QLabel*>(text);
      if (!deck && !label) continue;
      const QString shown = deck ? deck->props().text : label->text();
      // The headings are drawn in capitals, while a screen reader hears them as "Collections" and
      // "Use case", which the next test checks.
      if (!QStringList{"BROWSE LIBRARY", "COLLECTIONS", "USE CASE"}.contains(shown)) continue;
      ++texts;
      // The box is mapped to the panel because the grabbed image has the panel's coordinates.
      const QRect box(text->mapTo(panel, QPoint(0, 0)), text->size());
      EXPECT_GE(ov_ui_testing::most_contrast(drawn, box, ground), 4.5) << shown.toStdString();
    }
    // Without this count the loop would pass when it matched no text at all.
    EXPECT_EQ(texts, 3) << "the title and two headings";
    const auto row_rect = [&](const char* value) {
      QWidget* row = anywhere(std::string("library/browse/") + value);
      return row ? QRect(row->mapTo(panel, QPoint(0, 0)), row->size()) : QRect();
    };
    // Row 5, under the cursor, against row 6; their text sits in the middle.
    ov_ui_testing::key_click(window, "down");
    settle();
    ASSERT_EQ(library.browse_cursor(), 5u);
    const QImage moved = ov_ui_testing::grab(panel);
    const QRect cursor = row_rect("Music Video"), plain = row_rect("Found Footage");
    ASSERT_FALSE(cursor.isEmpty());
    // A strip 2 px high along the row's top, 6 px in from either end, so a row 200 px wide is
    // measured over 188 px. It keeps clear of the text, so only the row's own fill or frame can
    // stand out from the ground.
    const auto edge = [](const QRect& row) { return QRect(row.left() + 6, row.top(), row.width() - 12, 2); };
    EXPECT_LT(ov_ui_testing::most_contrast(moved, edge(plain), ground), 1.2);
    EXPECT_GE(ov_ui_testing::most_contrast(moved, edge(cursor), ground), 1.5);
    // Measured in the image taken before the key press; row 6 is not under the cursor in either
    // image.
    const QRect text(plain.left() + 28, plain.top(), 80, plain.height());
    EXPECT_GE(ov_ui_testing::most_contrast(drawn, text, ground), 4.5) << "an unselected row's title";
    ov_ui_testing::save_png(panel, black ? "library-browse-black" : "library-browse-silver");
    // Closing the popover lets the next finish start afresh. Escape leaves the filter at Home
    // Video, so the cursor begins at row 4 again.
    ov_ui_testing::key_click(window, "escape");
    settle();
    ASSERT_FALSE(library.browse_open());
  }
  in_update([] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver); });
}

// A screen reader hears the list for what it lists, also after a render,
// and each group's heading, as written, before its rows.
TEST_F(LibraryTest, TheBrowsePopoverReadsItsHeadingsBeforeTheirRows) {
  auto& library = open();
  in_update([&] {
    library.open_browse();
    library.render_now();
  });
  QWidget* list = anywhere("library/browse-list");
  ASSERT_NE(list, nullptr);
  QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(list);
  EXPECT_EQ(whole->role(), QAccessible::List);
  EXPECT_EQ(whole->text(QAccessible::Name), "Browse library");
  using ov_ui_testing::Spoken;
  // Keeps just headings and rows, in the order they are heard, so that neighbours in the result
  // show which heading comes before which row.
  const auto heard = ov_ui_testing::spoken(list, {QAccessible::Heading, QAccessible::ListItem});
  ASSERT_GE(heard.size(), 6u);
  EXPECT_EQ(heard[0], (Spoken{QAccessible::Heading, "Collections"}));
  EXPECT_EQ(heard[1], (Spoken{QAccessible::ListItem, "All looks"}));
  const auto use_case = std::find(heard.begin(), heard.end(), Spoken{QAccessible::Heading, "Use case"});
  ASSERT_NE(use_case, heard.end());
  // There must be an entry after the heading before `use_case[1]` is read below.
  ASSERT_NE(use_case + 1, heard.end());
  EXPECT_EQ(use_case[1], (Spoken{QAccessible::ListItem, "Home Video"}));
}

TEST_F(LibraryTest, StartFromScratchAndUseThisFrame) {
  auto& library = open();
  click("library/clean");
  EXPECT_EQ(current_id(), "builtin:Clean Slate");
  // Without media the key is dimmed and does nothing.
  click("library/use-frame");
  // The fake host records its calls by name; a count of 0 shows that the click didn't reach it.
  EXPECT_EQ(std::count(thumbnail_host->calls.begin(), thumbnail_host->calls.end(), "use_current_thumbnail_frame"), 0);
  // Says what the fake host will report for the file, so the path needn't exist. It has to be set
  // before the intent opens the media.
  thumbnail_host->media_to_load = {ov_host::MediaKind::Still, 640, 360};
  dispatch(ov_model::intent::OpenMedia{"/tmp/still.png", {}});
  // Makes the call of this name fail, to check that the host's message reaches the user word for
  // word.
  thumbnail_host->failures["use_current_thumbnail_frame"] = {ov_host::HostErrorKind::Unavailable, "no frame yet"};
  click("library/use-frame");
  EXPECT_EQ(library.thumbnail_error(), "no frame yet");
  ASSERT_NE(element<QLabel>("library/thumbnail-error"), nullptr);
  // From here on the model host refuses by itself, and its message takes the place of the earlier
  // one.
  ov_ui::update([&] { model_host->shutdown(); });
  click("library/use-frame");
  EXPECT_EQ(library.thumbnail_error(), "model host is shut down");
}

}  // namespace
}  // namespace ov_views::shell::library::testing
