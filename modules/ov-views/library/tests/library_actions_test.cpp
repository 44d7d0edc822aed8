#include <QAccessible>
#include <QApplication>

#include "library_fixture.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui_testing/ink.h"
#include "ov_ui_testing/screenshot.h"

namespace ov_views::shell::library::testing {
namespace {

using namespace std::chrono_literals;

class TileTest : public LibraryTest {
 protected:
  // The face of the first tile showing `id`.
  QWidget* face(const std::string& id) { return element("look/" + id + "/apply"); }
  std::optional<std::size_t> audition() const {
    const auto& held = model_host->model().audition;
    if (!held) return std::nullopt;
    return index_of(held->id);
  }
};

TEST_F(TileTest, ClickAppliesAndTheStarOnlyMarks) {
  open();
  ASSERT_NE(face("builtin:VHS Tape"), nullptr);
  click("look/builtin:VHS Tape/favourite");
  EXPECT_NE(current_id(), "builtin:VHS Tape");
  const auto& layout = model_host->model().state.layout;
  ASSERT_TRUE(layout.count(ov_prefs::Key::favouriteLooks));
  const auto& favourites = *layout.at(ov_prefs::Key::favouriteLooks).get_if<ov_prefs::StringArray>();
  EXPECT_EQ(favourites, ov_prefs::StringArray{"builtin:VHS Tape"});
  click("look/builtin:VHS Tape/apply");
  EXPECT_EQ(current_id(), "builtin:VHS Tape");
  // The current tile reads as selected.
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(face("builtin:VHS Tape"))->state().selected);
}

// A look file applied over a library look is on screen instead of it: no
// tile reads as the current look, nor as changed, until a tile is chosen.
TEST_F(TileTest, NoTileIsCurrentWhileALookFileIs) {
  open();
  click("look/builtin:VHS Tape/apply");
  const auto current_tiles = [&] {
    std::vector<std::string> ids;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      const std::string id = w->objectName().toStdString();
      if (!id.starts_with("look/") || !id.ends_with("/apply") || !w->isVisibleTo(window)) continue;
      if (QAccessible::queryAccessibleInterface(w)->state().selected) ids.push_back(id);
    }
    return ids;
  };
  ASSERT_EQ(current_tiles(), std::vector<std::string>{"look/builtin:VHS Tape/apply"});
  dispatch(ov_model::intent::ApplyLookJson{R"({"schema": 1, "noise": 0.4})", "heavy.json"});
  EXPECT_TRUE(current_tiles().empty());
  click("look/builtin:VHS Tape/apply");
  EXPECT_EQ(current_tiles(), std::vector<std::string>{"look/builtin:VHS Tape/apply"});
}

TEST_F(TileTest, Resting_PreviewsAfterTheDelayAndLeavingEndsIt) {
  auto& library = open();
  const std::size_t vhs = index_of("builtin:VHS Tape");
  const std::size_t dub = index_of("builtin:Green Terminal");
  in_update([&] { library.hover_tile(vhs, true); });
  run_for(349ms);
  EXPECT_EQ(audition(), std::nullopt);
  // Moving on within the delay previews only the second.
  in_update([&] {
    library.hover_tile(vhs, false);
    library.hover_tile(dub, true);
  });
  run_for(350ms);
  EXPECT_EQ(audition(), dub);
  in_update([&] { library.hover_tile(dub, false); });
  run_for(149ms);
  EXPECT_EQ(audition(), dub);
  run_for(1ms);
  EXPECT_EQ(audition(), std::nullopt);
  // A click during the delay cancels the pending preview.
  in_update([&] { library.hover_tile(vhs, true); });
  click("look/builtin:Green Terminal/apply");
  run_for(400ms);
  EXPECT_EQ(audition(), std::nullopt);
  EXPECT_EQ(current_id(), "builtin:Green Terminal");
}

TEST_F(TileTest, ArrowKeysMoveAndPreviewReturnApplies) {
  auto& library = open();
  const auto& slots = library.tile_slots();
  ASSERT_GE(slots.size(), 4u);
  const auto id_at = [&](std::size_t position) { return model_host->model().looks[slots[position].look_index].id; };
  QWidget* first = face(id_at(0));
  first->setFocus();
  settle();
  ov_ui_testing::key_click(window, "right");
  settle();
  EXPECT_EQ(QApplication::focusWidget(), face(id_at(1)));
  EXPECT_EQ(audition(), slots[1].look_index);
  ov_ui_testing::key_click(window, "down");
  settle();
  EXPECT_EQ(QApplication::focusWidget(), face(id_at(3)));
  ov_ui_testing::key_click(window, "shift-left");  // not the tile's
  settle();
  EXPECT_EQ(QApplication::focusWidget(), face(id_at(3)));
  ov_ui_testing::key_click(window, "enter");
  settle();
  EXPECT_EQ(current_id(), id_at(3));
  EXPECT_EQ(audition(), std::nullopt);
}

TEST_F(TileTest, StepsThroughTheVisibleLooksRoundTheEnds) {
  auto& library = open();
  const auto& slots = library.tile_slots();
  const auto& looks = model_host->model().looks;
  const std::string first = looks[slots.front().look_index].id;
  const std::string last = looks[slots.back().look_index].id;
  in_update([&] { library.apply_look(last); });
  in_update([&] { library.step_look(1); });
  EXPECT_EQ(current_id(), first);
  in_update([&] { library.step_look(-1); });
  EXPECT_EQ(current_id(), last);
  // With no tile shown the model steps through its whole list.
  in_update([&] { library.choose_chip("Favourites"); });
  ASSERT_TRUE(library.tile_slots().empty());
  const std::size_t before = model_host->model().look_index;
  in_update([&] { library.step_look(1); });
  EXPECT_EQ(model_host->model().look_index, (before + 1) % looks.size());
}

// Arrow keys move the focus from tile to tile and only preview: the tile
// that Return would use has to be told apart from the others.
TEST_F(TileTest, AKeyboardFocusedTileIsMarked) {
  open();
  QWidget* tile = face("builtin:VHS Tape");
  ASSERT_NE(tile, nullptr);
  ASSERT_NE(current_id(), "builtin:VHS Tape");
  const QImage plain = ov_ui_testing::grab(tile);
  ov_ui::show_focus(window);
  tile->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_TRUE(tile->hasFocus());
  const QImage focused = ov_ui_testing::grab(tile);
  ASSERT_EQ(plain.size(), focused.size());
  // Along the frame's left edge, from a quarter to three quarters down.
  int changed = 0, rows = 0;
  for (int y = plain.height() / 4; y < plain.height() * 3 / 4; ++y, ++rows)
    for (int x = 0; x < 3; ++x)
      if (plain.pixel(x, y) != focused.pixel(x, y)) {
        ++changed;
        break;
      }
  EXPECT_GT(changed, rows / 2);
}

class TileMenuTest : public TileTest {
 protected:
  // Right-clicks the tile of `id` and returns the menu's entries.
  std::vector<QWidget*> open_menu(const std::string& id) {
    click("look/" + id, Qt::RightButton);
    // The kit's widgets carry no meta-object of their own: find them by type.
    for (auto* child : library->findChildren<QWidget*>())
      if (auto* menu = dynamic_cast<ov_ui::menu::ContextMenu*>(child)) return menu->rows();
    return {};
  }
  void choose(const std::string& look, const std::optional<std::string>& item) {
    const auto& looks = model_host->model().looks;
    const auto& found = looks[index_of(look)];
    in_update([&] { library->tile_menu_chosen(found.id, found.name, item); });
  }
};

TEST_F(TileMenuTest, BuiltInLooksOfferOnlyTheSessionLooks) {
  open();
  const auto entries = open_menu("builtin:VHS Tape");
  ASSERT_TRUE(library->tile_menu());
  EXPECT_EQ(library->tile_menu()->look_id, "builtin:VHS Tape");
  ASSERT_EQ(entries.size(), 1u);
  choose("builtin:VHS Tape", "library/add-to-session");
  EXPECT_FALSE(library->tile_menu());
  ASSERT_TRUE(model_host->model().state.session.cues);
  EXPECT_EQ(model_host->model().state.session.cues->size(), 1u);
}

// The name being typed sits in the tile's dark well: it has to read there in
// either finish, for the current look and for another.
TEST_F(TileMenuTest, TheRenameEditorReadsOnEitherFinish) {
  using ov_ui::deck::Finish;
  open();
  save_look("Night");
  save_look("Dawn");  // now the current look
  in_update([&] { library->choose_chip("Saved"); });
  struct Case {
    Finish finish;
    const char* look;
  };
  for (const Case c : {Case{Finish::Black, "user:Dawn"}, Case{Finish::Black, "user:Night"},
                       Case{Finish::Silver, "user:Dawn"}, Case{Finish::Silver, "user:Night"}}) {
    SCOPED_TRACE(std::string(c.finish == Finish::Black ? "black " : "silver ") + c.look);
    in_update([&] { ov_ui::deck::Theme::set_finish(c.finish); });
    choose(c.look, "library/rename-look");
    ASSERT_TRUE(library->rename());
    auto* editor = library->rename()->editor.data();
    ASSERT_NE(editor, nullptr);
    // Typed text, not the selected name, so that the selection's tint is
    // not what is measured.
    ov_ui_testing::commit(editor, QStringLiteral("Dusk"));
    settle();
    const QImage drawn = ov_ui_testing::grab(library);
    const QRect box(editor->mapTo(library, QPoint(0, 0)), editor->size());
    ASSERT_FALSE(box.isEmpty());
    // The well shows at the row's far end, past the short name.
    const QColor ground = drawn.pixelColor(box.right() - 2, box.center().y());
    EXPECT_GE(ov_ui_testing::most_contrast(drawn, QRect(box.left(), box.top(), 40, box.height()), ground), 4.5);
    ov_ui_testing::key_click(window, "escape");
    settle();
    ASSERT_FALSE(library->rename());
  }
  in_update([] { ov_ui::deck::Theme::set_finish(Finish::Silver); });
}

TEST_F(TileMenuTest, RenamesDuplicatesAndDeletesSavedLooks) {
  open();
  save_look("Night");
  in_update([&] { library->choose_chip("Saved"); });
  EXPECT_EQ(open_menu("user:Night").size(), 4u);

  // Rename: the editor shows in the tile; Return commits once.
  choose("user:Night", "library/rename-look");
  ASSERT_TRUE(library->rename());
  auto* editor = library->rename()->editor.data();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), editor);
  ov_ui_testing::commit(editor, QStringLiteral("Dawn"));
  ov_ui_testing::key_click(window, "enter");
  settle();
  EXPECT_FALSE(library->rename());
  index_of("user:Dawn");
  EXPECT_NE(element("look/user:Dawn"), nullptr);

  // Escape commits nothing.
  choose("user:Dawn", "library/rename-look");
  ov_ui_testing::commit(library->rename()->editor.data(), QStringLiteral("Dusk"));
  ov_ui_testing::key_click(window, "escape");
  settle();
  EXPECT_FALSE(library->rename());
  index_of("user:Dawn");

  choose("user:Dawn", "library/duplicate-look");
  const std::size_t saved = std::count_if(model_host->model().looks.begin(), model_host->model().looks.end(),
                                          [](const Look& look) { return look.is_user; });
  EXPECT_EQ(saved, 2u);

  // Delete asks first: Cancel keeps, Delete removes. While the question is
  // up nothing acts behind it.
  std::vector<QString> asked;
  std::optional<int> answer = 1;
  library->set_confirm_prompt([&](QWidget*, const QString& message, const QString& detail,
                                  std::function<void(std::optional<int>)> reply) {
    asked.push_back(message + " / " + detail);
    EXPECT_TRUE(model_host->modal_up());
    reply(answer);
    EXPECT_FALSE(model_host->modal_up());
  });
  choose("user:Dawn", "library/delete-look");
  EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Delete the look “Dawn”? / It's removed from My Looks. This can't be undone.")});
  EXPECT_TRUE(std::any_of(model_host->model().looks.begin(), model_host->model().looks.end(),
                          [](const Look& look) { return look.id == "user:Dawn"; }));
  answer = 0;
  choose("user:Dawn", "library/delete-look");
  EXPECT_FALSE(std::any_of(model_host->model().looks.begin(), model_host->model().looks.end(),
                           [](const Look& look) { return look.id == "user:Dawn"; }));
}

TEST_F(TileMenuTest, ChoicesUnderADialogAndEscapeChangeNothing) {
  open();
  save_look("Night");
  in_update([&] { library->choose_chip("Saved"); });
  // A dialog holds the model host: the chosen entry does nothing.
  QWidget dialog;
  ASSERT_TRUE(ov_ui::update([&] { return model_host->claim_modal(&dialog, model_host::modal::Dialog{}); }));
  choose("user:Night", "library/duplicate-look");
  EXPECT_EQ(std::count_if(model_host->model().looks.begin(), model_host->model().looks.end(),
                          [](const Look& look) { return look.is_user; }),
            1);
  ov_ui::update([&] { model_host->release_modal(&dialog); });
  // Escape closes the menu and changes nothing.
  open_menu("user:Night");
  ASSERT_TRUE(library->tile_menu());
  ov_ui_testing::key_click(window, "escape");
  settle();
  EXPECT_FALSE(library->tile_menu());
}

class GrooveTest : public LibraryTest {
 protected:
  // 0 while nothing is stored.
  double stored_width() const {
    const auto& layout = model_host->model().state.layout;
    const auto found = layout.find(ov_prefs::Key::libraryWidth);
    const double* width = found == layout.end() ? nullptr : found->second.get_if<double>();
    return width ? *width : 0;
  }
  void drag(int from_x, int to_x, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* groove = element("library/resize-groove");
    ASSERT_NE(groove, nullptr);
    const QPoint at = groove->rect().center();
    ov_ui_testing::mouse_press(groove, at + QPoint(from_x, 0), button);
    ov_ui_testing::mouse_move(groove, at + QPoint(to_x, 0), button);
  }
};

TEST_F(GrooveTest, StoresTheTravelWithinTheLimits) {
  open(300);
  drag(0, 50);
  EXPECT_EQ(stored_width(), 350);
  ov_ui_testing::mouse_move(element("library/resize-groove"), QPoint(-400, 450), Qt::LeftButton);
  EXPECT_EQ(stored_width(), 200);
  ov_ui_testing::mouse_release(element("library/resize-groove"), QPoint(0, 450));
  // After the release moves store nothing.
  ov_ui_testing::mouse_move(element("library/resize-groove"), QPoint(30, 450), Qt::LeftButton);
  EXPECT_EQ(stored_width(), 200);
}

TEST_F(GrooveTest, RightButtonsAndDialogsStoreNothing) {
  open(300);
  const double before = stored_width();
  drag(0, 80, Qt::RightButton);
  EXPECT_EQ(stored_width(), before);
  ov_ui_testing::mouse_release(element("library/resize-groove"), QPoint(0, 0), Qt::RightButton);
  QWidget dialog;
  ASSERT_TRUE(ov_ui::update([&] { return model_host->claim_modal(&dialog, model_host::modal::Dialog{}); }));
  drag(0, 80);
  EXPECT_EQ(stored_width(), before);
  // The drag stays: once the dialog is gone the next move stores.
  ov_ui::update([&] { model_host->release_modal(&dialog); });
  ov_ui_testing::mouse_move(element("library/resize-groove"), element("library/resize-groove")->rect().center() +
                                                                  QPoint(60, 0), Qt::LeftButton);
  EXPECT_EQ(stored_width(), 360);
}

}  // namespace
}  // namespace ov_views::shell::library::testing
