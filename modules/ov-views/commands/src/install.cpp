/*
 * Gives the platform commands their effect for the whole application, on whichever window is
 * active or on all shown ones, and then binds the key table to the same router. The handlers are
 * detached, so no caller has to hold their subscriptions.
 */
#include "ov_views/shell/menus/install.h"

#include <QApplication>
#include <QWidget>

#include "ov_ui/keys/key_router.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"

namespace ov_views::shell::menus {
namespace {

void listen(ov_ui::KeyRouter& router, std::string_view name, std::function<void()> effect) {
  router
      .on_app_action(name, ov_ui::Phase::Bubble,
                     [effect = std::move(effect)](const ov_ui::Action&, ov_ui::DispatchContext&) { effect(); })
      .detach();
}

template <class F>
void each_shown_window(F&& fn) {
  // Open menus and tooltips are top-level widgets as well; they are left out so that only real
  // windows are minimised or raised.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip) fn(widget);
}

}  // namespace

void install_menus(ov_ui::KeyRouter& router, std::function<void()> open_acknowledgements) {
  listen(router, Quit::kName, [] { QCoreApplication::quit(); });
  listen(router, Hide::kName, [] { each_shown_window([](QWidget* window) { window->showMinimized(); }); });
  listen(router, HideOthers::kName, [] {});
  listen(router, ShowAll::kName, [] {});
  listen(router, Minimize::kName, [] {
    if (QWidget* window = QApplication::activeWindow()) window->showMinimized();
  });
  listen(router, Zoom::kName, [] {
    if (QWidget* window = QApplication::activeWindow())
      window->isMaximized() ? window->showNormal() : window->showMaximized();
  });
  listen(router, BringAllToFront::kName, [] {
    // Noted before the loop, which leaves whichever window it raised last on top; the active one
    // is then raised again, so it ends in front.
    QWidget* active = QApplication::activeWindow();
    each_shown_window([](QWidget* window) { window->raise(); });
    if (active) {
      active->raise();
      active->activateWindow();
    }
  });
  listen(router, OpenAcknowledgements::kName, [open = std::move(open_acknowledgements)] {
    if (open) open();
  });
  install_key_bindings(router);
}

}  // namespace ov_views::shell::menus
