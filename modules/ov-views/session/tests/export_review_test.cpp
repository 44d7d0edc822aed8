/*
 * Tests the texts of the movie export, the key that asks for it and the review sheet that leads to
 * the file panel. The fixture puts a plain focusable widget, the export key and the review in one
 * window on a shared host, and writes media and session values straight into the model. A
 * presented review claims the modal; on choose it gives that up and opens a scripted panel, whose
 * answer the test supplies later. What changes between panel and answer decides whether the answer
 * is stored.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>

#include "ov_model/model/export_summary.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/session_ui/codec_picker.h"
#include "ov_views/shell/session_ui/export_review.h"
#include "ov_ui_testing/ring.h"
#include "session_fixture.h"

namespace ov_views::shell::session_ui::testing {
namespace {

using ov_host::MediaKind;

TEST(ExportTexts, DefaultNamesAndWarnings) {
  const struct {
    std::optional<std::string> path;
    const char* name;
  } names[] = {
      {"/a/clip.final.mov", "clip.final_orvelune"}, {"/a/.hidden", ".hidden_orvelune"},
      {std::nullopt, "_orvelune"},                  {"/a/..", "_orvelune"},
  };
  // Just the last extension goes, a leading dot starts no extension, and a path without a usable
  // name leaves the bare suffix.
  for (const auto& c : names) EXPECT_EQ(default_movie_name(c.path), c.name) << c.path.value_or("none");

  const std::string held =
      "The viewer shows a live or held look, but the export follows Timeline. Take Timeline or Resume to preview it; "
      "record a take to include live choices.";
  const std::string live = "The Live sequence is not rendered. Record a take and use it on Timeline to include it.";
  const auto summary = [](std::uint64_t changes, bool outside, bool held_look, std::uint64_t steps) {
    ov_model::model::ExportSummary s;
    s.look_changes = changes;
    s.outside_arrange = outside;
    s.live_look_held = held_look;
    s.sequence_steps = steps;
    return s;
  };
  const struct {
    ov_model::model::ExportSummary summary;
    std::optional<std::string> warning;
  } warnings[] = {
      {summary(0, false, false, 0), std::nullopt}, {summary(2, false, false, 3), std::nullopt},
      {summary(2, true, false, 0), held},          {summary(2, false, true, 0), held},
      {summary(0, true, true, 3), live},
  };
  // The held text needs look changes plus either flag. The live text is expected with no look
  // changes but with sequence steps, even when both flags are set. With look changes and no flag,
  // three steps bring no warning.
  for (const auto& c : warnings) EXPECT_EQ(export_warning(c.summary), c.warning);
}

class ExportReviewTest : public SessionTest {
 protected:
  void SetUp() override {
    // The base must go first: the window and the host used below come from it.
    SessionTest::SetUp();
    auto* layout = new QVBoxLayout(window.get());
    // Holds the focus before a review opens, so that a test can see it come back.
    before = new QWidget;
    before->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(before);
    button = new ExportButton(session_host);
    layout->addWidget(button);
    review = new ExportReview(session_host);
    layout->addWidget(review);
    window->resize(720, 640);
    // Children added to a shown window are shown by hand.
    before->show();
    button->show();
    before->setFocus();
    load(MediaKind::Movie);
    m().media_path = "/media/clip.final.mov";
  }
  void load(MediaKind kind) {
    m().media.kind = kind;
    // A new generation makes this a different medium even when the kind is the same, which the
    // panel test relies on.
    ++m().media.generation;
  }
  // Any model event redraws the key.
  void poke() {
    // The count makes each status text differ from the last one.
    session_host->dispatch_system(
        ov_model::intent::Services{ov_model::intent::services::ShowStatus{"poke " + std::to_string(++pokes)}});
  }
  int pokes = 0;
  void set(const char* key, double value) {
    session_host->dispatch_system(ov_model::intent::EditParameter{value, *ov_model::model::Model::param(key)});
  }
  std::string key_name() const {
    auto* key = window->findChild<QWidget*>("header/export");
    // Read through the accessibility interface, so the label is checked as a screen reader gets
    // it.
    return QAccessible::queryAccessibleInterface(key)->text(QAccessible::Name).toStdString();
  }
  bool key_enabled() const {
    auto* key = window->findChild<QWidget*>("header/export");
    return !QAccessible::queryAccessibleInterface(key)->state().disabled;
  }
  void key(const char* stroke) { ov_ui::update([&] { ov_ui_testing::key_click(window.get(), stroke); }); }
  // The review shown, and its Choose key's panel answered with `choice`.
  void choose_with(std::optional<MovieChoice> choice) {
    ASSERT_TRUE(review->present(window.get()));
    review->choose();
    ASSERT_FALSE(scripted->movie_saves.empty());
    scripted->movie_saves.back().answer(std::move(choice));
  }

  // These belong to the window through its layout, so the fixture does not delete them.
  QWidget* before = nullptr;
  ExportButton* button = nullptr;
  ExportReview* review = nullptr;
};

TEST_F(ExportReviewTest, TheKeyNamesTheExportAndAsksTheDeck) {
  const struct {
    MediaKind kind;
    bool exporting;
    const char* label;
    bool enabled;
  } cases[] = {
      {MediaKind::None, false, "Save Frame", false},
      {MediaKind::Still, false, "Save Frame", true},
      {MediaKind::Movie, false, "Export Movie", true},
      {MediaKind::Movie, true, "Rendering", false},
  };
  for (const auto& c : cases) {
    load(c.kind);
    m().services.export_running = c.exporting;
    // The fields above are written straight into the model, so the key shows them after an event.
    poke();
    EXPECT_EQ(key_name(), c.label);
    EXPECT_EQ(key_enabled(), c.enabled) << c.label;
  }
  int requests = 0;
  auto listening = ov_ui::on_action(window.get(), menus::RequestExport::kName,
                                    [&](const ov_ui::Action&, ov_ui::DispatchContext&) { ++requests; });
  auto* key = window->findChild<QWidget*>("header/export");
  ov_ui::update([&] { ov_ui_testing::mouse_click(key, key->rect().center()); });
  EXPECT_EQ(requests, 0) << "disabled while rendering";
  m().services.export_running = false;
  poke();
  ov_ui::update([&] { ov_ui_testing::mouse_click(key, key->rect().center()); });
  EXPECT_EQ(requests, 1);
}

// The deck texts inside `root`, in order.
std::vector<std::string> printed(QWidget* root) {
  std::vector<std::string> texts;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child); text && !text->props().text.isEmpty())
      texts.push_back(text->props().text.toStdString());
  return texts;
}

TEST_F(ExportReviewTest, TheSheetReadsAsWrittenWithoutEmptyLines) {
  ASSERT_TRUE(review->present(window.get()));
  // Lets pending layout events run, since the positions compared below are measured on the
  // laid-out sheet.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  for (const char* row : {"export/loop-seam", "export/warm-up"}) {
    auto* keys = review->findChild<QWidget*>(row);
    ASSERT_NE(keys, nullptr) << row;
    EXPECT_EQ(printed(keys), (std::vector<std::string>{"Off", "\u00bc s", "\u00bd s", "1 s", "2 s"})) << row;
  }
  // The box's first line comes right under its title, as the format's does.
  const struct {
    const char* box, *title, *first;
  } boxes[] = {{"export/what", "WHAT WILL BE EXPORTED", "export/treatment"},
               {"export/format", "FORMAT", "render-queue/codec"}};
  for (const auto& c : boxes) {
    auto* box = review->findChild<QWidget*>(c.box);
    auto* first = review->findChild<QWidget*>(c.first);
    ASSERT_TRUE(box && first) << c.box;
    // Stays negative if no text matches the title, which the assertion below turns into a failure
    // instead of a false gap.
    int title_bottom = -1;
    for (QWidget* child : box->findChildren<QWidget*>())
      if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child); text && text->props().text == c.title)
        title_bottom = text->mapTo(box, QPoint(0, text->height())).y();
    ASSERT_GE(title_bottom, 0) << c.box;
    // Both positions are in the box's coordinates. A gap as tall as a line of the first widget's
    // font would mean a blank line.
    const int gap = first->mapTo(box, QPoint(0, 0)).y() - title_bottom;
    EXPECT_LT(gap, first->fontMetrics().height()) << c.box << ": no empty line above the first";
  }
  // Ends the modal before the fixture is torn down.
  review->cancel();
}

TEST_F(ExportReviewTest, EnterOnTheFormatPickerChoosesTheFileWithTheSheetsFormat) {
  // 0.3 matches none of the seam choices and 7 none of the codecs, so the first shows a value
  // passing through and the second a fallback to 0.
  m().state.session.loop_blend = 0.3;
  m().state.session.codec = 7;
  ASSERT_TRUE(review->present(window.get()));
  EXPECT_TRUE(session_host->modal_up());
  EXPECT_FALSE(review->present(window.get())) << "once";
  EXPECT_EQ(review->format().codec, 0u) << "an unknown codec reads as the first";
  EXPECT_EQ(review->format().loop_seam, 0.3) << "kept off the choices";

  auto* picker = review->findChild<CodecPicker*>("render-queue/codec");
  ASSERT_NE(picker, nullptr);
  picker->setFocus();
  key("down");  // opens the list
  key("down");
  key("enter");  // chooses H.264
  EXPECT_EQ(review->format().codec, 1u);
  key("enter");  // on the picker: the review chooses the file
  EXPECT_FALSE(review->presented());
  EXPECT_FALSE(session_host->modal_up()) << "the modal ends before the panel";
  ASSERT_EQ(scripted->movie_saves.size(), 1u);
  const auto& request = scripted->movie_saves[0].request;
  EXPECT_EQ(request.default_name, "clip.final_orvelune");
  EXPECT_EQ(request.codec, 1u);
  EXPECT_EQ(request.loop_seam, 0.3);
  EXPECT_TRUE(session_host->export_presentation()) << "pending while the panel is up";
}

TEST_F(ExportReviewTest, ThePanelsAnswerStartsTheExportOnlyForTheSameMovieAndSession) {
  const struct {
    const char* name;
    // Runs after the panel has opened and before it answers.
    std::function<void()> meanwhile;
    bool stored;
  } cases[] = {
      {"unchanged", [] {}, true},
      {"another movie", [this] { load(MediaKind::Movie); }, false},
      {"another session", [this] { ++m().session_generation; }, false},
      {"a dialog up", [this] { ASSERT_TRUE(session_host->claim_modal(window.get(), model_host::ModalKind{})); }, false},
      {"presented again",
       [this] {
         // Opening the sheet a second time is enough to void the earlier panel's answer, even
         // though it is dismissed at once.
         ASSERT_TRUE(review->present(window.get()));
         review->dismiss();
       },
       false},
  };
  for (const auto& c : cases) {
    // Reset in each round, or the 3 stored by the first case would fail those that expect 0.
    m().state.session.codec = 0;
    ASSERT_TRUE(review->present(window.get()));
    review->choose();
    c.meanwhile();
    // Codec 3 and seam 0.5 are the values looked for below; a codec still at 0 shows the answer
    // was refused.
    scripted->movie_saves.back().answer(MovieChoice{(folder / "out.mp4").string(), 3, 0.5, 1});
    EXPECT_EQ(m().state.session.codec, c.stored ? 3u : 0u) << c.name;
    if (c.stored) {
      EXPECT_EQ(m().state.session.loop_blend, 0.5);
    }
    // The pending mark must go whether the answer was taken or refused.
    EXPECT_FALSE(session_host->export_presentation()) << c.name;
    // Frees the slot claimed by the "a dialog up" case, which would make the next round's present
    // fail.
    session_host->release_modal(window.get());
  }
}

// The review takes the focus as it opens; a screen reader hears it by its
// title as a dialog, not as an unnamed pane.
TEST_F(ExportReviewTest, TheFocusedReviewIsADialogNamedByItsTitle) {
  ASSERT_TRUE(review->present(window.get()));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  ASSERT_TRUE(review->hasFocus());
  auto* heard = QAccessible::queryAccessibleInterface(review);
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->role(), QAccessible::Dialog);
  EXPECT_EQ(heard->text(QAccessible::Name).toStdString(), "Export Movie");
  review->cancel();
}

TEST_F(ExportReviewTest, TheReviewHoldingTheKeysWearsTheKeyboardRing) {
  ASSERT_TRUE(review->present(window.get()));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  ASSERT_TRUE(review->hasFocus());
  // The ring is looked for around the review itself, which holds the focus rather than a child.
  const ov_ui_testing::SeenRing seen = ov_ui_testing::seen_ring(review);
  EXPECT_TRUE(seen.around()) << seen;
  review->cancel();
}

TEST_F(ExportReviewTest, CancellingAndPanelFailuresLeaveNothingPending) {
  choose_with(std::nullopt);
  EXPECT_FALSE(session_host->export_presentation());
  EXPECT_TRUE(review->present(window.get())) << "presents again as usual";
  key("escape");
  EXPECT_FALSE(review->presented());
  EXPECT_FALSE(session_host->modal_up());
  EXPECT_TRUE(before->hasFocus()) << "focus given back";
  EXPECT_EQ(scripted->movie_saves.size(), 1u) << "Escape opens no panel";

  scripted->movie_error = "Export window unavailable";
  ASSERT_TRUE(review->present(window.get()));
  ::testing::internal::CaptureStderr();
  review->choose();
  // The whole captured text is compared, so a second message would fail the test as well.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: export dialog: Export window unavailable\n");
  EXPECT_FALSE(session_host->export_presentation());
}

TEST_F(ExportReviewTest, ThePanelMessageAddsTheFeedbackNoteOnlyForContinuousFeedback) {
  const struct {
    double mode;
    double feedback;
    bool note;
  } cases[] = {{1, 0, false}, {1, 0.01, true}, {0, 0.5, false}};
  // Mode 1 with feedback at 0 brings no note, 0.01 is enough for one, and mode 0 brings none even
  // at 0.5.
  for (const auto& c : cases) {
    set("feedbackMode", c.mode);
    set("feedback", c.feedback);
    const std::string message = movie_panel_message(m());
    const std::string note = "\nContinuous feedback rebuilds from the start.";
    // The note's leading newline is part of the comparison, so it must start a line of its own at
    // the end.
    EXPECT_EQ(message.ends_with(note), c.note) << message;
    EXPECT_TRUE(message.starts_with(m().export_summary().delivery() + "\n" + m().export_summary().treatment()));
  }
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing
