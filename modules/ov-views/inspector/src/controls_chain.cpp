// The chain overview: a key per family and per category, with lamps, the
// selection mark and the modulators that reach each stage.
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include "box.h"
#include "controls_parts.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/rack_keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/inspector/modulation.h"
#include "panel_parts.h"

namespace ov_views::shell::inspector {

using ov_ui::deck::DeckFont;
using DeckKey = ov_ui::deck::keys::Key;
using ov_ui::deck::keys::FamilyKey;

namespace {

// Where a compact stage key's caption starts: its padding, its lamp and
// the gap after the lamp.
constexpr int kKeyCaptionInset = 8 + 6 + 6;

QString upper(const std::string& text) { return QString::fromStdString(text).toUpper(); }

// The picture that follows the pointer while a stage key is dragged: the
// category's id on one line.
QPixmap drag_preview(const QString& text, bool dark) {
  QFont font;
  font.setPixelSize(11);
  const QFontMetrics metrics(font);
  // The text gets 8 pixels of room at each side and 4 above and below: a caption 60 wide and 14
  // high gives a picture of 76 by 22.
  QPixmap picture(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
  // A new pixmap starts with undefined content. Clearing it first keeps the corners outside the
  // rounded plate see-through.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dark ? QColor::fromHslF(0.1f, 0.05f, 0.2f, 0.9f) : QColor::fromHslF(0.1f, 0.05f, 0.92f, 0.9f));
  painter.drawRoundedRect(QRectF(picture.rect()), 4, 4);
  painter.setFont(font);
  painter.setPen(caption_ink(dark));
  painter.drawText(picture.rect(), Qt::AlignCenter, text);
  return picture;
}

// Drags a stage key by its category id and takes drops of another key of
// the same family: the dropped category lands before this one.
class StageDrag final : public QObject {
 public:
  // The key is the parent, so the filter is destroyed with it and the reference to the key can't
  // outlast the key. Being a child is also how on_stage_drag finds the filter again.
  StageDrag(QWidget& key, ControlsState& state) : QObject(&key), key_(key), state_(state) {
    key.setAcceptDrops(true);
    key.installEventFilter(this);
  }
  // Serves both directions: the text this key sends when dragged, and the target when another key
  // is dropped here. on_stage_drag writes it anew at each render.
  std::string id;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is only noted. The event still goes on to the key, so a press without enough
        // movement remains an ordinary click.
        if (mouse->button() == Qt::LeftButton) pressed_at_ = mouse->position().toPoint();
        break;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // An empty press point means that no left press began here or that its drag has already
        // started.
        if (!pressed_at_ || !(mouse->buttons() & Qt::LeftButton)) break;
        if ((mouse->position().toPoint() - *pressed_at_).manhattanLength() < QApplication::startDragDistance()) break;
        // Cleared before exec, which runs its own event loop until the drop. The key may not see
        // the release that ends a drag, and a press point left behind would let a later move start
        // a second one.
        pressed_at_.reset();
        auto* drag = new QDrag(&key_);
        auto* data = new QMimeData;
        data->setText(QString::fromStdString(id));
        drag->setMimeData(data);
        drag->setPixmap(drag_preview(QString::fromStdString(id), dark_finish()));
        drag->exec(Qt::MoveAction);
        return true;
      }
      case QEvent::MouseButtonRelease:
        pressed_at_.reset();
        break;
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData()->hasText()) drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasText()) return false;
        drop->acceptProposedAction();
        // The text is the id that the dragged key put in its mime data. A key dropped on itself
        // also comes through here, with both ids equal.
        const std::string moved = drop->mimeData()->text().toStdString();
        ov_ui::update([&] { state_.move_category(moved, id, false); });
        return true;
      }
      default:
        break;
    }
    return false;
  }

 private:
  QWidget& key_;
  ControlsState& state_;
  // Position of the left press in the key's coordinates, held until the button is released or the
  // drag starts.
  std::optional<QPoint> pressed_at_;
};

// Safe to call at each render for a key that already has its filter: the existing one is reused,
// since a second filter would handle each event again. StageDrag has no Q_OBJECT macro, so the
// search needs dynamic_cast instead of qobject_cast.
void on_stage_drag(QWidget& key, ControlsState& state, const std::string& id) {
  StageDrag* drag = nullptr;
  for (QObject* child : key.children())
    if ((drag = dynamic_cast<StageDrag*>(child))) break;
  if (!drag) drag = new StageDrag(key, state);
  drag->id = id;
}

}  // namespace

// Walks the families in schema order and, inside each, the categories in the user's order. The
// routes, their labels by stage and the category order are fetched once up front and shared by all
// keys.
void Controls::render_chain() {
  ControlsState& state = *state_;
  const Model& model = state.model();
  const bool filtering = state.compare_active();
  const bool comfortable = state.comfortable();
  const int key_height = comfortable ? 26 : 22;
  const auto routes = active_routes(model);
  const auto by_stage = route_labels_by_stage(routes);
  const auto ordered = state.ordered_categories();
  const auto& families = state.host().core().schema().families;
  // The click and menu callbacks stay with the keys after this function returns, so they hold a
  // guarded pointer and do nothing once the panel is gone.
  const QPointer<Controls> self(this);

  auto& scope = parts_->chain->scope();
  scope.begin();
  for (std::size_t f = 0; f < families.size(); ++f) {
    const auto& family = families[f];
    const bool collapsed = state.family_collapsed(f, filtering);
    // A family without a title gets no key of its own; its stages are still listed below.
    if (!family.title.empty()) {
      // Counted even when the family is collapsed, so its key can still sum up the hidden stages.
      // Five categories with two lit give total 5 and in_use 2, and one marked category is enough
      // to mark the family.
      std::size_t lit = 0, total = 0;
      bool marked = false;
      for (const auto& category : ordered) {
        if (category.family != f) continue;
        ++total;
        if (category_lit(model, category)) ++lit;
        marked = marked || category_marked(model, category);
      }
      const std::string id = "inspector/family/" + family.identifier;
      auto& key = scope.child<FamilyKey>(id);
      FamilyKey::Props props;
      props.id = id;
      props.label = QString::fromStdString(family.title);
      props.help = QString::fromStdString(navigation::family_description(family));
      props.total = total;
      props.in_use = lit;
      props.collapsed = collapsed;
      props.large = comfortable;
      props.marked = marked;
      // Hands over the collapsed state as it was drawn, so the toggle starts from what the user
      // saw.
      props.on_click = [self, identifier = family.identifier, collapsed] {
        if (self) self->state_->toggle_family(identifier, collapsed);
      };
      key.set(std::move(props));
    }
    for (const auto& category : ordered) {
      if (category.family != f) continue;
      // While a filter is active no stage counts as selected, because the detail list then shows
      // matches instead of one stage.
      const bool selected = !filtering && category.label == state.selected_stage;
      // A collapsed family still shows its selected stage, so the selection stays visible. With a
      // filter active, a collapsed family shows no stage at all.
      if (collapsed && (filtering || !selected)) continue;
      const std::string id = "inspector/stage/" + category.id;
      // This key is a readout: it gets no click, drag or menu, and the continue skips all of that.
      // With three routes it reads "MODULATION 3", with none "MODULATION OFF" and an unlit lamp.
      if (category.label == "Modulation") {
        auto& key = scope.child<DeckKey>(id);
        DeckKey::Props props;
        props.id = id;
        props.label = QStringLiteral("MODULATION ") +
                      (routes.empty() ? QStringLiteral("OFF") : QString::number(routes.size()));
        props.accessible_label = QStringLiteral("Modulation: %1 modulators running").arg(routes.size());
        props.help = QStringLiteral(
            "Modulators running on this look. Open them with the Modulation key under the picture.");
        props.has_lamp = true;
        props.lit = !routes.empty();
        props.compact = true;
        props.fill = true;
        key.set(std::move(props));
        key.setFixedHeight(key_height);
        continue;
      }
      auto& key = scope.child<DeckKey>(id);
      DeckKey::Props props;
      props.id = id;
      // A selected and marked Feedback stage reads "▶ FEEDBACK •". The accessible label below
      // carries the plain name without the symbols.
      props.label = (selected ? QStringLiteral("\u25b6 ") : QString()) + upper(category.label) +
                    (category_marked(model, category) ? QStringLiteral(" \u2022") : QString());
      props.accessible_label = QString::fromStdString(category.label);
      props.help = QString::fromStdString(navigation::category_description(category.label) +
                                          "\nDrag to reorder \u00b7 right-click for more");
      props.has_lamp = true;
      props.lit = category_lit(model, category);
      props.compact = true;
      props.fill = true;
      // The label is copied because the category belongs to a list that ends with this render.
      props.on_click = [self, label = category.label] {
        if (!self) return;
        self->state_->play(4);
        self->state_->select_stage(label);
      };
      key.set(std::move(props));
      key.setFixedHeight(key_height);
      on_stage_drag(key, state, category.id);
      on_right_press(key, [self, id = category.id](QPointF at) {
        if (self) self->state_->open_menu(menu_target::Stage{id, {at.x(), at.y()}});
      });
      // An empty line means there is nothing to show for this stage, and the row is then not
      // placed.
      const std::string line = category_route_line(model, category, by_stage);
      if (!line.empty()) {
        // Under the key's caption, past its padding and lamp: the key's own
        // line, not a chip of the column.
        auto& row = scope.child<Box>(id + "/modulators/row", QBoxLayout::LeftToRight, 0,
                                     QMargins(kKeyCaptionInset, 0, 0, 0));
        row.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row.layout().setAlignment(Qt::AlignLeft);
        row.scope().begin();
        deck_text(row.scope(), id + "/modulators", QString::fromStdString(line), DeckFont{8.5f, 600, 100, false},
                  selection_accent());
        row.scope().end();
      }
    }
  }
  scope.end();
}

}  // namespace ov_views::shell::inspector
