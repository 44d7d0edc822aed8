// The Edge Flow drift section, steered on a compass, and the keyer's Source
// B slot with its file prompt.
#include <QFileDialog>
#include <QPointer>
#include <cmath>

#include "ov_ui/file_panel.h"
#include "editor_parts.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/shell/inspector/comparisons.h"
#include "panel_parts.h"
#include "ov_ui/deck/tooltip.h"

namespace ov_views::shell::inspector::editors {

using ov_ui::deck::DeckFont;
using ov_ui::surface::Surface;
using ov_ui::surface::SurfaceMode;

namespace {

// `value` is in the parameter's own scale, not the scaled number an entry shows, so callers
// convert before they get here.
void send_drift(ControlsState& state, const std::string& key, double value) {
  state.dispatch(ov_model::intent::Inspector{ov_model::intent::inspector::SetDrift{key, value, false}});
}

// The window system's open dialog for one file; it answers later.
void ask_for_file(QWidget* window, std::function<void(SourceBAnswer)> answer) {
  // Allocated on the heap because open() returns at once and the dialog outlives this call;
  // WA_DeleteOnClose frees it once it is closed.
  auto* dialog = new QFileDialog(window, QStringLiteral("Choose Source B"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  ov_ui::file_panel::prepare(*dialog, window);
  // Cancelling emits no filesSelected, so `answer` is then not called at all and callers must not
  // wait for it. The lambda holds its own copy of `answer`, since the caller's is gone by the time
  // a file is picked.
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [answer](const QStringList& files) {
    SourceBAnswer result;
    for (const QString& file : files) result.paths.push_back(file.toStdString());
    answer(result);
  });
  dialog->open();
}

// Built on first use and returned by reference, so set_source_b_prompt replaces the prompt by
// assigning through it.
FilePrompt& prompt() {
  static FilePrompt current = ask_for_file;
  return current;
}

}  // namespace

// An empty `ask` brings the file dialog back, which keeps prompt() callable without a check.
void set_source_b_prompt(FilePrompt ask) { prompt() = ask ? std::move(ask) : FilePrompt(ask_for_file); }

// Builds the section from top to bottom: title with Stop, compass, one row per parameter, then
// four direction buttons. The controls show the model's values as they are during this call and
// send changes through send_drift. Each row's begin() and end() must enclose the children declared
// in it.
void drift(const Context& c, ov_ui::ElementScope& scope) {
  const Model& model = c.state.model();
  ControlsState* state = &c.state;
  // Degrees, counterclockwise from the right: 0 points right, 90 up, 180 left and -90 down.
  const double d = model.value("feedbackDriftDirection", false);
  const auto speed_id = ParamId::from_key("feedbackDriftSpeed");
  // The speed parameter decides for the whole section: Stop, the compass and the direction buttons
  // are all disabled with it. Testing `speed_id` first keeps an empty optional from being
  // dereferenced.
  const bool inactive = speed_id && is_inactive(model, *speed_id);
  auto& column = scope.child<Box>("inspector/drift", QBoxLayout::TopToBottom, 8);
  auto& inner = column.scope();
  inner.begin();

  auto& head = inner.child<Box>("inspector/drift/head", QBoxLayout::LeftToRight, 8);
  head.scope().begin();
  deck_text(head.scope(), "inspector/drift/title", "Drift", DeckFont{11, 600, 100, false}, caption_ink(c.dark));
  spacer(head.scope(), 0);
  // Stop sets only the speed, so the direction and smoothing are still there when the speed is
  // raised again. It is disabled when the speed is already 0.
  editor_button(head.scope(), state, "inspector/drift/stop", "Stop", std::nullopt,
                inactive || model.value("feedbackDriftSpeed", false) == 0,
                [state] { send_drift(*state, "feedbackDriftSpeed", 0); });
  head.scope().end();

  auto& compass = inner.child<Surface>("inspector/drift/compass");
  Surface::Props props;
  props.id = "inspector/drift/compass";
  props.label = "Drift direction";
  props.mode = SurfaceMode::Angle;
  props.width = 76;
  props.height = 76;
  props.x = d;
  props.disabled = inactive;
  props.edit_group = c.edit_group;
  // `d` is captured by value because painting happens after this function has returned.
  props.painter = std::make_shared<ov_ui::surface::SurfacePainter>([d](QPainter& painter, const QRectF& b) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = b.center();
    // The factor is pi / 180, as cos and sin take radians.
    const double radians = d * 0.017453292;
    painter.setPen(QPen(QColor::fromHslF(0.4877f, 0.871f, 0.69f), 2));
    // Widget y grows downward, so the sine is negated to make positive angles point up: 90 degrees
    // gives an offset of (0, -28), 180 degrees gives (-28, 0).
    painter.drawLine(centre, centre + QPointF(std::cos(radians) * 28, -std::sin(radians) * 28));
  });
  // The bracket comes first, so the gesture is told of each event before any value from it is
  // sent. In Angle mode event.x is used as the new direction in degrees, with no conversion.
  props.on_change = listen([state](const SurfaceEvent& event) {
    bracket(*state, "feedback-drift", event);
    if (event.kind == SurfaceEvent::Kind::Change) send_drift(*state, "feedbackDriftDirection", event.x);
  });
  compass.set(std::move(props));

  // `scale` turns the stored value into the shown one: a smoothing of 0.25 times 100 reads
  // "25.00%".
  struct Line {
    const char* key;
    const char* unit;
    double scale;
  };
  for (const Line& line : {Line{"feedbackDriftDirection", "\u00b0", 1}, Line{"feedbackDriftSpeed", " px/s", 1},
                           Line{"feedbackDriftSmooth", "%", 100}}) {
    const auto id = ParamId::from_key(line.key);
    // A key that names no parameter loses its row; the other rows are still built.
    if (!id) continue;
    const auto& desc = model.core->descriptor(*id);
    const double u = model.values[ov_model::index(*id)];
    const std::string key = line.key;
    auto& row = inner.child<Box>("inspector/drift/" + key, QBoxLayout::LeftToRight, 8);
    row.scope().begin();
    deck_text(row.scope(), "inspector/drift/" + key + "/label", QString::fromStdString(desc.label),
              DeckFont{10, 400, 100, false}, secondary_ink(c.dark));
    spacer(row.scope(), 0);
    // The entry divides by the scale before it commits, so `x` goes out as it comes: typing 50 for
    // the smoothing sends 0.5. Scaling again here would change the value twice.
    parameter_entry(c, row.scope(), "inspector/editor/" + key + "/numeric", QString::fromStdString(desc.label), *id,
                    {line.scale, QString::fromUtf8(line.unit),
                     QString::number(u * line.scale, 'f', 2) + QString::fromUtf8(line.unit), 84},
                    [state, key](double x) { send_drift(*state, key, x); });
    row.scope().end();
    // The line's entry is the rail's entry too: one element per id.
    if (key != "feedbackDriftDirection") scalar_rail(c, inner, key, false);
  }

  auto& buttons = inner.child<Box>("inspector/drift/directions", QBoxLayout::LeftToRight, 4);
  buttons.scope().begin();
  // These angles follow the compass's convention. A button lights when the direction is within
  // half a degree of its own, so 89.7 still lights Up.
  const std::pair<const char*, double> directions[] = {{"Up", 90}, {"Left", 180}, {"Right", 0}, {"Down", -90}};
  for (const auto& [label, direction] : directions)
    editor_button(buttons.scope(), state, std::string("inspector/drift/") + label, label, std::abs(d - direction) < 0.5,
                  inactive, [state, direction] { send_drift(*state, "feedbackDriftDirection", direction); });
  spacer(buttons.scope(), 0);
  buttons.scope().end();
  inner.end();
}

// Shows the chosen file's name, the buttons that choose, clear or use it, and the last failure if
// there is one. The option lookup comes before any element is created, so a missing key or option
// throws with nothing half built.
void source_b_slot(const Context& c, ov_ui::ElementScope& scope) {
  const Model& model = c.state.model();
  ControlsState* state = &c.state;
  const auto fill = ParamId::from_key("keyFill");
  if (!fill) throw std::logic_error("Keyer Fill offers Source B");
  const auto& options = model.core->descriptor(*fill).options;
  const auto found = std::find(options.begin(), options.end(), "Source B");
  if (found == options.end()) throw std::logic_error("Keyer Fill offers Source B");
  // An option's position in the list is the parameter's value: if "Source B" stood third, this
  // would be 2. Looking it up by label keeps the code right when options are reordered.
  const double source_b = double(found - options.begin());

  auto& block = scope.child<Box>("inspector/source-b", QBoxLayout::TopToBottom, 6);
  auto& inner = block.scope();
  inner.begin();
  deck_text(inner, "inspector/source-b/title", "Source B", DeckFont{11, 600, 100, false}, caption_ink(c.dark));
  deck_text(inner, "inspector/source-b/name", QString::fromStdString(source_b_name(model)),
            DeckFont{10, 400, 100, false}, secondary_ink(c.dark));
  auto& buttons = inner.child<Box>("inspector/source-b/buttons", QBoxLayout::LeftToRight, 4);
  buttons.scope().begin();
  // Qt clears this pointer when the view is destroyed. The click and the later answer both test it
  // before they use `state`, a raw pointer that keeps nothing alive.
  const QPointer<Controls> self(&c.view);
  editor_button(buttons.scope(), state, "inspector/source-b/choose", QStringLiteral("Choose\u2026"), std::nullopt, false,
                [self, state] {
                  if (!self) return;
                  // The answer reaches the view only while it lives.
                  prompt()(self->window(), [self, state](SourceBAnswer answer) {
                    if (self) ov_ui::update([&] { source_b_answered(*state, answer); });
                  });
                });
  // Clearing also drops the message of an earlier failed choice. It removes the path only; the
  // handler leaves keyFill as it is.
  editor_button(buttons.scope(), state, "inspector/source-b/clear", "Clear", std::nullopt, false, [state] {
    state->source_b_error.reset();
    state->dispatch(ov_model::intent::Inspector{ov_model::intent::inspector::SetSourceB{std::nullopt}});
  });
  // Offered only when a file is chosen and the fill is set to something else. Once keyFill equals
  // `source_b`, the next build leaves the button out.
  if (model.state.source_b_path && model.value("keyFill", false) != source_b) {
    auto& use = editor_button(buttons.scope(), state, "inspector/source-b/use", "Use Source B", std::nullopt, false,
                              [state, id = *fill, source_b] {
                                state->dispatch(ov_model::intent::EditParameter{source_b, id});
                              });
    ov_ui::deck::set_tooltip(use, QStringLiteral("Fill the keyed-out area with Source B"));
  }
  spacer(buttons.scope(), 1);
  buttons.scope().end();
  // The message stays through a cancelled prompt; Clear or a newly chosen file removes it.
  if (c.state.source_b_error)
    wrapped_text(inner, "inspector/source-b/error", QString::fromStdString(*c.state.source_b_error),
                 DeckFont{10, 400, 100, false}, QColor::fromHslF(0.0f, 0.7f, 0.55f));
  inner.end();
}

}  // namespace ov_views::shell::inspector::editors
