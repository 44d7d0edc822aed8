// The context card: which card shows, its legends and what saving an edit
// changes.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTextBoundaryFinder>
#include <cmath>
#include <gtest/gtest.h>

#include "ov_model/model/model.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/keys.h"
#include "ov_views/perform/context_card.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/saved_control.h"
#include "perform_view_fixture.h"

namespace ov_views::shell::perform::saved_looks {
namespace {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;
using ov_model::perform_controller::PadOrigin;

// Starts each test with two looks in the session, Verse at index 0 and Chorus at index 1; the
// tests address them by these indexes. The class also holds helpers to read the looks and to build
// set changes for them.
class CardTest : public perform::testing::PerformViewTest {
 protected:
  void SetUp() override {
    PerformViewTest::SetUp();
    for (const char* name : {"Verse", "Chorus"})
      model_host->dispatch_system(intent::General{intent::general::AddCue{name}});
  }
  // A reference into the model's own list, so it follows looks that are added, renamed or deleted.
  // Don't keep an element of it across a change to the list.
  const std::vector<ov_model::session::Cue>& looks() { return *model().state.session.cues; }
  // Builds a change to the given look with a new id and a cut. It sets no snapshot id, which is
  // what makes it a change that follows the look rather than a copy. The index must lie within
  // looks().
  ov_model::session::LookEvent change_of(std::size_t look) {
    ov_model::session::LookEvent event;
    event.id = ov_model::session::Id::fresh();
    event.cue_id = looks()[look].id;
    event.transition = "cut";
    return event;
  }
};

TEST_F(CardTest, TheEditThenTheStepThenTheLookIsDescribed) {
  // With nothing selected or edited there is no kind at all, so no card to show.
  EXPECT_FALSE(card_kind(model()));
  dispatch(*model_host, pi::SelectCue{looks()[1].id});
  EXPECT_EQ(card_kind(model()), CardKind::Look);
  // Chorus goes in at index 0 and Verse at 1, so the step selected below is number 2 and plays
  // Verse. Using the looks in reverse order keeps a step's number from being mistaken for its
  // look's.
  dispatch(*model_host, pi::InsertStep{looks()[1].id, 0});
  dispatch(*model_host, pi::InsertStep{looks()[0].id, 1});
  // The look was selected earlier, yet the card now describes the step.
  dispatch(*model_host, pi::SelectStep{model().state.session.perform_document->steps[1].id});
  EXPECT_EQ(card_kind(model()), CardKind::Step);
  EXPECT_EQ(step_legend(model()), "SELECTED \u00b7 STEP 2 \u00b7 Verse");
  // Points the step at an id that no look has. The legend must keep the step's number and say the
  // look is missing.
  model().state.session.perform_document->steps[1].cue_id = ov_model::session::Id::fresh();
  EXPECT_EQ(step_legend(model()), "SELECTED \u00b7 STEP 2 \u00b7 Missing look");

  ContextCard card(shared, nullptr);
  EXPECT_EQ(card.objectName(), "perform/step-card");
  // The step is still selected when the edit begins, so this also shows that an edit comes before
  // a step.
  dispatch(*model_host, pi::BeginPadEdit{looks()[0].id});
  ASSERT_EQ(card_kind(model()), CardKind::Editing);
  // The object name follows the kind of card when the card renders, so it can be compared after
  // this call.
  card.render();
  EXPECT_EQ(card.objectName(), "perform/editing-card");
}

TEST_F(CardTest, LegendsAndWhatSavingChanges) {
  // The argument counts from 0 and the key from 1: index 2 is key 3. Index 9 would be a tenth key,
  // and the legend then names none.
  EXPECT_EQ(look_legend(2), "SELECTED \u00b7 SESSION LOOK \u00b7 KEY 3");
  EXPECT_EQ(look_legend(9), "SELECTED \u00b7 SESSION LOOK");

  dispatch(*model_host, pi::BeginPadEdit{looks()[0].id});
  ASSERT_TRUE(model().perform.pad_edit);
  // No step or set change uses the look yet, so the text speaks of the session look alone.
  EXPECT_EQ(editing_text(model()), "Playback holds \u00b7 Save updates this session look");
  auto& edit = *model().perform.pad_edit;
  auto& document = model().document_mut();
  // Two steps that play the edited look, put straight into the document so that the counts below
  // are known.
  document.steps.push_back({ov_model::session::Id::fresh(), looks()[0].id, std::nullopt, std::nullopt});
  document.steps.push_back({ov_model::session::Id::fresh(), looks()[0].id, std::nullopt, std::nullopt});
  auto copy = change_of(0);
  copy.snapshot_id = ov_model::session::Id::fresh();  // a copy's change does not count
  // Of these three changes one counts for the edit of look 0: the second has a snapshot of its
  // own, and the third belongs to the other look. With the two steps above that makes "2 steps and
  // 1 set change".
  document.events = {change_of(0), copy, change_of(1)};
  EXPECT_EQ(editing_text(model()), "Playback holds \u00b7 Save updates 2 steps and 1 set change");
  // An edit that began from a set change or a step is an independent copy: the text then names
  // that one place and gives no counts, though the steps and changes are still in the document.
  edit.origin = PadOrigin{PadOrigin::Kind::Event, document.events[0].id};
  EXPECT_EQ(editing_text(model()), "Independent copy \u00b7 Save keeps it for this change only");
  edit.origin = PadOrigin{PadOrigin::Kind::Step, document.steps[0].id};
  EXPECT_EQ(editing_text(model()), "Independent copy \u00b7 Save keeps it for this step only");
  // The copy's snapshot id was made up here and belongs to no stored snapshot, so the changes are
  // taken out again once the texts are checked.
  document.events.clear();
}

TEST_F(CardTest, SaveAsNewStopsAtSixtyFourLooks) {
  dispatch(*model_host, pi::BeginPadEdit{looks()[0].id});
  ContextCard card(shared, nullptr);
  // Looks the key up again at each call, so it doesn't depend on the card keeping the same widget
  // across render().
  const auto disabled = [&card] {
    return QAccessible::queryAccessibleInterface(card.findChild<QWidget*>("perform/save-as-new"))->state().disabled;
  };
  EXPECT_FALSE(disabled());
  // Works on the model's list directly. Each added look is a copy of Chorus with a new id, so that
  // the ids stay unique; from 2 looks it takes 62 copies to reach 64.
  auto& all = *model().state.session.cues;
  while (all.size() < 64) {
    auto another = all[1];
    another.id = ov_model::session::Id::fresh();
    all.push_back(std::move(another));
  }
  // The list was changed without an intent, so the card is told to render before the key is read
  // again.
  card.render();
  EXPECT_TRUE(disabled());
}

TEST_F(CardTest, ControlPanelKeysFollowWhatMayBeDoneAndCopiesAreReported) {
  saved_control::SavedLookControlPanel panel(shared);
  panel.set(looks()[0].id);
  // The choice and its key share the id: the key is the one that says.
  const auto disabled = [&panel](const char* id) -> bool {
    // Goes through all widgets with this id and takes the first that is a Key, since findChild
    // could return the choice around it.
    for (auto* widget : panel.findChildren<QWidget*>(id))
      if (dynamic_cast<ov_ui::deck::keys::Key*>(widget))
        return QAccessible::queryAccessibleInterface(widget)->state().disabled != 0;
    // Records a failure before returning false; otherwise a missing key would pass the checks that
    // expect a key to be enabled.
    ADD_FAILURE() << "no key " << id;
    return false;
  };
  EXPECT_EQ(saved_control::launch_policy_label(2), "KEYS 1\u20139 \u00b7 BAR");
  model().perform.recording = true;  // a take: no edits, launching still allowed
  panel.render();
  EXPECT_TRUE(disabled("perform/look-edit"));
  EXPECT_FALSE(disabled("perform/look-show"));
  EXPECT_FALSE(disabled("perform/launch-policy"));
  // The take is ended before the export starts, so that the keys found disabled next are so
  // because of the export alone.
  model().perform.recording = false;
  model().services.export_running = true;
  panel.render();
  EXPECT_TRUE(disabled("perform/launch-policy"));
  EXPECT_TRUE(disabled("perform/look-show"));
  model().services.export_running = false;

  // Copying leaves a short note in the panel saying which address was copied; the note gets its
  // widget at the next render.
  panel.choose("copy-now");
  EXPECT_EQ(panel.feedback(), "Show Now address");
  panel.render();
  EXPECT_TRUE(panel.findChild<QWidget*>("savedLookOSCFeedback"));
  // The note belongs to the look it was made for, so moving the panel to another look clears it.
  panel.set(looks()[1].id);
  EXPECT_EQ(panel.feedback(), "");

  // Deletes the look the panel is set to. The panel still holds that id and must cope with finding
  // no look for it at the next render.
  model_host->dispatch_system(intent::General{intent::general::DeleteCue{looks()[1].id}});
  panel.render();
  EXPECT_TRUE(panel.isHidden()) << "a deleted look draws nothing";
}

TEST(TriggerTexts, LabelsAndAges) {
  // Empty parts of the path are skipped, so doubled and trailing slashes change nothing. A layer,
  // clip or column must be a number from 1 up, and the path must end in "connect"; an address that
  // fails this gets the general label.
  const struct {
    const char* address;
    const char* label;
  } labels[] = {
      {"/composition/layers/2/clips/5/connect", "Resolume \u00b7 Layer 2 \u00b7 Clip 5"},
      {"/composition/columns/3/connect", "Resolume \u00b7 Column 3"},
      {"//composition//columns/3/connect/", "Resolume \u00b7 Column 3"},
      {"/composition/columns/0/connect", "OSC button"},
      {"/composition/columns/x3/connect", "OSC button"},
      {"/composition/layers/2/clips/5", "OSC button"},
      {"/orvelune/pad/now", "OSC button"},
  };
  for (const auto& l : labels) EXPECT_EQ(saved_control::trigger_label(l.address), l.label) << l.address;
  // Ages are cut down to whole units, not rounded: 59.9 s is "59 seconds", and 9000 s, two and a
  // half hours, is "2 hours". The singular is used at exactly one. Negative ages and NaN read as
  // "0 seconds".
  const struct {
    double seconds;
    const char* age;
  } ages[] = {{0.4, "0 seconds"}, {1, "1 second"}, {59.9, "59 seconds"}, {90, "1 minute"},  {125, "2 minutes"},
              {3600, "1 hour"},   {9000, "2 hours"}, {-5, "0 seconds"},  {NAN, "0 seconds"}};
  for (const auto& a : ages) EXPECT_EQ(saved_control::relative_age(a.seconds), a.age) << a.seconds;
}

TEST_F(CardTest, TriggersListWithOneDetailOpenAtATime) {
  // One address that has a label of its own and one general address, both attached to the first
  // look.
  for (const char* address : {"/composition/columns/3/connect", "/button/7"}) {
    ov_model::session::OscLookTrigger trigger;
    trigger.id = ov_model::session::Id::fresh();
    trigger.address = address;
    trigger.host = "127.0.0.1";
    dispatch(*model_host, pi::AddOscTrigger{trigger, looks()[0].id, std::nullopt});
  }
  const auto& triggers = *model().find_cue(looks()[0].id)->osc_triggers;
  // Both elements are indexed below, so the test must stop here if one was not added.
  ASSERT_EQ(triggers.size(), 2u);
  saved_control::SavedLookControlPanel panel(shared);
  panel.set(looks()[0].id);
  // The triggers are folded away at first; this key opens their list. Enter is used as the source,
  // so the keys are worked as from the keyboard.
  ov_ui::click(panel.findChild<QWidget*>("perform/external-triggers"), ov_ui::ClickSource::Enter);
  panel.render();
  const auto shown = [&panel](const std::string& id) {
    auto* w = panel.findChild<QWidget*>(QString::fromStdString(id));
    return w && w->isVisibleTo(&panel);
  };
  // The ids are copied out as strings now, because removing a trigger later changes the list that
  // the reference above points into.
  const std::string first = triggers[0].id.text(), second = triggers[1].id.text();
  EXPECT_TRUE(shown("perform/trigger-" + second));
  ov_ui::click(panel.findChild<QWidget*>(QString::fromStdString("perform/trigger-details-" + first)),
               ov_ui::ClickSource::Enter);
  panel.render();
  EXPECT_TRUE(shown("perform/trigger-from-" + first));
  // Opening the second trigger's details must close the first's, with no separate click to close
  // them.
  ov_ui::click(panel.findChild<QWidget*>(QString::fromStdString("perform/trigger-details-" + second)),
               ov_ui::ClickSource::Enter);
  panel.render();
  EXPECT_FALSE(shown("perform/trigger-from-" + first));
  EXPECT_TRUE(shown("perform/trigger-from-" + second));
  ov_ui::click(panel.findChild<QWidget*>(QString::fromStdString("perform/remove-trigger-" + second)),
               ov_ui::ClickSource::Enter);
  // Looks the cue up again and reads the model, so the check covers the stored triggers and not
  // just what the panel draws.
  EXPECT_EQ(model().find_cue(looks()[0].id)->osc_triggers->size(), 1u);
}

// In the 332 px column every line of a card is drawn whole, even with a long
// look name: a one-line text fits at its smallest scale (cut with an ellipsis
// where it must), a wrapping one gets the height of its lines. The look's
// name shrinks while it fits at its smallest size and is cut, between
// characters, only past that.
TEST_F(CardTest, EveryTextFitsTheColumn) {
  // The first name fits once it is shrunk; the second is too long even at the smallest size. It
  // holds an e followed by a combining accent, two code points that make one character and must
  // not be parted by the cut.
  const struct {
    const char* name;
    bool cut;
  } names[] = {
      {"Chorus \u2014 Second Pass With The Strobe Wall And Haze", false},
      {"Chorus \u2014 Second Pass With The Strobe Wall And Haze, Then The Wide Shot From The Balcony Before The "
       "Last Re\u0301prise Of The Set",
       true},
  };
  dispatch(*model_host, pi::InsertStep{looks()[1].id, 0});
  dispatch(*model_host, pi::InsertStep{looks()[1].id, 1});
  // Run in this order, since the selections pile up: a step is described before a selected look,
  // and an edit before both. Each function reads the ids when it is called.
  const std::function<void()> cards[] = {
      [&] { dispatch(*model_host, pi::SelectCue{looks()[1].id}); },
      [&] { dispatch(*model_host, pi::SelectStep{model().state.session.perform_document->steps[0].id}); },
      [&] { dispatch(*model_host, pi::BeginPadEdit{looks()[1].id}); },
  };
  ContextCard card(shared, nullptr);
  card.setFixedWidth(332);
  card.show();
  for (const auto& select : cards) {
    select();
    for (const auto& n : names) {
      (*model().state.session.cues)[1].name = n.name;
      card.render();
      // The height is worked out for this width after the render, because the new name may change
      // how lines wrap. Processing events then lets the layout place the children before they are
      // measured.
      card.resize(332, card.heightForWidth(332));
      QApplication::processEvents();
      // The area left for the lines once the layout's margins are taken off the card.
      const QRect column = card.contentsRect().marginsRemoved(card.layout()->contentsMargins());
      // Direct children alone, because geometry() is relative to a widget's parent: deeper widgets
      // would be measured in other coordinates than the column.
      for (QWidget* line : card.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!line->isVisibleTo(&card)) continue;
        const std::string id = card.objectName().toStdString() + " " + line->objectName().toStdString() + " with " +
                               n.name;
        EXPECT_TRUE(column.contains(line->geometry())) << id;
        if (const auto* text = dynamic_cast<ov_ui::deck::DeckText*>(line)) {
          // The text's width at its smallest scale must fit: a text 400 px wide with a smallest
          // scale of 0.75 needs 300 px.
          EXPECT_LE(text->natural_width() * text->props().min_scale, float(text->width())) << id;
        }
        if (const auto* note = dynamic_cast<QLabel*>(line)) {
          // A wrapping label has to be at least as high as its lines need at the width it was
          // given, or its last line would be clipped.
          EXPECT_GE(note->height(), note->heightForWidth(note->width())) << id;
        }
      }
      if (const auto* name = card.findChild<ov_ui::deck::DeckText*>("perform/look-name");
          name && name->isVisibleTo(&card)) {
        const QString whole = QString::fromUtf8(n.name);
        QString shown = name->props().text;
        if (!n.cut) {
          EXPECT_EQ(shown, whole);
          // The whole name alone isn't enough: a scale below 1 shows that it fits by shrinking,
          // which is what this case is for.
          EXPECT_LT(name->scale(), 1) << "shrunk to fit";
          continue;
        }
        ASSERT_TRUE(shown.endsWith(u'\u2026')) << shown.toStdString();
        // Takes off the ellipsis, a single UTF-16 unit, to leave the part of the name that was
        // kept.
        shown.chop(1);
        EXPECT_TRUE(whole.startsWith(shown)) << shown.toStdString();
        // Positions count UTF-16 units, as QString's size does. What is shown is a prefix of the
        // whole name, so its length is the place of the cut, and that must lie between two
        // graphemes.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, whole);
        characters.setPosition(shown.size());
        EXPECT_TRUE(characters.isAtBoundary()) << shown.toStdString();
      }
    }
  }
}

// The step card's close key stays on its legend's line, however the keys
// below it wrap (it wrapped onto a row of its own at 1100 x 700).
TEST_F(CardTest, TheStepsCloseKeyEndsItsLegendsLine) {
  dispatch(*model_host, pi::InsertStep{looks()[1].id, 0});
  dispatch(*model_host, pi::SelectStep{model().state.session.perform_document->steps[0].id});
  ContextCard card(shared, nullptr);
  card.show();
  // The column's own width, a narrower one and a wider one, so that the keys below the legend wrap
  // in different ways.
  for (const int width : {332, 300, 460}) {
    SCOPED_TRACE(width);
    card.setFixedWidth(width);
    card.render();
    card.resize(width, card.heightForWidth(width));
    QApplication::processEvents();
    const QWidget* legend = card.findChild<QWidget*>("perform/step-legend");
    const QWidget* close = card.findChild<QWidget*>("perform/step-deselect");
    ASSERT_TRUE(legend && close);
    // Both rectangles are brought into the card's coordinates, since the two widgets need not have
    // the same parent.
    const QRect at(close->mapTo(&card, QPoint(0, 0)), close->size());
    const QRect line(legend->mapTo(&card, QPoint(0, 0)), legend->size());
    // The key and the legend may differ in height, so their tops aren't compared; the legend's
    // middle must fall within the key's height.
    EXPECT_TRUE(at.top() <= line.center().y() && line.center().y() <= at.bottom()) << "on the legend's line";
    EXPECT_LE(at.right(), card.contentsRect().right());
    EXPECT_EQ(line.x(), card.findChild<QWidget*>("perform/step-edit")->mapTo(&card, QPoint(0, 0)).x())
        << "the legend starts the column, as the keys do";
  }
}

TEST_F(CardTest, TheStepsTransitionControlsStartUnderTheirLegend) {
  dispatch(*model_host, pi::InsertStep{looks()[1].id, 0});
  // A reference into the document's steps. Its id is used for the selection and for the timing
  // changes below, so no step may be added or removed in between.
  const auto& step = model().state.session.perform_document->steps[0];
  dispatch(*model_host, pi::SelectStep{step.id});
  ContextCard card(shared, nullptr);
  card.setFixedWidth(332);
  card.show();
  using ov_model::perform_controller::Transition;
  for (const Transition transition : {Transition::Cut, Transition::Glide}) {
    dispatch(*model_host, pi::SetStepTiming{1.5, step.id, transition});
    card.render();
    card.resize(332, card.heightForWidth(332));
    QApplication::processEvents();
    const QWidget* legend = card.findChild<QWidget*>("perform/step-timing-legend");
    ASSERT_NE(legend, nullptr);
    for (const char* id : {"perform/step-transition", "perform/step-duration"}) {
      const QWidget* control = card.findChild<QWidget*>(id);
      // A control that isn't there or isn't shown for the current transition has no place to
      // check.
      if (!control || !control->isVisibleTo(&card)) continue;
      // Its key drawn where it starts, not in the middle of a full-width row.
      EXPECT_EQ(control->x(), legend->x()) << id;
      // A control stretched over the row would also start at the right place, so its width is held
      // to what its content asks for.
      if (id == std::string("perform/step-transition")) EXPECT_LE(control->width(), control->sizeHint().width());
    }
  }
}

// Writes pictures to be looked at and checks nothing itself. The render callback lets the card be
// drawn again for each finish.
TEST_F(CardTest, Screenshots) {
  dispatch(*model_host, pi::InsertStep{looks()[1].id, 0});
  dispatch(*model_host, pi::SelectCue{looks()[1].id});
  // As wide as the right column of the simple mode.
  ContextCard card(shared, nullptr);
  perform::testing::save_in_both_finishes(card, "context-card-look", [&card] { card.render(); }, 332);
  // A name too long for the column even at its smallest size.
  const std::string name = looks()[1].name;
  (*model().state.session.cues)[1].name =
      "Chorus \u2014 Second Pass With The Strobe Wall And Haze, Then The Wide Shot From The Balcony Before The Last "
      "Reprise Of The Set";
  perform::testing::save_in_both_finishes(card, "context-card-look-long-name", [&card] { card.render(); }, 332);
  (*model().state.session.cues)[1].name = name;
  // The short name is back in the model by now, so the step card is drawn with it and not with the
  // long one.
  dispatch(*model_host, pi::SelectStep{model().state.session.perform_document->steps[0].id});
  perform::testing::save_in_both_finishes(card, "context-card-step", [&card] { card.render(); }, 332);
}

}  // namespace
}  // namespace ov_views::shell::perform::saved_looks
