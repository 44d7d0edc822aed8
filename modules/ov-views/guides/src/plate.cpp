/*
 * Provides the pieces a guide page is built from: a printed box around the caller's content, the
 * properties of a deck key, a painted plate behind a widget, and a short text tip. The key
 * properties route feedback to the model host, while the plate follows its element through an
 * event filter. Nothing is kept between calls apart from the widgets themselves.
 */
#include "ov_views/guides/plate.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::guides::plate {
namespace {

// Follows its parent's size and stays below its siblings.
class FaceplateLayer : public ov_ui::deck::surfaces::Faceplate {
 public:
  explicit FaceplateLayer(QWidget* parent) : Faceplate(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The filter is what keeps the plate in step with later resizes; setGeometry below covers only
    // the size the parent has now.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    lower();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      setGeometry(QRect(QPoint(0, 0), static_cast<QResizeEvent*>(event)->size()));
      lower();
    }
    return Faceplate::eventFilter(watched, event);
  }
};

}  // namespace

ov_ui::deck::surfaces::PrintedBox* printed_box(const QString& title, const std::optional<QString>& note,
                                               QWidget* content) {
  // The box is made without a parent, so the caller has to place it. Adding content to the layout
  // makes it a child of the box, and it is deleted along with it.
  auto* box = new ov_ui::deck::surfaces::PrintedBox({title, note});
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  return box;
}

// Step is sent as 4 and the other kinds go out as their own enum value, so renumbering KeyFeedback
// changes what the host is asked to play.
std::uint8_t gesture_kind(ov_ui::deck::keys::KeyFeedback feedback) {
  return feedback == ov_ui::deck::keys::KeyFeedback::Step ? 4 : std::uint8_t(feedback);
}

ov_ui::deck::keys::Key::Props key(std::string id, QString label, std::function<void()> on_press,
                                  model_host::ModelHost& host) {
  ov_ui::deck::keys::Key::Props props;
  props.id = std::move(id);
  props.label = std::move(label);
  props.compact = true;
  props.on_click = std::move(on_press);
  // The host is captured by reference and must outlive the key that takes these properties.
  // Feedback is dropped during shutdown and while a modal is up.
  props.on_feedback = [&host](ov_ui::deck::keys::KeyFeedback feedback) {
    if (host.shut_down() || host.modal_up()) return;
    host.play_control_feedback(gesture_kind(feedback));
  };
  return props;
}

// The faceplate paints in the kit's finish, which the caller has set to `dark`.
void faceplate(QWidget& element, bool) {
  auto* layer = element.findChild<FaceplateLayer*>(QString(), Qt::FindDirectChildrenOnly);
  if (!layer) layer = new FaceplateLayer(&element);
  layer->set();
}

Tip::Tip(QString text, QWidget* parent) : QWidget(parent) {
  // A QWidget subclass does not paint a style sheet background unless this attribute is set.
  setAttribute(Qt::WA_StyledBackground);
  setMaximumWidth(320);
  auto* label = new QLabel(std::move(text));
  label->setWordWrap(true);
  label->setFont(ov_ui::deck::DeckFont{11, 400, 100, false}.font());
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ov_ui::deck::paint::hsla(0.583333, 0.111111, 0.91));
  label->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->addWidget(label);
  const QColor back = ov_ui::deck::paint::hsla(0.637255, 0.068826, 0.1235);
  setStyleSheet(QString("background: %1; border-radius: 4px;").arg(back.name()));
}

}  // namespace ov_views::shell::guides::plate
