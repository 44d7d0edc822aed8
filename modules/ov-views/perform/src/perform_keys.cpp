/*
 * Builds the keys, captions and drags that the performance views share. Key callbacks hold the
 * host weakly, so a key that outlives it does nothing when pressed, and clicks go through
 * dispatch() with its modal check.
 */
#include "perform_keys.h"

#include <QDrag>
#include <QMimeData>

#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/live_sequence_canvas.h"
#include "ov_views/shell/midi_ui/learnable.h"

namespace ov_views::shell::perform {

ov_ui::deck::keys::FeedbackHandler key_feedback(const std::shared_ptr<model_host::ModelHost>& host) {
  return [weak = std::weak_ptr<model_host::ModelHost>(host)](ov_ui::deck::keys::KeyFeedback) {
    auto live = weak.lock();
    // Checked at press time, so the click is silent when the host is gone, shut down or showing a
    // dialog.
    if (!live || live->modal_up() || live->shut_down()) return;
    live->play_control_feedback(2);
  };
}

void make_learnable(QWidget* key, model_host::ModelHost& host, const PerformIntent& intent) {
  // Stands in for a missing look list. A show intent then finds no pad number, while intents such
  // as tap or hold still get their action.
  static const std::vector<ov_model::session::Cue> kNone;
  const auto& looks = host.model().state.session.cues;
  make_learnable(key, host, midi_action(looks ? *looks : kNone, intent));
}

void make_learnable(QWidget* control, model_host::ModelHost& host, std::optional<std::string> action) {
  std::optional<ov_midi::binding::Target> target;
  if (action) target = ov_midi::binding::target::Perform{std::move(*action)};
  (void)midi_ui::learnable::midi_learnable(control, host, std::move(target));
}

ov_ui::deck::keys::Key::Props key_sized(const std::shared_ptr<model_host::ModelHost>& host, std::string id,
                                        QString label, PerformIntent intent, bool enabled, bool compact) {
  ov_ui::deck::keys::Key::Props key;
  key.id = std::move(id);
  key.label = std::move(label);
  key.compact = compact;
  key.disabled = !enabled;
  // The key can be clicked many times but dispatch() consumes its argument, so each click sends a
  // clone and the captured intent stays whole.
  key.on_click = [weak = std::weak_ptr<model_host::ModelHost>(host), intent = std::move(intent)] {
    if (auto live = weak.lock()) dispatch(*live, intent.clone());
  };
  key.on_feedback = key_feedback(host);
  return key;
}

void drag_session_look(QWidget* source, const ov_model::session::Id& look) {
  // The prefix has to match what LookDragPayload::from_text() accepts. The same text is set as the
  // private type and as plain text.
  const std::string key = "perform-cue:" + look.text();
  auto* data = new QMimeData;
  data->setData(sequence::kLookDragMime, QByteArray::fromStdString(key));
  data->setText(QString::fromStdString(key));
  // The drag takes ownership of the mime data, and Qt disposes of the drag object itself, so
  // neither is deleted here.
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}

QColor panel_ink() {
  return ov_ui::deck::is_dark(ov_ui::deck::Theme::current()) ? QColor(0xE3, 0xE2, 0xDD) : QColor(0x21, 0x20, 0x1F);
}

ov_ui::deck::DeckText::Props printed_legend(const QString& text) {
  ov_ui::deck::DeckText::Props props;
  props.text = text;
  props.font = ov_ui::deck::DeckFont{8, 650, 115, false};
  props.color = panel_ink();
  props.tracking = 0.8f;
  return props;
}

}  // namespace ov_views::shell::perform
