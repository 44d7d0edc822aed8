/*
 * Draws one card for whatever is selected or being edited in the perform view, and hides itself
 * when there is nothing to show. card_kind settles which of three layouts applies, and render
 * fills that layout with text and keys that carry intents. The constructor subscribes to the host,
 * so model events ask for another render, which reads the whole state again instead of applying a
 * difference. Widgets are kept in an ElementScope under string ids and updated in place. The
 * helpers above the class work from the model alone, and some of their non-null results are
 * preconditions for render.
 */
#include "ov_views/perform/context_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ov_model/model/model.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/deck/wrap_layout.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/saved_control.h"
#include "ov_views/perform/settings_panel.h"
#include "ov_views/shell/modulation/units.h"
#include "ov_views/shell/monitor/fitted_labels.h"
#include "perform_keys.h"

namespace ov_views::shell::perform::saved_looks {

namespace pi = ov_model::perform_controller::intent;
namespace keys = ov_ui::deck::keys;
using ov_model::perform_controller::PadOrigin;
using ov_model::perform_controller::Transition;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_views::shell::monitor::fitting::FittedText;

namespace {

// Returns null when there is no document, no steps, no selection, or a selected id that no longer
// matches a step. The index is written only on a match, so callers must check the pointer first.
// The pointer leads into the model's own step list and must not be kept beyond the current use.
const ov_model::session::PerformStep* selected_step(const ov_model::model::Model& model, std::size_t* index) {
  const auto& document = model.state.session.perform_document;
  const auto& selected = model.perform.selected_step;
  if (!document || document->steps.empty() || !selected) return nullptr;
  for (std::size_t i = 0; i < document->steps.size(); ++i)
    if (document->steps[i].id == *selected) {
      if (index) *index = i;
      return &document->steps[i];
    }
  return nullptr;
}

// Each comparison adds 0 or 1, so a look placed in three steps counts three times.
std::size_t uses_in_steps(const ov_model::model::Model& model, const ov_model::session::Id& look) {
  std::size_t n = 0;
  if (const auto& document = model.state.session.perform_document)
    for (const auto& step : document->steps) n += step.cue_id == look;
  return n;
}

std::string counted(std::size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// A step without its own transition takes the perform-wide one. A name other than the three tested
// here, including an unknown one, becomes Cut.
Transition step_transition(const ov_model::model::Model& model, const ov_model::session::PerformStep& step) {
  if (!step.transition) return model.perform.transition;
  if (*step.transition == "glide") return Transition::Glide;
  if (*step.transition == "syncKick") return Transition::SyncKick;
  if (*step.transition == "glitch") return Transition::Glitch;
  return Transition::Cut;
}

QColor card_ink() {
  return ov_ui::deck::is_dark(ov_ui::deck::Theme::current()) ? ov_ui::deck::paint::hsla(0.1333, 0.1020, 0.8775)
                                                             : ov_ui::deck::paint::hsla(0.0833, 0.04, 0.125);
}

DeckText::Props card_text(const std::string& text) {
  DeckText::Props props;
  props.text = qtext(text);
  props.font = DeckFont{10, 400, 100, false};
  props.color = card_ink();
  props.min_scale = 0.6f;
  return props;
}

// A sentence of help, too long for one line of the column: it wraps.
void set_card_note(QLabel& label, const std::string& text) {
  // Word wrap doubles as the mark that the label is already set up, so the format and font are set
  // once. Plain text keeps markup characters in the text from being read as rich text.
  if (!label.wordWrap()) {
    label.setWordWrap(true);
    label.setTextFormat(Qt::PlainText);
    ov_ui::deck::deck_font(label, DeckFont{10, 400, 100, false});
  }
  // The ink is set again on each call, because it depends on the theme in force at that moment.
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, card_ink());
  label.setPalette(palette);
  label.setText(qtext(text));
}

}  // namespace

// The order decides what wins: a pad edit hides any selection, and a selected step comes before a
// selected look. If the edited cue can't be found there is no card at all, even with a valid step
// selected. render dereferences its lookups on the strength of this result, so a check loosened
// here must be added there.
std::optional<CardKind> card_kind(const ov_model::model::Model& model) {
  if (model.perform.pad_edit)
    return model.find_cue(model.perform.pad_edit->cue) ? std::optional(CardKind::Editing) : std::nullopt;
  if (selected_step(model, nullptr)) return CardKind::Step;
  if (model.perform.selected_cue && model.find_cue(*model.perform.selected_cue)) return CardKind::Look;
  return std::nullopt;
}

std::string step_legend(const ov_model::model::Model& model) {
  std::size_t index = 0;
  const auto* step = selected_step(model, &index);
  if (!step) return {};
  // The step may name a look that is gone, so the lookup can fail here and the legend still has to
  // read well.
  const auto* look = model.find_cue(step->cue_id);
  return "SELECTED \u00b7 STEP " + std::to_string(index + 1) + " \u00b7 " + (look ? look->name : "Missing look");
}

// Takes a zero-based index: 0 to 8 name keys 1 to 9, and later looks get no key in the legend.
std::string look_legend(std::size_t index) {
  if (index < 9) return "SELECTED \u00b7 SESSION LOOK \u00b7 KEY " + std::to_string(index + 1);
  return "SELECTED \u00b7 SESSION LOOK";
}

std::string editing_text(const ov_model::model::Model& model) {
  const auto& edit = model.perform.pad_edit;
  if (!edit) return {};
  // An edit with an origin is a copy tied to one step or one set change, so the counts of shared
  // use below don't apply to it.
  if (edit->origin)
    return std::string("Independent copy \u00b7 Save keeps it for this ") +
           (edit->origin->kind == PadOrigin::Kind::Step ? "step" : "change") + " only";
  const std::size_t steps = uses_in_steps(model, edit->cue);
  std::size_t changes = 0;
  if (const auto& document = model.state.session.perform_document)
    for (const auto& event : document->events) changes += event.cue_id == edit->cue && !event.snapshot && !event.snapshot_id;
  // Events that carry a snapshot, inline or by id, were left out of the count, so the sentence
  // covers just the events that rest on the cue itself. With 2 steps and 1 such event it ends in
  // "2 steps and 1 set change"; with neither it falls back to "this session look".
  std::string uses;
  if (steps > 0) uses = counted(steps, "step");
  if (changes > 0) uses += (uses.empty() ? "" : " and ") + counted(changes, "set change");
  return "Playback holds \u00b7 Save updates " + (uses.empty() ? std::string("this session look") : uses);
}

// Defined in this source file, so the header needs no knowledge of ElementScope.
struct ContextCard::Parts {
  std::unique_ptr<ov_ui::ElementScope> scope;
};

// When no edit group is passed in the card makes its own, because render dereferences edit_group_
// for the duration entry. The scope has to exist before the first render, and that render is
// called directly so the card is filled without waiting for a model event.
ContextCard::ContextCard(std::shared_ptr<model_host::ModelHost> host,
                         std::shared_ptr<ov_ui::deck::EditGroup> edit_group, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      edit_group_(edit_group ? std::move(edit_group) : std::make_shared<ov_ui::deck::EditGroup>()),
      parts_(std::make_unique<Parts>()),
      render_request_([this] { render(); }) {
  ov_ui::deck::deck_font(*this, DeckFont{11, 400, 100, false});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(6);
  parts_->scope = std::make_unique<ov_ui::ElementScope>(this, column);
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render_request_.request(); });
  render();
}

// Defaulted here, after Parts is defined, because destroying it needs the complete type.
ContextCard::~ContextCard() = default;

void ContextCard::render() {
  const auto& model = host_->model();
  const auto kind = card_kind(model);
  setVisible(kind.has_value());
  const bool edit = model.can_edit_perform();
  // Showing a look has a condition of its own, apart from can_edit_perform, and it enables just
  // the "Show now" key.
  const bool show = !model.is_recording() && !model.services.export_running && !model.perform.pad_edit;
  auto& scope = *parts_->scope;
  // A row of keys made once under `id` and set in order; it wraps in a
  // narrow column.
  const auto key_row = [&scope](const std::string& id, std::vector<keys::Key::Props> props) {
    auto& row = scope.child<QWidget>(id);
    if (!row.layout()) {
      auto* line = new ov_ui::deck::WrapLayout(&row, 5);
      // The row may be on screen already: its keys must be shown too.
      for (std::size_t i = 0; i < props.size(); ++i) {
        auto* key = new keys::Key(&row);
        line->addWidget(key);
        key->show();
      }
    }
    // Keys are matched to props by position, and the row is built once from the first call's
    // count. An id must therefore pass the same number of props on every render: more would reach
    // past the layout's items, and fewer would leave old keys showing stale content.
    for (std::size_t i = 0; i < props.size(); ++i)
      static_cast<keys::Key*>(row.layout()->itemAt(int(i))->widget())->set(std::move(props[i]));
  };
  scope.begin();
  if (kind == CardKind::Editing) {
    setObjectName("perform/editing-card");
    // card_kind returns Editing only with pad_edit set and its cue found, so both dereferences
    // hold.
    const auto& cue = *model.find_cue(model.perform.pad_edit->cue);
    // The legends carry a look's name, which may be long: they end in an
    // ellipsis at the column's edge.
    scope.child<FittedText>("perform/editing-legend", FittedText::Cut::Tail)
        .set_text(printed_legend(qtext("\u25cf EDITING ON AIR \u00b7 " + cue.name)));
    scope.child<DeckText>("perform/editing-text").set(card_text(editing_text(model)));
    // Recording and export block both ways of saving, while Cancel stays enabled so an edit can
    // still be ended.
    const bool free = !model.perform.recording && !model.services.export_running;
    // A session without a cue list counts as zero looks. Saving as new needs room below 64: it is
    // enabled at 63 looks and disabled at 64.
    const std::size_t looks = model.state.session.cues ? model.state.session.cues->size() : 0;
    key_row("perform/editing-keys",
            {key_sized(host_, "perform/save-edit", "Save changes", pi::FinishPadEdit{1}, free, true),
             key_sized(host_, "perform/cancel-edit", "Cancel", pi::FinishPadEdit{0}, true, true),
             key_sized(host_, "perform/save-as-new", "Save as New Session Look", pi::SaveEditAsNew{}, free && looks < 64,
                       true)});
  } else if (kind == CardKind::Step) {
    setObjectName("perform/step-card");
    // The Step kind means selected_step has just found a match, so the result isn't null here.
    const auto& step = *selected_step(model, nullptr);
    // The close key ends the legend's line: at the end of the wrapping keys
    // it took a row of its own in a narrow column.
    auto& header = scope.child<QWidget>("perform/step-header");
    // The items are made once, in a fixed order: legend at 0, stretch at 1, key at 2. The casts
    // below fetch them by those positions, so a change of order here must be made there as well.
    if (!header.layout()) {
      auto* line = new QHBoxLayout(&header);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(5);
      line->addWidget(new FittedText(FittedText::Cut::Tail, &header), 0, Qt::AlignVCenter);
      line->addStretch(1);
      line->addWidget(new keys::Key(&header), 0, Qt::AlignVCenter);
    }
    auto* legend = static_cast<FittedText*>(header.layout()->itemAt(0)->widget());
    legend->setObjectName("perform/step-legend");
    legend->set_text(printed_legend(qtext(step_legend(model))));
    static_cast<keys::Key*>(header.layout()->itemAt(2)->widget())
        ->set(key_sized(host_, "perform/step-deselect", QString::fromUtf8("\u00d7"), pi::SelectStep{std::nullopt},
                        true, true));
    key_row("perform/step-keys",
            {key_sized(host_, "perform/step-edit", "Edit look on air", pi::BeginPadEdit{step.cue_id}, edit, true),
             key_sized(host_, "perform/step-show", "Show now", pi::ShowSessionLook{step.cue_id}, show, true),
             key_sized(host_, "perform/step-copy", "Edit Copy for This Step",
                       pi::MakeVariant{step.id, std::uint8_t(PadOrigin::Kind::Step)}, edit, true),
             key_sized(host_, "perform/step-remove", "Remove Step", pi::RemoveStep{step.id}, edit, true)});
    scope.child<DeckText>("perform/step-timing-legend").set(printed_legend("TRANSITION"));
    const Transition transition = step_transition(model, step);
    // Without a duration of its own the step shows the perform-wide glide, turned from beats into
    // seconds: 4 beats at 120 BPM give 4 * 60 / 120 = 2 s. Holding the tempo at 1 or more keeps a
    // zero BPM from dividing by zero.
    const double duration = step.duration.value_or(model.perform.glide_beats * 60 / std::max(model.perform.bpm, 1.0));
    // Indexed by the numeric value of Transition, and the loop below casts its counter back to
    // that type, so the names must stay in the order of the enum.
    static constexpr const char* kNames[] = {"Cut", "Glide", "Sync Kick", "Glitch"};
    std::vector<clock::ChoiceOption> options;
    // Each option passes on the step's stored duration, not the computed one, so choosing a
    // transition doesn't turn an inherited duration into a fixed one.
    for (int i = 0; i < 4; ++i)
      options.push_back({kNames[i], pi::SetStepTiming{step.duration, step.id, Transition(i)}});
    auto& choice = scope.child<clock::Choice>("perform/step-transition", host_);
    choice.set({"perform/step-transition", kNames[std::size_t(transition)], std::move(options), edit});
    // At the column's start under its legend, as wide as its label.
    choice.parentWidget()->layout()->setAlignment(&choice, Qt::AlignLeft);
    // The seconds entry is offered for Glide and Glitch only; with the other two no duration is
    // shown.
    if (transition == Transition::Glide || transition == Transition::Glitch) {
      ov_ui::numeric_entry::NumericEntry::Props entry;
      entry.id = "perform/step-duration";
      entry.label = "Transition seconds";
      entry.range = {0, 60};
      entry.value = duration;
      entry.unit = "s";
      entry.display_text = qtext(modulation::units::fixed(duration, 2) + " s");
      entry.width = 58;
      entry.height = 24;
      entry.font_size = 12;
      entry.disabled = !edit;
      entry.edit_group = *edit_group_;
      // The callback can run long after this render, so it holds the host weakly and copies the
      // step's id and transition instead of referring to the model. The transition is the one in
      // effect, so committing a duration sends it explicitly even when the step had inherited it.
      entry.on_event = [weak = std::weak_ptr<model_host::ModelHost>(host_), id = step.id,
                        transition](const ov_ui::numeric_entry::NumericEntryEvent& event) {
        // Other event kinds are ignored, so the step isn't changed while a value is still being
        // entered.
        if (event.kind != ov_ui::numeric_entry::NumericEntryEvent::Kind::Committed) return;
        if (auto host = weak.lock()) dispatch(*host, pi::SetStepTiming{event.value, id, transition});
      };
      scope.child<ov_ui::numeric_entry::NumericEntry>("perform/step-duration").set(std::move(entry));
    }
    // The count includes the selected step itself, so it is at least 1.
    set_card_note(scope.child<QLabel>("perform/step-uses"),
                  "Linked session look \u00b7 " + std::to_string(uses_in_steps(model, step.cue_id)) +
                      " sequence uses. Edit Copy changes only this step. Drag or Ctrl+\u2190 / Ctrl+\u2192 to "
                      "reorder.");
  } else if (kind == CardKind::Look) {
    setObjectName("perform/look-card");
    const auto& looks = *model.state.session.cues;
    // The search has to end on a match, since looks[index] is read below. It leans on card_kind,
    // which chose Look only after find_cue found this id.
    std::size_t index = 0;
    while (index < looks.size() && looks[index].id != *model.perform.selected_cue) ++index;
    scope.child<DeckText>("perform/look-legend").set(printed_legend(qtext(look_legend(index))));
    auto name = card_text(looks[index].name);
    // With the minimum scale of 0.6 from card_text, the name may go from 13 down to 7.8.
    name.font.size = 13;
    // The name shrinks to fit the column; one too long even at its smallest
    // size ends in an ellipsis at the column's edge. It takes the column's
    // width, as it asks only for its width at that smallest size.
    auto& name_line = scope.child<FittedText>("perform/look-name", FittedText::Cut::Tail);
    name_line.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Copied out first, because name is moved from in the next call and the order in which
    // arguments are evaluated isn't fixed.
    const float smallest = name.min_scale;
    name_line.set_text(std::move(name), smallest);
    key_row("perform/look-keys", {key_sized(host_, "perform/look-deselect", QString::fromUtf8("\u00d7"),
                                            pi::SelectCue{std::nullopt}, true, true)});
    scope.child<saved_control::SavedLookControlPanel>("perform/saved-look-control", host_).set(looks[index].id);
  }
  // With no kind none of the branches ran, so the scope closes without a child having been asked
  // for.
  scope.end();
}

// The factory returns a plain pointer; the widget's lifetime follows Qt's parent rule through
// context.parent.
DeckPartFactory context_card_part() {
  return [](const DeckPartContext& context) -> QWidget* {
    return new ContextCard(context.model_host, context.edit_group, context.parent);
  };
}

}  // namespace ov_views::shell::perform::saved_looks
