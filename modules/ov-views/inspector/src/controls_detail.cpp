// The detail list: the selected stage's box with its sections, or the
// controls a search or filter finds, grouped by category.
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "box.h"
#include "controls_parts.h"
#include "editors/editor_parts.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/inspector/comparisons.h"
#include "panel_parts.h"

namespace ov_views::shell::inspector {

using ov_ui::deck::DeckFont;

namespace {

// A printed box holding a column rendered by element id.
class TitledBox final : public ov_ui::deck::surfaces::PrintedBox {
 public:
  // The column is made without a parent; adding it to the layout makes it a child of this box,
  // which then owns it. The title stays unset until title() is called.
  TitledBox() : PrintedBox(Props{}), column_(new Box(QBoxLayout::TopToBottom, 10)) {
    // The box's own padding already insets the layout.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column_);
  }
  Box& column() { return *column_; }
  // Setting the box repaints all of it with what it holds, so only a new
  // title or finish does.
  void title(const std::string& text) {
    const auto finish = ov_ui::deck::Theme::current();
    if (text == title_ && finish == finish_) return;
    title_ = text;
    finish_ = finish;
    set({QString::fromStdString(text), std::nullopt});
  }

 private:
  Box* column_;
  std::string title_;
  // Empty until the first title() call, so that call always sets the box, even when the text is
  // empty and equals the initial title.
  std::optional<ov_ui::deck::Finish> finish_;
};

// The keys are parameter keys as the schema spells them; params_of turns them into ids.
struct Section {
  std::string title;
  std::vector<std::string> keys;
};

// The category's layouts merged: the first layout's essentials and sections,
// then each further layout as a section of its essentials and its own.
struct MergedLayout {
  // The names of the layouts that were merged, in schema order. The Restore and Neutral keys send
  // them with their intents.
  std::vector<std::string> stages;
  std::vector<std::string> essentials;
  std::vector<Section> sections;
};

// Say two layouts match: the first has essentials a and section S, the second essentials b and
// section T. The result has essentials a, then the sections S, one titled after the second layout
// holding b, and T. With no match all three lists stay empty.
MergedLayout merged_layout(const ov_host::core::SchemaInfo& schema, const std::string& label) {
  MergedLayout merged;
  for (const auto& layout : schema.stages) {
    if (navigation::category_label(layout.stage) != label) continue;
    // An empty stage list marks the first match, so the name must be added after this test and not
    // before it.
    if (merged.stages.empty()) {
      merged.essentials = layout.essentials;
    } else {
      merged.sections.push_back({navigation::merged_section_title(layout.stage), layout.essentials});
    }
    merged.stages.push_back(layout.stage);
    for (const auto& section : layout.sections) merged.sections.push_back({section.title, section.keys});
  }
  return merged;
}

// Keeps the order of the keys and drops those that name no known parameter, so the result can be
// shorter than the input or empty.
std::vector<ParamId> params_of(const std::vector<std::string>& keys) {
  std::vector<ParamId> params;
  for (const std::string& key : keys)
    if (auto id = ParamId::from_key(key)) params.push_back(*id);
  return params;
}

// Sections an editor draws in place of the generic section, or that only an
// editor edits; true when the section is handled.
bool editor_section(const editors::Context& c, ov_ui::ElementScope& scope, const std::string& category,
                    const std::string& title) {
  using ov_model::PaletteSource;
  if (category == "Source" && title == "Colorizer") {
    editors::palette_row(c, scope, PaletteSource::Colorizer);
    return true;
  }
  if (category == "Synth" && title == "Color") {
    editors::palette_row(c, scope, PaletteSource::Synth);
    return true;
  }
  using Kind = ov_model::QualifierSource::Kind;
  // Both categories share one editor and differ only in the kind of qualifier passed to it.
  if ((category == "FM Link" || category == "Carrier") && title == "Where") {
    editors::qualifier_row(c, scope, {category == "FM Link" ? Kind::FmWindow : Kind::CarrierWindow, 1});
    return true;
  }
  // Drift has its own editor only while feedbackStyle is 1. Otherwise the test falls through and
  // the section is drawn as a generic grid.
  if (category == "Feedback" && title == "Drift" && c.state.model().value("feedbackStyle", false) == 1) {
    editors::drift(c, scope);
    return true;
  }
  // Handled without drawing anything: render_detail places the feedback key's qualifier row right
  // after the essentials.
  if (category == "Feedback" && title == "Loop key") return true;
  // These also count as handled with nothing drawn here. The prefix ends in a space, so "Gradient
  // color 2" matches and "Gradient colors" does not.
  return (category == "Source" || category == "Synth") &&
         (title == "Custom gradient" || title.starts_with("Gradient color "));
}

}  // namespace

// Draws either the filter's matches or the selected stage, never both. Each early return first
// ends the scopes it has begun, and a new exit has to do the same.
void Controls::render_detail() {
  ControlsState& state = *state_;
  const Model& model = state.model();
  const bool dark = dark_finish();
  auto& scope = parts_->detail->scope();
  const auto [top, bottom] = row_band(*parts_->detail_area, height());
  // Must come before the first control_grid call, since the grids take this window to decide which
  // rows to build.
  parts_->rows.begin(parts_->detail, top, bottom);
  scope.begin();
  if (state.compare_active()) {
    const auto groups = state.matching_groups();
    for (const auto& group : groups) {
      const std::string id = "inspector/match/" + group.category.id;
      auto& box = scope.child<TitledBox>(id);
      box.title(group.category.label);
      auto& inner = box.column().scope();
      inner.begin();
      control_grid(*this, inner, id + "/grid", group.params, parts_->edit_group, &parts_->rows);
      inner.end();
    }
    // The Ignored width policy keeps a long message from widening the list through its size hint.
    if (groups.empty())
      deck_text(scope, "inspector/stages/empty", QString::fromStdString(state.empty_text()),
                DeckFont{11, 400, 100, false}, secondary_ink(dark))
          .setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scope.end();
    return;
  }
  const auto categories = state.ordered_categories();
  const auto found = std::find_if(categories.begin(), categories.end(),
                                  [&](const auto& c) { return c.label == state.selected_stage; });
  // The selected label may match no category; the list is then left empty.
  if (found == categories.end()) {
    scope.end();
    return;
  }
  const navigation::Category& category = *found;
  const auto layout = merged_layout(state.host().core().schema(), category.label);
  // The id is the same for whichever stage is selected, unlike the match boxes above, whose ids
  // carry the category.
  auto& box = scope.child<TitledBox>("inspector/stage-detail");
  box.title(category.label);
  auto& inner = box.column().scope();
  inner.begin();

  // Both start true and one differing control turns them false, which enables the matching key. A
  // category without parameters leaves both keys disabled. Triggers are left out of the neutral
  // test only.
  bool at_look = true, at_neutral = true;
  for (const ParamId id : category.params) {
    at_look = at_look && !differs_from_look(model, id);
    at_neutral = at_neutral && (is_trigger(model, id) || !differs_from_neutral(model, id));
  }
  const QPointer<Controls> self(this);
  auto& keys = inner.child<Box>("inspector/stage-detail/keys", QBoxLayout::LeftToRight, 8);
  keys.scope().begin();
  // Captures by reference, so it may be used only during this render. The press callbacks live on
  // in the keys and therefore copy the stages and the label.
  const auto stage_key = [&](const char* id, const char* caption, const char* help, bool inactive,
                             std::function<void()> press) {
    auto& key = keys.scope().child<ov_ui::deck::keys::Key>(id);
    ov_ui::deck::keys::Key::Props props;
    props.id = id;
    props.label = caption;
    props.help = QString::fromUtf8(help);
    props.compact = true;
    props.disabled = inactive;
    props.on_click = std::move(press);
    key.set(std::move(props));
  };
  stage_key("inspector/restore-stage", "Restore", "Return this stage to the look's values", at_look,
            [self, stages = layout.stages, label = category.label] {
              if (self)
                self->state_->dispatch(ov_model::intent::General{ov_model::intent::general::RestoreStages{stages, label}});
            });
  stage_key("inspector/neutral-stage", "Neutral", "Set every control in this stage to neutral, where it changes nothing",
            at_neutral, [self, stages = layout.stages, label = category.label] {
              if (self)
                self->state_->dispatch(ov_model::intent::Inspector{
                    ov_model::intent::inspector::ResetStagesToNeutral{stages, label}});
            });
  keys.layout().addStretch(1);
  keys.scope().end();

  const editors::Context editing{*this, state, parts_->edit_group, dark};
  if (category.label == "Keyer") editors::source_b_slot(editing, inner);
  // This stage consists of its editor alone: the essentials, sections and remaining controls below
  // are skipped.
  if (category.label == "Bent") {
    editors::ringing(editing, inner);
    inner.end();
    scope.end();
    return;
  }
  // Collects the keys that already have a place, so the last grid can show the category's other
  // parameters.
  std::set<std::string> covered(layout.essentials.begin(), layout.essentials.end());
  std::vector<ParamId> essentials = params_of(layout.essentials);
  // Taken out of the grid because the qualifier row below stands in for it. The covered set was
  // filled from the full list beforehand, so an essential removed here does not come back among
  // the remaining controls.
  if (category.label == "Feedback") std::erase(essentials, ParamId::from_key("feedbackKeyMode").value_or(ParamId{}));
  if (!essentials.empty()) control_grid(*this, inner, "inspector/stage-detail/essentials", essentials, parts_->edit_group, &parts_->rows);
  if (category.label == "Feedback") editors::qualifier_row(editing, inner, {ov_model::QualifierSource::Kind::FeedbackKey, 1});

  const auto open = state.open_section_ids();
  for (const Section& section : layout.sections) {
    // Has to happen before the continue below; otherwise the keys of a section that an editor
    // handles would turn up again in the last grid.
    covered.insert(section.keys.begin(), section.keys.end());
    if (editor_section(editing, inner, category.label, section.title)) continue;
    const auto params = params_of(section.keys);
    if (params.empty()) continue;
    // The category is part of the id, as in "Feedback:Drift", so sections with the same title in
    // two stages open and close separately.
    const std::string section_id = category.label + ":" + section.title;
    // The count and the mark come from different tests: the number uses counts_as_changed, the
    // bullet a difference from the look. One can appear without the other.
    std::size_t changed = 0;
    bool marked = false;
    for (const ParamId id : params) {
      if (counts_as_changed(model, id)) ++changed;
      marked = marked || differs_from_look(model, id);
    }
    const bool is_open = state.is_section_open(section_id, changed, open);
    const std::string key_id = "inspector/section/" + section_id;
    auto& key = inner.child<ov_ui::deck::keys::Key>(key_id);
    ov_ui::deck::keys::Key::Props props;
    props.id = key_id;
    // A Drift section with two changed controls that differ from the look reads "DRIFT  2 •". A
    // count of zero is left out.
    props.label = QString::fromStdString(section.title).toUpper() +
                  (changed > 0 ? QStringLiteral("  %1").arg(changed) : QString()) +
                  (marked ? QStringLiteral(" \u2022") : QString());
    props.accessible_label = QString::fromStdString(section.title);
    props.icon = is_open ? ov_ui::deck::glyph::GlyphKind::ChevronDown : ov_ui::deck::glyph::GlyphKind::ChevronRight;
    props.compact = true;
    // Uses the state as drawn, so a click asks for the opposite of what the chevron showed.
    props.on_click = [self, section_id, is_open] {
      if (!self) return;
      self->state_->play(2);
      self->state_->set_sections_open(section_id, !is_open);
    };
    key.set(std::move(props));
    // A closed section builds no cells, just its key.
    if (is_open) control_grid(*this, inner, key_id + "/grid", params, parts_->edit_group, &parts_->rows);
  }
  // Parameters of the category that no layout lists still get a control here, in the category's
  // order, so none is silently left out.
  std::vector<ParamId> remaining;
  for (const ParamId id : category.params)
    if (!covered.contains(std::string(id.key()))) remaining.push_back(id);
  if (!remaining.empty()) control_grid(*this, inner, "inspector/stage-detail/remaining", remaining, parts_->edit_group, &parts_->rows);
  inner.end();
  scope.end();
}

}  // namespace ov_views::shell::inspector
