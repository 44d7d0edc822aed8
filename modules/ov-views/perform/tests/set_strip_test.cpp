// The set strip's pads, the previews cache, the look menu and the rename
// dialog, over a real model.
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "perform_view_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/paints.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/perform/cue_previews.h"
#include "ov_views/perform/look_menu.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/rename_dialog.h"
#include "ov_views/perform/set_strip.h"

namespace ov_views::shell::perform {
namespace {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;
using ov_model::session::Id;

// The fixture drives a real model: looks go in through system intents, as in the application, and
// the tests read the result back from the session state.
class StripTest : public testing::PerformViewTest {
 protected:
  // Numbering starts at 1 in each call, so a second call repeats the name "Look 1". Tell looks
  // apart by id, not by name.
  void add_looks(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      model_host->dispatch_system(intent::General{intent::general::AddCue{"Look " + std::to_string(i + 1)}});
  }
  // Dereferences the cues without a check, so a look must have been added first. The reference
  // points into the live session: read it again after a dispatch rather than keeping an element.
  const std::vector<ov_model::session::Cue>& looks() { return *model().state.session.cues; }
  // A session may hold no cue list at all, which counts as zero looks here; looks() could not be
  // called in that state.
  std::size_t look_count() { return model().state.session.cues ? looks().size() : 0; }
};

// The period is the wait in beats times 60 / bpm, held between 0.25 and 4 seconds. With a pending
// beat of 12 at beat 10 and 120 BPM, two beats of 0.5 s give 1 s. Without a pending beat the grid
// sets the wait: four beats at 120 BPM give 2 s.
TEST(StripRules, QueuedRingPeriod) {
  const struct {
    // The beat the queued look waits for; with none, the expected period comes from the grid
    // instead.
    std::optional<double> pending;
    std::int64_t beat;
    double grid, bpm, period;
  } cases[] = {
      {std::nullopt, 10, 0, 120, 0.25},  // a quarter beat at least, then the 0.25 s floor
      {std::nullopt, 10, 16, 60, 4},     // 16 s, kept at 4
      {12.0, 10, 4, 120, 1},             // two beats ahead
      {std::nullopt, 0, 1, 0, 4},        // tempo 0 counts as 1 BPM
      {std::nullopt, 0, 4, 120, 2},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(strip::queued_period(c.pending, c.beat, c.grid, c.bpm), c.period) << c.grid << " @ " << c.bpm;
}

TEST_F(StripTest, PadsShowTheFirstNineLooksAndTheirState) {
  // Checked before any look is added, so pads() has to cope with a session that has no cue list.
  EXPECT_TRUE(strip::pads(model()).empty());
  // Three more looks than there are pads, to show that the list is cut at nine and keeps the order
  // of the session.
  add_looks(12);
  auto shown = strip::pads(model());
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[8].name, "Look 9");
  EXPECT_EQ(shown[8].number, 9u);

  // A copy of the third pad, index 2 and number 3. Its flags are set by hand, so the label and the
  // accent are tested without queuing or showing anything in the model.
  strip::Pad pad = shown[2];
  pad.on_screen = pad.queued = true;
  EXPECT_EQ(strip::pad_label(pad), "Session look 3, Look 3, on screen, queued");
  // The label names both states but a pad has one accent, and being on screen wins over being
  // queued. Clearing the flags one after the other uncovers the next accent.
  EXPECT_EQ(strip::accent(pad), strip::Accent::OnAir);
  pad.on_screen = false;
  EXPECT_EQ(strip::accent(pad), strip::Accent::Queued);
  pad.queued = false;
  pad.selected = true;
  EXPECT_EQ(strip::accent(pad), strip::Accent::Selected);
}

TEST_F(StripTest, ClicksShowALookOrAddOneOnlyWhenAllowed) {
  add_looks(2);
  window = std::make_unique<QWidget>();
  auto* strip = new strip::SetStrip(shared, window.get());
  strip->resize(900, 80);
  // A filled pad is named after the id of its look, an empty slot after its number. The lookup
  // gives null when there is no such widget.
  const auto cell = [strip](const std::string& id) {
    return strip->findChild<QWidget*>(QString::fromStdString("perform/set-strip/pads/pad-" + id));
  };
  // Two looks fill pads 1 and 2, so 3 is the first free slot, the one that offers to add the
  // current look.
  const auto slot = cell("3");
  ASSERT_TRUE(slot);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(slot)->text(QAccessible::Name), "Session look slot 3, Add current look");

  model().perform.pad_edit.emplace();  // editing: pads take no click, slots are off
  // The edit state was written straight into the model, so the strip is rendered by hand to take
  // it up before the clicks.
  strip->render();
  ov_ui::click(cell(looks()[1].id.text()), ov_ui::ClickSource::Enter);
  ov_ui::click(cell("3"), ov_ui::ClickSource::Enter);
  EXPECT_EQ(look_count(), 2u);
  // With nothing on screen the first look stands in, so the check holds either way and fails just
  // when the click has shown the second look.
  EXPECT_NE(model().on_screen_cue().value_or(looks()[0]).id, looks()[1].id);
  model().perform.pad_edit.reset();

  // Editing has ended in the model, but the pads take clicks again after a render. The same two
  // clicks as above must now have an effect.
  strip->render();
  ov_ui::click(cell(looks()[1].id.text()), ov_ui::ClickSource::Enter);
  ASSERT_TRUE(model().on_screen_cue());
  EXPECT_EQ(model().on_screen_cue()->id, looks()[1].id);
  ov_ui::click(cell("3"), ov_ui::ClickSource::Enter);
  EXPECT_EQ(look_count(), 3u);
}

// The strip renders at every change of the model, many a second while a
// movie plays: only a pad whose look changed is painted again.
TEST_F(StripTest, APadShownAsItWasIsNotPaintedAgain) {
  add_looks(2);
  window = std::make_unique<QWidget>();
  auto* strip = new strip::SetStrip(shared, window.get());
  strip->resize(900, 80);
  // The marker for the paint watch sits at y 90, below the 80 pixels of the strip, so it covers no
  // pad.
  auto* marker = new QWidget(window.get());
  marker->setGeometry(0, 90, 4, 4);
  window->resize(900, 100);
  window->show();
  // An unexposed window gets no paint events, and the checks that nothing was painted would then
  // pass without proving anything.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const auto cell = [strip](const std::string& id) {
    return strip->findChild<QWidget*>(QString::fromStdString("perform/set-strip/pads/pad-" + id));
  };
  QWidget* renamed = cell(looks()[0].id.text());
  QWidget* other = cell(looks()[1].id.text());
  QWidget* slot = cell("3");
  ASSERT_TRUE(renamed && other && slot);
  ov_ui_testing::PaintWatch paints(marker);
  for (QWidget* pad : {renamed, other, slot}) paints.watch(pad);
  // Uses up the paint that comes with showing the window. Left pending, it would be counted
  // against the first render below.
  paints.drawn_after(renamed, [] {});  // the first paint of the window

  // The model has not changed since the last render, so neither the two filled pads nor the empty
  // slot may be painted.
  for (QWidget* pad : {renamed, other, slot})
    EXPECT_FALSE(paints.drawn_after(pad, [&] { strip->render(); })) << pad->objectName().toStdString();
  // Changes the name of the first look and renders, so the label of one pad differs from what it
  // last painted.
  const auto rename = [&] {
    model_host->dispatch_system(intent::General{intent::general::RenameCue{looks()[0].id, "Renamed"}});
    strip->render();
  };
  EXPECT_TRUE(paints.drawn_after(renamed, rename));
  EXPECT_FALSE(paints.drawn_after(other, [&] { strip->render(); }));
}

// Gives the bytes of a small valid PNG, so the previews have something they can decode. An empty
// byte vector stands for a picture that was not drawn.
std::vector<std::uint8_t> png() {
  QImage image(16, 9, QImage::Format_RGB32);
  // A new QImage has uninitialized pixels, so it is filled before it is encoded.
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// Follows a preview from request to picture. The test holds the answers back, which lets it look
// at the cache between asking and arriving.
TEST_F(StripTest, PreviewsAskOnceForEachLookAndFillAsTheyArrive) {
  std::vector<ov_host::RenderedImagesDone> asked;
  std::vector<std::size_t> sizes;
  // Takes the place of the renderer: it notes how many looks were asked for, keeps the callback
  // and reports success. No picture arrives until the test calls the kept callback.
  auto previews = preview::CuePreviews::create(*model_host, [&](auto sets, auto, auto, auto done) {
    sizes.push_back(sets.size());
    asked.push_back(std::move(done));
    return ov_host::HostResult<void>{};
  });
  int notified = 0;
  auto seen = previews->observe([&] { ++notified; });
  EXPECT_TRUE(asked.empty());  // no looks: nothing to render

  add_looks(1);
  previews->refresh(false);
  ASSERT_EQ(asked.size(), 1u);
  previews->refresh(false);
  EXPECT_EQ(asked.size(), 1u) << "nothing changed, and one request at a time";
  EXPECT_TRUE(previews->waiting(looks()[0].id));

  // Another look is applied first so that the added one has different values. A picture belongs to
  // the values, as the rename further down shows, so equal ones might need no second request.
  model_host->dispatch_system(intent::General{intent::general::ApplyLookById{model().looks[5].id}});
  model_host->dispatch_system(intent::General{intent::general::AddCue{"Brighter"}});
  previews->refresh(false);
  EXPECT_EQ(asked.size(), 1u) << "a look added while the first renders waits its turn";
  // Earlier notifications do not count; from here on they must come from the arriving picture.
  notified = 0;
  asked[0](ov_host::RenderedImages{png()});
  // The answer is taken in when the scheduler runs, not inside the callback. No refresh follows:
  // the arrival by itself starts the request for the look that was waiting.
  scheduler->run_ready();
  EXPECT_GE(notified, 1);
  EXPECT_NE(previews->image(looks()[0].id), nullptr) << "a picture shows as soon as its request returns";
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(sizes.back(), 1u) << "only the new look is asked for";

  // Nothing drawn at all: the media is still opening; it is asked again a
  // little later and shows the placeholder meanwhile.
  asked[1](ov_host::RenderedImages{std::vector<std::uint8_t>{}});
  scheduler->run_ready();
  // An answer without bytes leaves the look with no image but still waiting, so it does not count
  // as finished.
  EXPECT_FALSE(previews->image(looks()[1].id));
  EXPECT_TRUE(previews->waiting(looks()[1].id));

  // The serial is how a viewer can tell that something changed. It must rise on a rename even
  // though no new picture is asked for.
  const auto serial = previews->serial();
  model_host->dispatch_system(intent::General{intent::general::RenameCue{looks()[0].id, "Renamed"}});
  previews->refresh(false);
  EXPECT_GT(previews->serial(), serial);
  EXPECT_EQ(asked.size(), 2u) << "a rename keeps the picture of the same values";
  // Raising the generation by hand acts as a change of media: pictures of the old media no longer
  // count, although the looks have kept their values.
  model().media.generation += 1;
  previews->refresh(true);
  EXPECT_EQ(asked.size(), 3u) << "new media renders again";
  model_host->shutdown();
  add_looks(1);
  previews->refresh(true);
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(StripTest, LookMenuEntriesFollowWhatMayBeDone) {
  add_looks(1);
  // Joins the ids of the enabled items in menu order, each followed by a space, so comparing the
  // whole string checks the order as well.
  const auto enabled = [this](bool learn) {
    std::string out;
    for (const auto& e : saved_looks::look_menu_items(model(), learn))
      if (e.kind == saved_looks::LookMenuEntry::Kind::Item && e.enabled) out += e.id + " ";
    return out;
  };
  // Counts the entries of every kind, not just the items: the full list of enabled ids below has
  // 13.
  EXPECT_EQ(saved_looks::look_menu_items(model(), false).size(), 18u);
  EXPECT_EQ(saved_looks::look_menu_items(model(), false)[2].label, "Queue Launch \u00b7 Bar");
  EXPECT_EQ(enabled(true),
            "add show queue edit rename duplicate learn copy-now copy-cue command-now command-cue copy-id delete ");
  EXPECT_EQ(enabled(false).find("learn"), std::string::npos);
  model().services.export_running = true;
  // While an export runs, the five entries that copy text stay enabled; those that would show,
  // change or delete a look are off.
  EXPECT_EQ(enabled(true), "copy-now copy-cue command-now command-cue copy-id ");
  model().services.export_running = false;
  // Fills the session to 64 looks directly, without intents. Each copy gets a fresh id, since
  // looks are addressed by id.
  auto& all = *model().state.session.cues;
  while (all.size() < 64) {
    auto copy = all[0];
    copy.id = Id::fresh();
    all.push_back(std::move(copy));
  }
  // At 64 looks duplicating is off while adding stays enabled. The space in "add " marks the end
  // of the id in the joined string.
  const auto at_limit = enabled(true);
  EXPECT_EQ(at_limit.find("duplicate"), std::string::npos);
  EXPECT_NE(at_limit.find("add "), std::string::npos);
}

TEST_F(StripTest, LookActionsCopyInLowerCaseAndDeleteClearsTheSelectionFirst) {
  add_looks(2);
  // A copy, not a reference: the look is deleted at the end of the test, and its id is used until
  // then.
  const Id look = looks()[0].id;
  std::string lower = look.text();
  // std::tolower is undefined for negative values other than EOF, and char may be signed, hence
  // the cast.
  for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  const struct {
    const char* action;
    std::string text;
    const char* what;
  } copies[] = {
      {"copy-now", "/orvelune/pad/now/" + lower, "Show Now address"},
      {"command-cue", "/orvelune/pad/cue/" + lower + " 1", "Queue command"},
      {"copy-id", lower, "look identifier"},
  };
  // Each action overwrites the clipboard, so its text is checked before the next one runs.
  for (const auto& c : copies) {
    const auto outcome = saved_looks::run_look_action(*model_host, look, c.action);
    EXPECT_EQ(outcome.kind, saved_looks::Outcome::Kind::Copied);
    EXPECT_EQ(outcome.copied, c.what);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.text);
  }
  // Rename changes nothing itself; the outcome tells the caller to open the dialog. An unknown
  // action is answered with Nothing.
  EXPECT_EQ(saved_looks::run_look_action(*model_host, look, "rename").kind, saved_looks::Outcome::Kind::Rename);
  EXPECT_EQ(saved_looks::run_look_action(*model_host, look, "no-such").kind, saved_looks::Outcome::Kind::Nothing);

  // Selects the look so that the deletion has a selection to clear. One look remains afterwards,
  // and the selection must not move on to it.
  dispatch(*model_host, pi::SelectCue{look});
  saved_looks::run_look_action(*model_host, look, "delete");
  EXPECT_EQ(look_count(), 1u);
  EXPECT_FALSE(model().perform.selected_cue);
}

// Adds what the dialog needs around it: one look to rename, an active window, and a widget outside
// the dialog that has the focus before it opens.
class RenameTest : public StripTest {
 protected:
  void SetUp() override {
    StripTest::SetUp();
    add_looks(1);
    window = std::make_unique<QWidget>();
    window->resize(600, 400);
    outside = new QWidget(window.get());
    outside->setFocusPolicy(Qt::StrongFocus);
    ov_ui_testing::show_active(window.get());
    // Focus is given after the window is active. The dialog has to hand it back to this widget
    // when it finishes.
    outside->setFocus();
  }
  // The caller owns the dialog, which holds the modal of the model host while it is open. Null
  // means that it was refused.
  std::unique_ptr<rename::RenameLookDialog> open() {
    return rename::RenameLookDialog::present(shared, looks()[0].id, window.get());
  }
  // Selects everything first, because a replacement without a range goes to the selection. The old
  // name is gone, not appended to.
  void type(rename::RenameLookDialog& dialog, const std::string& text) {
    auto& editor = dialog.editor().editor();
    editor.buffer.select_all();
    editor.replace_text_in_range(std::nullopt, text);
  }
  QWidget* outside = nullptr;
};

TEST_F(RenameTest, PresentIsRefusedWhenItCannotOpen) {
  auto first = open();
  ASSERT_TRUE(first);
  EXPECT_TRUE(model_host->modal_up());
  EXPECT_FALSE(open()) << "the slot is taken";
  // Destroying a dialog that was never finished must release the modal too, or no other dialog
  // could open.
  first.reset();
  EXPECT_FALSE(model_host->modal_up());
  model().perform.recording = true;
  EXPECT_FALSE(open());
  model().perform.recording = false;
  // Recording is off again and no dialog is open, so the unknown id is the one reason left for
  // refusing.
  EXPECT_FALSE(rename::RenameLookDialog::present(shared, Id::fresh(), window.get()));
}

TEST_F(RenameTest, FinishingRenamesOrCancelsAndGivesEverythingBack) {
  const struct {
    const char* what;
    const char* typed;
    bool accept;
    const char* name;
  } cases[] = {
      {"trimmed", "  Warm tape  ", true, "Warm tape"},
      {"cancelled", "Other", false, "Warm tape"},
      {"blank", "   ", true, "Warm tape"},
  };
  // The cases build on each other: the first sets the name "Warm tape", and the other two must
  // leave it alone. The spaces of the blank case trim to an empty name, which closes the dialog
  // without renaming.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dialog = open();
    ASSERT_TRUE(dialog);
    type(*dialog, c.typed);
    dialog->finish(c.accept);
    EXPECT_FALSE(model_host->modal_up());
    EXPECT_EQ(looks()[0].name, c.name);
    EXPECT_EQ(window->focusWidget(), outside);
    dialog->finish(true);  // a second finish changes nothing
    EXPECT_EQ(looks()[0].name, c.name);
  }
  // Reads what the last case left behind, so the blank name has to stay last in the table. A
  // problem is preferred to a plain status.
  EXPECT_EQ(model().status.problem.value_or(model().status.status.value_or("")), "Use a look name of 1\u201364 characters.");
}

TEST_F(RenameTest, KeysRingTheFocusAndEnterOnCancelCancels) {
  auto dialog = open();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->editor().hasFocus());
  // Forward the ring runs from the editor to Rename, Cancel and back to the editor. One step
  // backward from the editor lands on Cancel.
  dialog->cycle_focus(true);
  EXPECT_EQ(window->focusWidget(), dialog->rename_key());
  dialog->cycle_focus(true);
  EXPECT_EQ(window->focusWidget(), dialog->cancel_key());
  dialog->cycle_focus(true);
  EXPECT_TRUE(dialog->editor().hasFocus());
  dialog->cycle_focus(false);
  EXPECT_EQ(window->focusWidget(), dialog->cancel_key());
  // The typed text differs from the name, so Enter taken as acceptance instead of as a press of
  // the focused Cancel key would show.
  type(*dialog, "Never");
  dialog->cancel_key()->setFocus();
  ov_ui_testing::key_click(window.get(), "enter");
  EXPECT_FALSE(dialog->active());
  EXPECT_NE(looks()[0].name, "Never");
}

TEST_F(RenameTest, TheNameSitsInAFieldAndRenameComesBeforeCancel) {
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    // The finish is global to the process, which is why the test sets it back to silver at the
    // end.
    ov_ui::deck::Theme::set_finish(finish);
    auto dialog = open();
    ASSERT_TRUE(dialog);
    // Lets pending layout work run before positions and sizes are read.
    QApplication::processEvents();
    QWidget* rename = dialog->rename_key();
    QWidget* cancel = dialog->cancel_key();
    // Both keys are mapped to the window, so the comparison holds whatever their parents are.
    EXPECT_LT(rename->mapTo(window.get(), QPoint()).x(), cancel->mapTo(window.get(), QPoint()).x());
    EXPECT_EQ(rename->mapTo(window.get(), QPoint()).y(), cancel->mapTo(window.get(), QPoint()).y());
    // The editor lies inside a well of its own, inset on every side.
    QWidget* editor = &dialog->editor();
    QWidget* field = editor->parentWidget();
    ASSERT_NE(field, nullptr);
    EXPECT_NE(field->objectName(), "perform/rename-dialog");
    const QRect inner = editor->geometry();
    EXPECT_GT(inner.left(), 0);
    EXPECT_GT(inner.top(), 0);
    // QRect::right() is left + width - 1. In a field 200 pixels wide, an editor that filled it
    // would end at 199, so a smaller value means at least one free pixel.
    EXPECT_LT(inner.right(), field->width() - 1);
    EXPECT_LT(inner.bottom(), field->height() - 1);
    ov_ui_testing::save_png(window.get(),
                            std::string("rename-dialog-") + (ov_ui::deck::is_dark(finish) ? "dark" : "light"));
    dialog->finish(false);
  }
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

TEST_F(RenameTest, AnUnfinishedCompositionIsDropped) {
  auto dialog = open();
  ASSERT_TRUE(dialog);
  type(*dialog, "Dusk");
  auto& editor = dialog->editor().editor();
  // Marked text is what an input method shows before the user commits it. Finishing must keep the
  // typed "Dusk" without this character.
  editor.replace_and_mark_text_in_range(std::nullopt, "\u304b", std::nullopt);
  dialog->finish(true);
  EXPECT_EQ(looks()[0].name, "Dusk");
}

}  // namespace
}  // namespace ov_views::shell::perform
