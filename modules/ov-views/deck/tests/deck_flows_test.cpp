// The deck's flows: its sheets and palette, settling before a dialog, the
// file tasks through their panels, and saving a look.
#include <QApplication>
#include <QLineEdit>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "deck_fixture.h"
#include "ov_model/model/looks.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/command_palette/command_palette.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/shortcuts/shortcut_sheet.h"
#include "save_look_name.h"

namespace ov_views::shell::testing {
namespace {

namespace m = menus;
namespace intent = ov_model::intent;

// An inspector that counts the gestures it was asked to end.
class FakeInspector : public QWidget, public DeckPart {
 public:
  // The inspector and the drawer's face are both of this type, so each instance keeps a separate
  // count.
  void finish_interactions() override { ++finished; }
  int finished = 0;
};

// A live dock that counts what the deck asked of it.
class FakeDock : public QWidget, public DeckPart {
 public:
  void finish_interactions() override { ++finished; }
  // Counted apart from finish_interactions, because a test expects a still's export to leave the
  // clock open and a movie's review to close it.
  void close_clock() override { ++clocks_closed; }
  int finished = 0;
  int clocks_closed = 0;
};

// An export review that holds the modal slot with its own grant.
class FakeReview : public QWidget, public ExportReviewPart {
 public:
  // The host is shared with the deck's context, so the slot claimed here is the same one that
  // model_host->modal_up() reports on.
  explicit FakeReview(std::shared_ptr<model_host::ModelHost> host) : host_(std::move(host)) {}
  bool is_open() const override { return grant_.has_value(); }
  std::optional<model_host::MovieExportPresentation> grant() const override { return grant_; }
  // Counts every call, but claims the slot only when no grant is held, so a repeated call keeps
  // the first grant. The claim is made for window(), so the widget must already sit in the deck's
  // window.
  void present() override {
    ++presented;
    if (!grant_) grant_ = host_->claim_export_review(window());
    changed_.send();
  }
  // Releases the slot only if this review holds a grant, so a stray call cannot free a slot
  // claimed by something else. The grant is cleared before observers are told, so they already
  // read is_open() as false.
  void dismiss() override {
    if (grant_) host_->release_modal(window());
    grant_.reset();
    changed_.send();
  }
  ov_ui::Subscription observe(std::function<void()> changed) override { return changed_.subscribe(std::move(changed)); }
  int presented = 0;

 private:
  std::shared_ptr<model_host::ModelHost> host_;
  std::optional<model_host::MovieExportPresentation> grant_;
  ov_ui::EventEmitter<> changed_;
};

// A deck whose part slots hold counting fakes, so a test can tell which parts a command reached
// and how often. Commands go in through run(), and the panels they raise are answered through
// answer().
class DeckFlowsTest : public DeckTest {
 protected:
  // The slots must be filled before DeckTest::SetUp, which copies `parts` into the deck's options;
  // a factory set later would not reach the deck. The pointers stay null until the deck calls the
  // factories.
  void SetUp() override {
    parts.export_review = [this](const DeckPartContext& context) {
      review = new FakeReview(context.model_host);
      return review.data();
    };
    parts.controls = [this](const DeckPartContext&) {
      inspector = new FakeInspector;
      return inspector.data();
    };
    parts.modulation_drawer = [this](const DeckPartContext&) {
      drawer_face = new FakeInspector;
      // A bare QWidget has no size hint, so without a minimum the layout could give the face no
      // height, and the test that compares its position with the dock's would mean nothing.
      drawer_face->setMinimumHeight(20);
      return DrawerPiece{drawer_face.data(), nullptr};
    };
    parts.live_dock = [this](const DeckPartContext&) {
      dock = new FakeDock;
      // element() and shown() look widgets up by object name, so the fake has to carry the id the
      // tests ask for.
      dock->setObjectName("perform/live-dock");
      return dock.data();
    };
    DeckTest::SetUp();
  }
  // Starts at the deck itself, so a handler on a widget inside the deck is not reached this way.
  // What the dispatch returns is dropped: a test that cares whether the command is handled asks
  // is_handled_on_path.
  void run(const ov_ui::Action& command) {
    ov_ui::update([&] { return ov_ui::dispatch_action(&deck(), command); });
    settle();
  }
  // An absent text is the user's cancel. The null check ends only this helper; the calling test
  // records the failure and runs on.
  void answer(const std::shared_ptr<ScriptedPrompts::Asked>& asked, std::optional<std::string> text) {
    ASSERT_NE(asked, nullptr);
    ov_ui::update([&] { asked->answer(std::move(text)); });
    settle();
  }
  // Unlike load_still, this sends neither the engine's Ready event nor a drawn picture. It is
  // enough where a test needs the loaded media to be a movie, which turns an export request into a
  // review.
  void load_movie() {
    deck_host->media_to_load = {ov_host::MediaKind::Movie, 320, 180};
    dispatch(intent::OpenMedia{"/m/clip.mov", {}});
  }
  // These read null once their widget is deleted, so closing a window leaves no dangling pointer
  // in the fixture.
  QPointer<FakeReview> review;
  QPointer<FakeInspector> inspector;
  QPointer<FakeDock> dock;
  QPointer<FakeInspector> drawer_face;
};

// The context card's module fills its slot: the card sits over the right
// column's panel in both interface modes and shares the deck's edit group.
class ContextCardSlotTest : public DeckFlowsTest {
 protected:
  // Adds its slot first and then runs the parent's SetUp, because that call ends in the
  // DeckTest::SetUp that copies the parts. The fixed height of 120 gives the test a known size to
  // measure the panel against.
  void SetUp() override {
    parts.context_card = [this](const DeckPartContext& context) {
      card = new QWidget;
      card->setObjectName("perform/look-card");
      card->setFixedHeight(120);
      card_group = context.edit_group;
      return card.data();
    };
    DeckFlowsTest::SetUp();
  }
  QPointer<QWidget> card;
  std::shared_ptr<ov_ui::deck::EditGroup> card_group;
};

TEST_F(ContextCardSlotTest, TheCardSitsOverTheRightColumnsPanel) {
  open({0, 0, 1400, 900});
  ASSERT_TRUE(card);
  EXPECT_TRUE(card_group) << "the card's entry commits with the deck's edits";
  // The mode changes on an open deck, so the same card has to survive the switch and end up above
  // the other panel.
  for (const char* mode : {"full", "simple"}) {
    SCOPED_TRACE(mode);
    set_preference(ov_prefs::Key::uiMode, ov_prefs::PrefValue::of_string(mode));
    QWidget* column = element("deck/right-column");
    // The full interface shows the inspector from the controls slot; the simple one shows the
    // deck's own panel, found by its id.
    QWidget* panel = std::string(mode) == "full" ? static_cast<QWidget*>(inspector.data()) : element("simple");
    ASSERT_TRUE(column && panel);
    ASSERT_TRUE(column->isAncestorOf(card));
    EXPECT_TRUE(shown("perform/look-card"));
    // The y of the card's height is the first row below the card, so a panel that starts exactly
    // there passes: a card at 0 ends at 120, and a panel may begin at 120.
    const int card_bottom = card->mapTo(column, QPoint(0, card->height())).y();
    EXPECT_LE(card_bottom, panel->mapTo(column, QPoint()).y());
    EXPECT_GT(panel->height(), card->height()) << "the panel keeps the rest of the column";
  }
}

TEST_F(DeckFlowsTest, TheShortcutSheetClosesThePaletteAndTheOriginalView) {
  open();
  load_still("/p/a.png");
  run(m::TogglePalette());
  ASSERT_TRUE(deck().command_palette_open());
  // Set after the palette is open, so that both states are up at once and the one shortcut command
  // has to clear both.
  dispatch(intent::SetShowsOriginal{true});
  ASSERT_TRUE(ov_ui::is_handled_on_path(&deck(), m::ShowKeyboardShortcuts::kName));
  run(m::ShowKeyboardShortcuts());
  EXPECT_FALSE(deck().command_palette_open());
  EXPECT_FALSE(model_host->model().shows_original);
  EXPECT_EQ(deck().visible_sheet(), DeckSheet::ShortcutSheet);
  EXPECT_TRUE(shown("shortcuts/sheet"));
  EXPECT_TRUE(deck().presents_sheet());
  // The deck takes no commands while a sheet shows; the sheet has the focus
  // and its Escape closes it.
  EXPECT_FALSE(ov_ui::is_handled_on_path(&deck(), m::ZoomIn::kName));
  // Asks the window for its focus widget rather than the application, so the result does not
  // depend on which window is active.
  QWidget* focused = main_window->focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(element("shortcuts/sheet")->isAncestorOf(focused) || focused == element("shortcuts/sheet"));
  // Sent from the focused widget and not through run(), which would start at the deck, above the
  // sheet that handles this action.
  ov_ui::update([&] { return ov_ui::dispatch_action(focused, sheet::DismissSheet()); });
  settle();
  EXPECT_FALSE(deck().visible_sheet());
  EXPECT_FALSE(shown("shortcuts/sheet"));
  EXPECT_TRUE(ov_ui::is_handled_on_path(&deck(), m::ZoomIn::kName));
}

TEST_F(DeckFlowsTest, WhichSheetShows) {
  open();
  // It has to be a movie: for a still the export request opens the PNG panel and no review would
  // show.
  load_movie();
  run(m::ShowKeyboardShortcuts());
  // The review holds the slot with its own grant: it shows over the sheet.
  ov_ui::update([&] { deck().request_export(); });
  settle();
  ASSERT_TRUE(model_host->modal_up());
  EXPECT_EQ(deck().visible_sheet(), DeckSheet::ExportReview);
  EXPECT_TRUE(shown("export/review-sheet"));
  EXPECT_FALSE(shown("library/save-modal"));
  // Takes down the review alone, as the sheet on top. The shortcut sheet stayed open beneath it
  // and shows again.
  deck().dismiss_sheet();
  settle();
  EXPECT_FALSE(model_host->modal_up());
  EXPECT_EQ(deck().visible_sheet(), DeckSheet::ShortcutSheet);

  // Under a dialog of something else no sheet shows.
  QWidget other;
  // The slot is claimed for a widget outside the deck, so the deck has no sheet to show for it.
  // The same pointer has to be passed to release the slot below.
  ov_ui::update([&] { return model_host->claim_modal(&other, model_host::modal::Dialog{}); });
  settle();
  // The two queries part here: presented_sheet still names the sheet that is open, while
  // visible_sheet is empty as long as the foreign dialog holds the slot.
  EXPECT_EQ(deck().presented_sheet(), DeckSheet::ShortcutSheet);
  EXPECT_FALSE(deck().visible_sheet());
  // With no sheet visible this closes nothing, so the hidden shortcut sheet is still open when the
  // dialog goes.
  deck().dismiss_sheet();
  EXPECT_TRUE(deck().shortcut_sheet()->is_open());
  ov_ui::update([&] { model_host->release_modal(&other); });

  // Nor while the picture is in the picture-only window.
  ov_ui::update([&] { deck().toggle_viewer(); });
  settle();
  ASSERT_EQ(model_host->preview_window(), model_host::PreviewWindow::PictureOnly);
  // In picture-only mode even presented_sheet is empty, unlike under a foreign dialog. The sheet's
  // open state is kept, so it returns with the second toggle.
  EXPECT_FALSE(deck().presented_sheet());
  ov_ui::update([&] { deck().toggle_viewer(); });
  settle();
  EXPECT_EQ(deck().visible_sheet(), DeckSheet::ShortcutSheet);
}

TEST_F(DeckFlowsTest, AFailedPendingEditStopsTheDialogBeforeAnythingSettles) {
  open();
  load_movie();
  auto pending = std::make_shared<bool>(false);
  // The entry's commit returns the current value of the shared bool, so the test can make the same
  // entry fail now and succeed later by flipping it.
  deck().edit_group()->register_entry<bool>(pending, [](bool& ok) { return ok; });
  run(m::RequestExport());
  EXPECT_EQ(review->presented, 0);
  // The edit group is committed before the parts are told to finish. A count of 0 shows that a
  // failed commit stopped the request ahead of that step.
  EXPECT_EQ(inspector->finished, 0);
  run(m::SaveLook());
  EXPECT_EQ(scripted.last("name"), nullptr);
  EXPECT_FALSE(model_host->modal_up());

  *pending = true;
  ASSERT_TRUE(ov_ui::is_handled_on_path(&deck(), m::RequestExport::kName));
  run(m::RequestExport());
  EXPECT_EQ(review->presented, 1);
  // Exactly one each: the two refused commands above added nothing, and the accepted one reached
  // the inspector, the dock and the drawer's face once.
  EXPECT_EQ(inspector->finished, 1);
  EXPECT_EQ(dock->finished, 1);
  EXPECT_EQ(drawer_face->finished, 1);
}

TEST_F(DeckFlowsTest, ExportRequests) {
  open();
  // Nothing loaded: nothing asked.
  run(m::ExportImage());
  // ExportImage opens its panel without media too. The stem is then empty, and the suggested name
  // is the suffix alone.
  EXPECT_EQ(scripted.last("png")->texts, std::vector<std::string>{"_orvelune.png"});
  // Forgets the first question, so that the next last("png") can only be one asked for the still.
  scripted.asked.clear();
  load_still("/p/clip.final.png");
  run(m::RequestExport());
  ASSERT_NE(scripted.last("png"), nullptr);
  // Only the last extension is cut from the media's name: clip.final.png gives the stem
  // clip.final, and the suffix follows it.
  EXPECT_EQ(scripted.last("png")->texts, std::vector<std::string>{"clip.final_orvelune.png"});
  EXPECT_EQ(review->presented, 0);
  answer(scripted.last("png"), "/out/frame.png");
  ASSERT_FALSE(deck_host->loaded.empty());
  // The fake host lists export targets together with loaded media, so the export's path is read
  // from the end of the list.
  EXPECT_EQ(deck_host->loaded.back(), "/out/frame.png");

  deck_host->failures["export_still"] = ov_host::HostError{ov_host::HostErrorKind::Internal, "no frame"};
  run(m::ExportImage());
  ::testing::internal::CaptureStderr();
  // The capture starts after the panel was asked, so the text compared below comes from the answer
  // and the failed export alone.
  answer(scripted.last("png"), "/out/again.png");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: export: no frame\n");

  // A still's frame leaves the live clock open; the movie's review closes it.
  EXPECT_EQ(dock->clocks_closed, 0);
  load_movie();
  run(m::RequestExport());
  EXPECT_EQ(review->presented, 1);
  EXPECT_EQ(deck().visible_sheet(), DeckSheet::ExportReview);
  EXPECT_EQ(dock->clocks_closed, 1);
  // The drawer's face lies over the dock in the bottom strip.
  EXPECT_TRUE(element("deck/bottom-strip")->isAncestorOf(dock));
  EXPECT_TRUE(element("deck/bottom-strip")->isAncestorOf(drawer_face));
  EXPECT_LT(drawer_face->y(), dock->y());
  EXPECT_TRUE(shown("perform/live-dock"));
}

TEST_F(DeckFlowsTest, OpenMediaThroughItsPanel) {
  open();
  run(m::OpenMedia());
  auto asked = scripted.last("open");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->texts, std::vector<std::string>{"Open Media"});
  // Cancelled: nothing reaches the model, nothing is said.
  ::testing::internal::CaptureStderr();
  answer(asked, std::nullopt);
  EXPECT_TRUE(deck_host->loaded.empty());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  deck_host->media_to_load = {ov_host::MediaKind::Still, 64, 48};
  run(m::OpenMedia());
  answer(scripted.last("open"), "/p/a.png");
  // The whole list is compared, which also shows that the cancelled panel before it left no entry.
  EXPECT_EQ(deck_host->loaded, std::vector<std::filesystem::path>{"/p/a.png"});

  // A failed load and a failed panel, each one line.
  deck_host->failures["load_media"] = ov_host::HostError{ov_host::HostErrorKind::Internal, "bad file"};
  run(m::OpenMedia());
  ::testing::internal::CaptureStderr();
  answer(scripted.last("open"), "/p/b.png");
  run(m::OpenMedia());
  ov_ui::update([&] { scripted.last("open")->fail("no portal"); });
  settle();
  // The prefixes tell the two sources apart: "open" for a load the host refused, "open dialog" for
  // a panel that failed by itself.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: open: bad file\norvelune: open dialog: no portal\n");
}

TEST_F(DeckFlowsTest, APanelAnsweredAfterItsDeckClosedDoesNothing) {
  open();
  run(m::OpenMedia());
  // Holding the question keeps its callback alive after the deck is closed, so it can still be
  // called, as a slow system panel would do.
  auto asked = scripted.last("open");
  ov_ui::update([&] { windows->close_all(); });
  settle();
  ::testing::internal::CaptureStderr();
  ov_ui::update([&] { asked->answer("/p/a.png"); });
  settle();
  EXPECT_TRUE(deck_host->loaded.empty());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(DeckFlowsTest, LookFilePanels) {
  open();
  run(m::ImportLook());
  EXPECT_EQ(scripted.last("open")->texts, std::vector<std::string>{"Import Look"});
  ov_ui::update([&] { scripted.last("open")->fail("no portal"); });
  settle();
  // A failed look panel is reported in the deck's own status, where the Open Media panel's failure
  // goes to stderr.
  EXPECT_EQ(deck().error_text(), "no portal");
  EXPECT_TRUE(shown("deck/status"));

  // A slash in the look's name is no folder in the suggested file name.
  const auto& model = model_host->model();
  const auto slash = std::find_if(model.looks.begin(), model.looks.end(),
                                  [](const auto& look) { return look.name.find('/') != std::string::npos; });
  // The name check runs only if the model has a look with a slash in its name. A look named A/B,
  // for instance, would have to be suggested as A-B.json.
  if (slash != model.looks.end()) {
    dispatch(intent::ChooseLook{slash->name});
    run(m::ExportLook());
    std::string expected = slash->name;
    std::replace(expected.begin(), expected.end(), '/', '-');
    EXPECT_EQ(scripted.last("new")->texts.at(1), expected + ".json");
  }
  scripted.refusal = "cannot show";
  // Here the panel is refused at the moment it is asked for: the error comes back as the call's
  // result, and no question is recorded. The failure further up came later, through the callback.
  run(m::ExportLook());
  EXPECT_EQ(deck().error_text(), "cannot show");
}

// A look file taken in through Import Look is what the program strip names,
// after its file, until a look of the library is chosen again.
TEST_F(DeckFlowsTest, AnImportedLookIsNamedAfterItsFile) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "deck-import";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "heavy.json";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the import reads it.
  std::ofstream(file) << R"({"schema": 1, "noise": 0.4})";
  open();
  // Settles before reading, because the strip's accessible name follows the model only after the
  // deck has rendered.
  const auto on_screen = [&] {
    settle();
    return name_of(element("perform/program-strip")).toStdString();
  };
  // Copied rather than referenced, since the name is needed again after the import has changed the
  // model.
  const std::string before = model_host->model().looks[model_host->model().look_index].name;
  EXPECT_EQ(on_screen(), "On screen: " + before + ". READY");
  run(m::ImportLook());
  ov_ui::update([&] { scripted.last("open")->answer(file.string()); });
  settle();
  EXPECT_EQ(model_host->model().status.status, "Applied look \u00b7 heavy.json");
  EXPECT_EQ(on_screen(), "On screen: heavy.json. READY");
  dispatch(intent::ChooseLook{before});
  EXPECT_EQ(on_screen(), "On screen: " + before + ". READY");
  std::filesystem::remove_all(folder);
}

// Runs the save through its two questions, first the name and then, if a user look would be
// overwritten, the replacement.
class SaveLookTest : public DeckFlowsTest {
 protected:
  // Stops after the name question. If the name collides with a user look, the replace question is
  // left open and the modal slot stays taken until the test answers it.
  void save_user_look(const std::string& name) {
    run(m::SaveLook());
    answer(scripted.last("name"), name);
  }
  // Looks for the exact name among user looks, so a built-in look of that name does not count.
  bool user_look(const std::string& name) const {
    const auto& looks = model_host->model().looks;
    return std::any_of(looks.begin(), looks.end(), [&](const auto& l) { return l.is_user && l.name == name; });
  }
};

TEST_F(SaveLookTest, NamesAreTrimmedAndAnEmptyNameSavesNothing) {
  open();
  run(m::SaveLook());
  EXPECT_TRUE(model_host->modal_up());
  EXPECT_TRUE(shown("library/save-modal"));
  // While the question is up the command has no handler, so a second save cannot be started over
  // the first.
  EXPECT_FALSE(ov_ui::is_handled_on_path(&deck(), m::SaveLook::kName));
  // Besides a space and a tab this holds a no-break space and an ideographic space; trimming has
  // to remove them all for the name to count as empty.
  answer(scripted.last("name"), " \t\u00a0\u3000");
  EXPECT_FALSE(model_host->modal_up());
  EXPECT_TRUE(scripted.last("name")->taken_down);
  EXPECT_FALSE(std::any_of(model_host->model().looks.begin(), model_host->model().looks.end(),
                           [](const auto& l) { return l.is_user; }));

  // The em space and the trailing blanks go, while the space between the two words stays.
  save_user_look("\u2003 Night Drive \t");
  EXPECT_TRUE(user_look("Night Drive"));
  EXPECT_FALSE(model_host->modal_up());
  EXPECT_EQ(scripted.last("replace"), nullptr);
}

TEST_F(SaveLookTest, AReplacementIsAskedForTheStoredName) {
  open();
  save_user_look("A-B");
  ASSERT_TRUE(user_look("A-B"));
  struct Case {
    const char* typed;
    bool asks;
  };
  const std::string builtin = model_host->model().looks.front().name;
  // All three are typed against the stored A-B. The slash is stored as a dash, so A/B collides;
  // a-b collides because case is ignored; A B differs and is saved without a question.
  for (const Case& c : {Case{"A/B", true}, Case{"a-b", true}, Case{"A B", false}}) {
    // Cleared for each case, so a replace question left from the previous case cannot be taken for
    // this one's.
    scripted.asked.clear();
    save_user_look(c.typed);
    const auto replace = scripted.last("replace");
    EXPECT_EQ(replace != nullptr, c.asks) << c.typed;
    if (!replace) continue;
    // The question names the stored look first and then the name as typed, trimmed but with its
    // slash and case kept.
    EXPECT_EQ(replace->texts, (std::vector<std::string>{"A-B", ov_model::looks::trim_white_space(c.typed)}));
    EXPECT_TRUE(model_host->modal_up());
    // Declining gives the slot back, which the next round needs, because SaveLook is not handled
    // while a question is up.
    answer(replace, std::nullopt);
    EXPECT_FALSE(model_host->modal_up()) << c.typed;
  }
  // A built-in look's name is no user look's.
  scripted.asked.clear();
  save_user_look(builtin);
  EXPECT_EQ(scripted.last("replace"), nullptr);
  // A user look is saved beside the built-in one, so both now carry the same name.
  EXPECT_TRUE(user_look(builtin));
}

TEST_F(SaveLookTest, ALateAnswerIsDropped) {
  open();
  save_user_look("Dusk");
  run(m::SaveLook());
  auto name = scripted.last("name");
  answer(name, "Dusk");
  auto replace = scripted.last("replace");
  ASSERT_NE(replace, nullptr);
  // The name question was taken down when the replace question came; its
  // second answer finds no question of its own.
  EXPECT_TRUE(name->taken_down);
  // A cancel, chosen because it would free the slot if it were accepted. The slot still being held
  // shows that the answer did not reach the replace question.
  answer(name, std::nullopt);
  EXPECT_TRUE(model_host->modal_up());
  answer(replace, "Dusk");
  EXPECT_FALSE(model_host->modal_up());
  const auto saved = recording_prefs->writes;
  // The first answer saved the look and closed the question; an unchanged write record shows that
  // the repeat saved nothing.
  answer(replace, "Dusk");
  EXPECT_EQ(recording_prefs->writes, saved);
  EXPECT_EQ(deck().focusWidget() != nullptr || QApplication::focusWidget() != nullptr, true);
}

TEST_F(SaveLookTest, ADeckTakenApartTakesItsQuestionDownAndGivesTheSlotBack) {
  open();
  run(m::SaveLook());
  ASSERT_TRUE(model_host->modal_up());
  auto question = scripted.last("name");
  // Deletes the window outright, with the question unanswered. The model host outlives it, so a
  // slot the deck failed to release would stay taken.
  delete main_window.data();
  settle();
  EXPECT_FALSE(model_host->modal_up());
  EXPECT_TRUE(question->taken_down);
}

// The system's own name question: its placeholder reads at 4.5:1 on the
// field, as any text must (Qt's own is 4:1 on white).
TEST(StandardSaveLookPrompts, TheNamePlaceholderReadsOnItsField) {
  DeckPrompts prompts;
  install_standard_save_look_prompts(prompts);
  QWidget window;
  const auto take_down = prompts.look_name(&window, [](std::optional<std::string>) {});
  ASSERT_TRUE(take_down);
  auto* field = window.findChild<QLineEdit*>("library/save-name/field");
  ASSERT_NE(field, nullptr);
  // The relative luminance of an sRGB colour, from 0 for black to 1 for white. Each channel is
  // made linear before it is weighted, so black on white gives 1.05 / 0.05, or 21.
  const auto luminance = [](QColor c) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  // As drawn: a translucent ink over the field.
  const QColor base = field->palette().color(QPalette::Base);
  const QColor drawn = field->palette().color(QPalette::PlaceholderText);
  // Mixes channel values, not luminances, because luminance is not linear in them. Black at alpha
  // 0.5 over white gives 0.5 per channel, a luminance near 0.214 and a contrast of about 4.0,
  // which would fail here.
  const auto over = [&](double ink, double under) { return ink * drawn.alphaF() + under * (1 - drawn.alphaF()); };
  const double ink = luminance(QColor::fromRgbF(float(over(drawn.redF(), base.redF())),
                                                float(over(drawn.greenF(), base.greenF())),
                                                float(over(drawn.blueF(), base.blueF()))));
  const double ground = luminance(base);
  // The lighter of the two goes on top, so the check holds for a dark field with light ink as
  // well.
  EXPECT_GE((std::max(ink, ground) + 0.05) / (std::min(ink, ground) + 0.05), 4.5);
  (*take_down)();
}

}  // namespace
}  // namespace ov_views::shell::testing
