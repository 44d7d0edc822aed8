/*
 * Shows the engine's frame rate and GPU time as two readouts, and a key that shows the original
 * picture while held. The readouts are rendered again when media or frame statistics change. The
 * key's press, click and release each ask OriginalHold which value to send, if any, and send()
 * passes it to the model unless a modal is up or the host is shut down.
 */
#include "ov_views/shell/monitor/info_strip.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <cstdio>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/numeric/numeric_text.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/monitor/key_feedback.h"

namespace ov_views::shell::monitor::info_strip {

using ov_ui::deck::lights::VfdText;

std::string fps_text(std::optional<double> frames_per_second) {
  // The dashes stand where the digits would: 59.94 reads "59.9 FPS".
  if (!frames_per_second) return "--.- FPS";
  return ov_ui::numeric::fixed(*frames_per_second, 1) + " FPS";
}

std::string gpu_text(std::optional<double> milliseconds) {
  if (!milliseconds) return "GPU -.-- MS";
  return "GPU " + ov_ui::numeric::fixed(*milliseconds, 2) + " MS";
}

EngineReadouts::EngineReadouts(model_host::ModelHost& model_host, QWidget* parent)
    : QWidget(parent), model_host_(model_host) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Engine";
  node.apply(*this, "monitor/engine-readouts");
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  fps_ = new VfdText({}, this);
  gpu_ = new VfdText({}, this);
  row->addWidget(fps_);
  row->addWidget(gpu_);
  subscription_ = model_host_.subscribe([this](const model_host::ModelEvent& event) {
    const auto* changed = std::get_if<model_host::event::Changed>(&event);
    if (changed && (changed->bit & (ov_model::changes::MEDIA | ov_model::changes::FRAME_STATISTICS))) render();
  });
  render();
}

void EngineReadouts::render() {
  const auto& timing = model_host_.model().frame_timing;
  const auto readout = [](QWidget* shown, const char* id, const char* label, const std::string& text, bool lit) {
    // The cast holds because both widgets passed in are created as VfdText in the constructor.
    static_cast<VfdText*>(shown)->set(VfdText::Props{QString::fromStdString(text), 11, 1, 600, lit, true});
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = label;
    node.value = text;
    node.apply(*shown, id);
  };
  readout(fps_, "monitor/fps", "Frames processed by the engine per second", fps_text(timing.frame_rate),
          timing.frame_rate.has_value());
  readout(gpu_, "monitor/gpu-ms", "Engine GPU time per processed frame (rolling average)", gpu_text(timing.smoothed),
          timing.smoothed.has_value());
  adjustSize();
}

// With the original off, the press turns it on, the click is swallowed by activate() and the
// release turns it off. With it already on, the press starts no hold, so the click that follows
// turns it off and the release says nothing.
std::optional<bool> OriginalHold::press(bool latched) {
  if (latched) return std::nullopt;
  holding_ = true;
  return true;
}

// A click without a hold, such as one that no mouse press came before, toggles and stays.
std::optional<bool> OriginalHold::activate(bool latched) const {
  if (holding_) return std::nullopt;
  return !latched;
}

std::optional<bool> OriginalHold::release() {
  if (!holding_) return std::nullopt;
  holding_ = false;
  return false;
}

OriginalKey::OriginalKey(model_host::ModelHost& model_host, QWidget* parent)
    : QWidget(parent), model_host_(model_host) {
  // In front of the picture: neither presses nor hovering reach it.
  setAttribute(Qt::WA_NoMousePropagation);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  key_ = new ov_ui::deck::keys::Key(this);
  row->addWidget(key_);
  // The filter hears the mouse before the key does, so a hold has begun by the time the key
  // reports its click.
  key_->installEventFilter(this);
  set(false);
}

OriginalKey::~OriginalKey() = default;

void OriginalKey::set(bool disabled) {
  disabled_ = disabled;
  ov_ui::deck::keys::Key::Props props;
  props.id = "monitor/original";
  props.label = QStringLiteral("Original");
  props.help = QStringLiteral("Hold to see the original picture, without the look (or hold O).");
  props.has_lamp = true;
  // The lamp follows the model, not the hold, so it also shows an original that was latched on.
  props.lit = model_host_.model().shows_original;
  props.disabled = disabled;
  props.on_feedback = key_feedback(model_host_);
  // The model's state is read when the click comes, not when the props are built.
  props.on_click = [this] { send(hold_.activate(model_host_.model().shows_original)); };
  key_->set(std::move(props));
}

bool OriginalKey::eventFilter(QObject* watched, QEvent* event) {
  if (watched != key_) return QWidget::eventFilter(watched, event);
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (mouse && mouse->button() == Qt::LeftButton) {
    // Only the press asks whether the key is disabled: a key disabled while held must still end
    // its hold at the release.
    if (event->type() == QEvent::MouseButtonPress && !disabled_) {
      send(hold_.press(model_host_.model().shows_original));
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // The key's click, which the release brings, is heard first.
      ov_ui::defer([self = QPointer<OriginalKey>(this)] {
        // Released before the click, the hold would send false and be gone, and activate() would
        // then turn the original back on for good. The pointer is checked because the widget may
        // be destroyed before the deferred call runs.
        if (self) self->send(self->hold_.release());
      });
    }
  }
  // The event is passed on, since the key needs it for its own click.
  return QWidget::eventFilter(watched, event);
}

void OriginalKey::send(std::optional<bool> shows) {
  if (!shows || model_host_.modal_up() || model_host_.shut_down()) return;
  // Comes before the key is set again, as the lamp is read from the model.
  model_host_.dispatch_system(ov_model::intent::SetShowsOriginal{*shows});
  set(disabled_);
}

}  // namespace ov_views::shell::monitor::info_strip
