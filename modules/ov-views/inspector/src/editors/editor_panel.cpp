// The popover every inspector editor opens in: the colour fields or the
// palette editor with Reset and Done, or the qualifier editor, which brings
// its own. Any dismissal closes it like Done.
#include <QPoint>
#include <QString>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "editor_parts.h"
#include "ov_model/model/model.h"
#include "ov_ui/keys.h"
#include "ov_ui/popover/popover.h"
#include "ov_ui/rack/panel_button.h"

namespace ov_views::shell::inspector::editors {

namespace {

void editor_footer(const Context& c, ov_ui::ElementScope& scope, std::vector<std::string> keys) {
  auto& footer = scope.child<Box>("inspector/editor/footer", QBoxLayout::LeftToRight, 8);
  footer.scope().begin();
  ControlsState* state = &c.state;
  editor_button(footer.scope(), state, "inspector/editor/reset", "Reset", std::nullopt, false,
                [state, keys = std::move(keys)] { reset_colors(*state, keys); });
  spacer(footer.scope(), 0);
  editor_button(footer.scope(), state, "inspector/editor/done", "Done", std::nullopt, false, [state] { close(*state); });
  footer.scope().end();
}

}  // namespace

Point opener_anchor(const QWidget& opener) {
  const QWidget* window = opener.window();
  // The panel opens to the left of this point.
  const QPointF at = ov_ui::keyboard_input_last(&opener)
                        ? QPointF(opener.mapTo(window, QPoint(0, opener.height() / 2)))
                        : ov_ui::press_point(opener);
  return {double(at.x()), double(at.y())};
}

void editor_panel(const Context& c, ov_ui::ElementScope& overlays) {
  if (!c.state.open_editor) return;
  const Editor editor = *c.state.open_editor;
  auto& popover = overlays.child<ov_ui::popover::Popover>("inspector/editor");
  ov_ui::popover::Popover::Props props;
  props.id = "inspector/editor";
  props.title = QString::fromStdString(editor_title(c.state.model(), editor));
  props.width = 316;
  const Point at = c.state.editor_anchor;
  props.anchor = ov_ui::popover::PopoverAnchor{{at.x, at.y, 1, 1}, ov_ui::popover::PopoverSide::Left};
  props.style = ov_ui::popover::PopoverStyle::Panel;
  // Down beside the inspector, clear of the deck's header and of the keys
  // over the picture (HOLD B): a tall editor (the gradient's) scrolls rather
  // than hide them.
  if (const QWidget* window = c.view.window(); window && window != &c.view) {
    int top = c.view.mapTo(window, QPoint(0, 0)).y();
    if (const auto* strip = window->findChild<QWidget*>(QStringLiteral("monitor/source-strip"));
        strip && strip->isVisible())
      top = std::max(top, strip->mapTo(window, QPoint(0, strip->height())).y());
    props.top = top;
  }
  Controls* view = &c.view;
  ControlsState* state = &c.state;
  props.content = [view, state, group = c.edit_group, dark = c.dark, editor](ov_ui::ElementScope& content) {
    const Context inner{*view, *state, group, dark};
    if (const auto* qualifier = std::get_if<ov_model::QualifierSource>(&editor)) {
      qualifier_editor(inner, content, *qualifier);
      return;
    }
    // As wide as the popover's padding leaves it, and narrower still beside
    // a scroll bar: a fixed width wider than that ran its right edge, Done
    // among it, under the popover's border.
    auto& column = content.child<Box>("inspector/editor/column", QBoxLayout::TopToBottom, 10);
    column.scope().begin();
    if (const auto* colour = std::get_if<ov_model::ColorSource>(&editor)) {
      color_fields(inner, column.scope(), *colour);
      const auto keys = colour->keys();
      editor_footer(inner, column.scope(), {keys.begin(), keys.end()});
    } else if (const auto* palette = std::get_if<ov_model::PaletteSource>(&editor)) {
      palette_editor(inner, column.scope(), *palette);
      editor_footer(inner, column.scope(), ov_model::palette_keys(*palette));
    }
    column.scope().end();
  };
  const QPointer<Controls> self(view);
  props.on_event = [self, state](ov_ui::popover::PopoverEvent) {
    if (self) close(*state);
  };
  popover.set(std::move(props));
}

}  // namespace ov_views::shell::inspector::editors
