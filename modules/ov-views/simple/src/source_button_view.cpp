/*
 * Draws the header's Input key with the picker's popover and, as a separate widget, the recording
 * key. SourceButtonView redraws through a render request, raised by model events, by the button's
 * redraw hook and by a first anchor that finds the button open; RecordingKeyView renders straight
 * from the model event. Each render rebuilds the key's properties from the model. The popover
 * needs both an open button and a known anchor, so resize and move events record where the view
 * sits in its window.
 */
#include "ov_views/shell/sources/source_button_view.h"

#include <QHBoxLayout>
#include <QPointer>

#include "ov_model/model/model.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/popover/popover.h"
#include "ov_views/model_host/model_host.h"
#include "source_picker.h"

namespace ov_views::shell::sources {

namespace {

constexpr const char* kInputHelp =
    "Open a file, or take live input from a camera, capture card, screen, window or frame-sharing stream";

QWidget* wrapper(const char* id, QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(id);
  auto* row = new QHBoxLayout(widget);
  row->setContentsMargins(0, 0, 0, 0);
  return widget;
}

}  // namespace

SourceButtonView::SourceButtonView(std::shared_ptr<model_host::ModelHost> model_host, OpenPanel open_panel,
                                   QWidget* parent)
    : QWidget(parent), model_host_(std::move(model_host)), render_request_([this] { render(); }) {
  // The panel opens as the picker closes: the keyboard waits on the Input
  // key, which opened the picker, for the panel to hand it back.
  auto panel = [self = QPointer<SourceButtonView>(this), open_panel = std::move(open_panel)](
                   QWidget* window, const std::string& prompt, std::function<void(OpenAnswer)> answered) {
    // With the view gone or its key hidden, the focus is left alone and the panel still opens.
    if (self && self->key_->isVisible()) self->key_->setFocus(Qt::OtherFocusReason);
    if (open_panel) open_panel(window, prompt, std::move(answered));
  };
  button_ = SourceButton::create(model_host_, std::move(panel));
  button_->set_redraw([this] { render_request_.request(); });
  setObjectName("source/button-root");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  help_ = wrapper("source/header-help", this);
  ov_ui::deck::set_tooltip(*help_, kInputHelp);
  key_ = new ov_ui::deck::keys::Key(help_);
  help_->layout()->addWidget(key_);
  row->addWidget(help_);
  overlay_ = std::make_unique<ov_ui::ElementScope>(this);
  subscription_ = model_host_->subscribe([this](const model_host::ModelEvent&) { render_request_.request(); });
  // Comes last because render uses button_, key_ and overlay_.
  render();
}

// The callback holds a bare this, so it is cut off before the members go.
SourceButtonView::~SourceButtonView() { subscription_.cancel(); }

void SourceButtonView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  store_anchor();
}

void SourceButtonView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  store_anchor();
}

// Records the view's rectangle in its window's coordinates, for the popover to hang from. If the
// button was opened before a first anchor existed, render left the popover out, so this asks for
// another pass; later calls just update the stored rectangle.
void SourceButtonView::store_anchor() {
  const QWidget* top = window();
  const QPoint origin = mapTo(top, QPoint(0, 0));
  const bool first = !anchor_;
  anchor_ = QRectF(origin, size());
  if (first && button_->open()) render_request_.request();
}

void SourceButtonView::render() {
  const auto& model = model_host_->model();
  const bool live = model.sources.live.live;
  ov_ui::deck::keys::Key::Props key;
  key.id = "header/source";
  key.label = "Input";
  key.help = kInputHelp;
  key.has_lamp = true;
  key.lit = live;
  key.icon = live ? ov_ui::deck::glyph::GlyphKind::Live : ov_ui::deck::glyph::GlyphKind::Folder;
  // The key's handlers hold the button weakly and do nothing once it is gone.
  key.on_click = [weak = std::weak_ptr<SourceButton>(button_)] {
    if (auto button = weak.lock()) button->press_input();
  };
  key.on_feedback = [weak = std::weak_ptr<SourceButton>(button_)](ov_ui::deck::keys::KeyFeedback value) {
    if (auto button = weak.lock()) button->feedback(value);
  };
  key_->set(std::move(key));

  // Covers a visible view for which no resize or move has been recorded yet.
  if (isVisible() && !anchor_) store_anchor();
  // The picker closes by a render that leaves the popover undeclared between begin and end.
  overlay_->begin();
  if (button_->open() && anchor_) {
    ov_ui::popover::Popover::Props popover;
    popover.id = "source/popover";
    popover.title = button_->slot() == LiveSlot::B ? "Source B" : "Input";
    popover.width = 360;
    popover.anchor.bounds = {anchor_->x(), anchor_->y(), anchor_->width(), anchor_->height()};
    // The content holds the button strongly, unlike the handlers, so the picker has one to read
    // whenever it is filled.
    popover.content = [button = button_](ov_ui::ElementScope& scope) {
      scope.child<SourcePicker>("source/picker").set(button);
    };
    // Whatever the event, it counts as a dismissal and clears the open flag.
    popover.on_event = [weak = std::weak_ptr<SourceButton>(button_)](ov_ui::popover::PopoverEvent) {
      if (auto button = weak.lock()) button->dismissed();
    };
    overlay_->child<ov_ui::popover::Popover>("source/popover").set(std::move(popover));
  }
  overlay_->end();
}

// Works without a SourceButton: clicks go to the host directly, so the click handler repeats the
// modal check that SourceButton::send makes.
RecordingKeyView::RecordingKeyView(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent)
    : QWidget(parent), model_host_(std::move(model_host)) {
  setObjectName("source/record-help");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  key_ = new ov_ui::deck::keys::Key(this);
  row->addWidget(key_);
  subscription_ = model_host_->subscribe([this](const model_host::ModelEvent&) { render(); });
  render();
}

void RecordingKeyView::render() {
  const auto& recording = model_host_->model().sources.recording;
  ov_ui::deck::keys::Key::Props key;
  key.id = "header/record-output";
  key.label = QString::fromStdString(record_label(recording));
  key.help = QString::fromStdString(record_help(recording));
  key.accent = true;
  key.disabled = recording.finishing;
  // Copied at render time, so a click asks for the opposite of what the key shows: drawn while
  // recording, it sends SetRecording false.
  const bool was_recording = recording.recording;
  key.on_click = [host = model_host_, was_recording] {
    if (host->modal_up()) return;
    host->dispatch_system(
        ov_model::intent::Services{ov_model::intent::services::SetRecording{!was_recording}});
  };
  key.on_feedback = [host = model_host_](ov_ui::deck::keys::KeyFeedback value) { feedback(*host, value); };
  key_->set(std::move(key));
}

}  // namespace ov_views::shell::sources
