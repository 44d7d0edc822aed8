#include <QHBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "box.h"
#include "drawer_views.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/popover/popover.h"
#include "ov_views/shell/modulation/modulation_drawer.h"
#include "ov_views/shell/modulation/overlays.h"
#include "ov_views/shell/modulation/style.h"

namespace ov_views::shell::modulation {

namespace {

using ov_ui::deck::DeckText;

QString qt(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// One choice of a popover: an optional lamp, its label and what it does,
// pressed with the pointer or as a key.
class ChoiceRow final : public QWidget {
 public:
  explicit ChoiceRow(QWidget* parent = nullptr)
      : QWidget(parent), lamp_(new ov_ui::deck::lights::Led), label_(new DeckText), description_(new DeckText) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(label_, 0, Qt::AlignLeft);
    lines->addWidget(description_, 0, Qt::AlignLeft);
    row->addWidget(lamp_, 0, Qt::AlignVCenter);
    row->addLayout(lines, 1);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    keys_ = ov_ui::deck::keys::discrete_key_input(*this, false);
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { choose(); });
  }
  void set(const std::string& id, QString label, QString description, std::optional<bool> lit,
           std::function<void()> on_choose) {
    on_choose_ = std::move(on_choose);
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    node.label = label.toStdString();
    if (!description.isEmpty()) node.description = description.toStdString();
    if (lit) node.value = *lit ? "On" : "Off";
    node.apply(*this, id);
    lamp_->setVisible(lit.has_value());
    if (lit) lamp_->set({style::lamp_green(), 1.0f, 6.0f, *lit});
    const QColor ink = style::ink(ov_ui::deck::Finish::Black);
    label_->set(style::body(std::move(label), 11, ink));
    description_->setVisible(!description.isEmpty());
    description_->set(style::body(std::move(description), 9.5f, style::muted_ink(ov_ui::deck::Finish::Black)));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) choose();
    event->accept();
  }

 private:
  void choose() {
    if (auto choose = on_choose_) choose();
  }
  ov_ui::deck::lights::Led* lamp_;
  DeckText* label_;
  DeckText* description_;
  std::function<void()> on_choose_;
  ov_ui::Subscription keys_;
  ov_ui::Subscription click_;
};

std::shared_ptr<std::vector<ov_ui::menu::MenuItem>> menu_items(const std::vector<RouteMenuItem>& entries) {
  auto items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>();
  items->reserve(entries.size());
  for (const auto& entry : entries) {
    const QString label = QString::fromStdString(entry.label);
    if (entry.header) {
      items->emplace_back(std::in_place_type<ov_ui::menu::Header>, label);
    } else if (entry.id.empty()) {
      items->emplace_back(std::in_place_type<ov_ui::menu::Separator>);
    } else {
      items->emplace_back(std::in_place_type<ov_ui::menu::Item>, entry.id, label, entry.enabled, entry.id == "remove",
                          std::nullopt, std::nullopt);
    }
  }
  return items;
}

ov_ui::popover::PopoverAnchor anchor_of(const DrawerOverlay& overlay) {
  return {{overlay.x, overlay.y, 1, 1}, ov_ui::popover::PopoverSide::Below};
}

// Closes the overlay after its choice or its dismissal.
void close_overlay_of(const std::weak_ptr<DrawerState>& weak) {
  if (const auto state = weak.lock()) {
    state->close_overlay();
    state->request_redraw();
  }
}

}  // namespace

DrawerOverlayView::DrawerOverlayView(QWidget* parent) : QWidget(parent), scope_(this) {
  setObjectName("modulation/overlay");
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool DrawerOverlayView::render(ModulationDrawer& drawer, QWidget* window) {
  const auto& state = drawer.state();
  const std::weak_ptr<DrawerState> weak = state;
  const auto& open = state->overlay();
  bool shown = open.has_value();
  scope_.begin();
  if (open) {
    const DrawerOverlay overlay = *open;
    const auto& model = state->port().model();
    const std::uint32_t slot = overlay.slot.value_or(0);
    const bool global = overlay.global.value_or(false);
    switch (overlay.kind) {
      case OverlayKind::SourcePicker: {
        auto& popover = scope_.child<ov_ui::popover::Popover>("modulation/source-popover");
        ov_ui::popover::Popover::Props props;
        props.id = "modulation/source-popover";
        props.title = "Source";
        props.width = 320;
        props.anchor = anchor_of(overlay);
        props.on_event = [weak](ov_ui::popover::PopoverEvent) { close_overlay_of(weak); };
        const std::int64_t current = current_source(Slot{&model, slot, global});
        const std::string list = std::string("modulation/") + (global ? "global" : "look") + "/" +
                                 std::to_string(slot + 1) + "/source-picker";
        props.content = [weak, slot, global, current, list](ov_ui::ElementScope& scope) {
          auto& column = scope.child<Box>(list, QBoxLayout::TopToBottom, 2);
          ov_ui::a11y::A11yNode node;
          node.role = ov_ui::a11y::Role::Group;
          node.label = "Source";
          node.apply(column, list);
          column.scope().begin();
          std::string_view group;
          for (std::size_t i = 0; i < kSourceOptions.size(); ++i) {
            const SourceOption& option = kSourceOptions[i];
            if (option.group != group) {
              group = option.group;
              column.scope()
                  .child<DeckText>(list + "/group/" + std::to_string(i))
                  .set(style::printed(qt(group).toUpper(), 7.5f, 0.8f, style::muted_ink(ov_ui::deck::Finish::Black)));
            }
            const std::int64_t number = option.number;
            column.scope()
                .child<ChoiceRow>("modulation/source/" + std::to_string(i))
                .set("modulation/source/" + std::to_string(i), qt(option.label), qt(option.description),
                     number == current, [weak, slot, global, number] {
                       const auto s = weak.lock();
                       if (!s) return;
                       choose_source(*s, slot, global, number);
                       close_overlay_of(weak);
                     });
          }
          column.scope().end();
        };
        popover.set(std::move(props));
        break;
      }
      case OverlayKind::NewRouteSource: {
        auto& popover = scope_.child<ov_ui::popover::Popover>("modulation/add-popover");
        ov_ui::popover::Popover::Props props;
        props.id = "modulation/add-popover";
        props.title = "What drives it?";
        props.width = 280;
        props.anchor = anchor_of(overlay);
        props.on_event = [weak](ov_ui::popover::PopoverEvent) { close_overlay_of(weak); };
        props.content = [weak, slot](ov_ui::ElementScope& scope) {
          auto& column = scope.child<Box>("modulation/add-source", QBoxLayout::TopToBottom, 2);
          ov_ui::a11y::A11yNode node;
          node.role = ov_ui::a11y::Role::Group;
          node.label = "Source";
          node.apply(column, "modulation/add-source");
          column.scope().begin();
          column.scope()
              .child<DeckText>("modulation/add-source/legend")
              .set(style::printed("WHAT DRIVES IT?", 8, 0.8f, style::muted_ink(ov_ui::deck::Finish::Black)));
          for (std::size_t i = 0; i < kAddSources.size(); ++i) {
            const std::string id = "modulation/add-source/" + std::to_string(i);
            column.scope().child<ChoiceRow>(id).set(id, qt(kAddSources[i].title), qt(kAddSources[i].description),
                                                    std::nullopt, [weak, slot, i] {
                                                      const auto s = weak.lock();
                                                      if (!s) return;
                                                      choose_first_source(*s, slot, i);
                                                      close_overlay_of(weak);
                                                    });
          }
          column.scope().end();
        };
        popover.set(std::move(props));
        break;
      }
      case OverlayKind::RouteMenu: {
        auto& menu = scope_.child<ov_ui::menu::ContextMenu>("modulation/route-menu");
        ov_ui::menu::ContextMenu::Props props;
        props.id = "modulation/route-menu";
        props.label = "Modulator actions";
        props.anchor = anchor_of(overlay);
        props.items = menu_items(route_menu_items(global, model.modulator_enabled(slot, global),
                                                  state->can_move(slot, global), state->can_duplicate(global)));
        props.on_event = [weak, slot, global](const ov_ui::menu::ContextMenuEvent& event) {
          const auto s = weak.lock();
          if (!s) return;
          if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected) s->route_action(slot, global, event.id);
          close_overlay_of(weak);
        };
        menu.set(std::move(props));
        break;
      }
      case OverlayKind::RoutesMenu: {
        auto& menu = scope_.child<ov_ui::menu::ContextMenu>("modulation/routes-menu/menu");
        ov_ui::menu::ContextMenu::Props props;
        props.id = "modulation/routes-menu/menu";
        props.label = "Modulation";
        props.anchor = anchor_of(overlay);
        const bool scope = state->menu_scope;
        props.items = menu_items(bank_menu_items(state->can_duplicate(scope)));
        props.on_event = [weak, scope, window = QPointer<QWidget>(window)](const ov_ui::menu::ContextMenuEvent& event) {
          const auto s = weak.lock();
          if (!s) return;
          const bool wants_sound =
              event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected && bank_action(*s, scope, event.id);
          close_overlay_of(weak);
          if (wants_sound && window) {
            const QPointF at = window->mapFromGlobal(QCursor::pos());
            s->open_overlay({OverlayKind::SessionSound, float(at.x()), float(at.y()), std::nullopt, std::nullopt});
            s->request_redraw();
          }
        };
        menu.set(std::move(props));
        break;
      }
      case OverlayKind::Guide: {
        auto& popover = scope_.child<ov_ui::popover::Popover>("drawer/guide/popover");
        ov_ui::popover::Popover::Props props;
        props.id = "drawer/guide/popover";
        props.title = "Workspace guide";
        props.anchor = anchor_of(overlay);
        props.on_event = [weak](ov_ui::popover::PopoverEvent) { close_overlay_of(weak); };
        props.content = [](ov_ui::ElementScope& scope) {
          auto& column = scope.child<Box>("drawer/guide/content", QBoxLayout::TopToBottom, 8);
          column.setFixedWidth(420);
          column.scope().begin();
          const QColor ink = style::ink(ov_ui::deck::Finish::Black);
          const QColor muted = style::muted_ink(ov_ui::deck::Finish::Black);
          column.scope()
              .child<DeckText>("drawer/guide/title")
              .set(style::printed("MODULATION \u00b7 CONTROLS THAT MOVE ON THEIR OWN", 8, 0.8f, muted));
          for (std::size_t i = 0; i < kGuideSteps.size(); ++i) {
            const std::string id = "drawer/guide/step/" + std::to_string(i + 1);
            auto& step = column.scope().child<Box>(id, QBoxLayout::LeftToRight, 8);
            step.scope().begin();
            auto& number = step.scope().child<DeckText>(id + "/number");
            number.setFixedWidth(10);
            number.set(style::printed(QString::number(i + 1), 8, 0, muted));
            auto& text = step.scope().child<QLabel>(id + "/text");
            text.setTextFormat(Qt::PlainText);
            text.setWordWrap(true);
            text.setText(qt(kGuideSteps[i]));
            text.setFont(ov_ui::deck::DeckFont{11, 400, 100, false}.font());
            QPalette palette = text.palette();
            palette.setColor(QPalette::WindowText, ink);
            text.setPalette(palette);
            step.layout().setStretchFactor(&text, 1);
            step.scope().end();
          }
          column.scope()
              .child<DeckText>("drawer/guide/keys")
              .set(style::body("Keys: Return types a knob's value \u00b7 \u232b removes the focused modulator \u00b7 "
                               "Ctrl+Z undo.",
                               10.5f, ink));
          column.scope().end();
        };
        popover.set(std::move(props));
        break;
      }
      default:
        // The destination picker and the session sound have no view here
        // yet: nothing would take the overlay down, so it does not stay.
        shown = false;
        break;
    }
  }
  scope_.end();
  if (!shown && open) state->close_overlay();
  return shown;
}

}  // namespace ov_views::shell::modulation
