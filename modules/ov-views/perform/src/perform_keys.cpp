#include "perform_keys.h"

#include <QDrag>
#include <QMimeData>

#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/live_sequence_canvas.h"

namespace ov_views::shell::perform {

ov_ui::deck::keys::FeedbackHandler key_feedback(const std::shared_ptr<model_host::ModelHost>& host) {
  return [weak = std::weak_ptr<model_host::ModelHost>(host)](ov_ui::deck::keys::KeyFeedback) {
    auto live = weak.lock();
    if (!live || live->modal_up() || live->shut_down()) return;
    live->play_control_feedback(2);
  };
}

ov_ui::deck::keys::Key::Props key_sized(const std::shared_ptr<model_host::ModelHost>& host, std::string id,
                                        QString label, PerformIntent intent, bool enabled, bool compact) {
  ov_ui::deck::keys::Key::Props key;
  key.id = std::move(id);
  key.label = std::move(label);
  key.compact = compact;
  key.disabled = !enabled;
  key.on_click = [weak = std::weak_ptr<model_host::ModelHost>(host), intent = std::move(intent)] {
    if (auto live = weak.lock()) dispatch(*live, intent.clone());
  };
  key.on_feedback = key_feedback(host);
  return key;
}

void drag_session_look(QWidget* source, const ov_model::session::Id& look) {
  const std::string key = "perform-cue:" + look.text();
  auto* data = new QMimeData;
  data->setData(sequence::kLookDragMime, QByteArray::fromStdString(key));
  data->setText(QString::fromStdString(key));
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
