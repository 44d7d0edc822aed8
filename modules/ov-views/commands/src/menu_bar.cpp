#include "ov_views/shell/menus/menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>

#include "ov_ui/keys.h"
#include "ov_views/shell/menus/key_bindings.h"
#include "ov_views/shell/menus/menu_model.h"

namespace ov_views::shell::menus {
namespace {

// Where a command of the bar's window goes: its focused element, else its root.
QWidget* command_target(QWidget* window) {
  QWidget* focused = window->focusWidget();
  return focused ? focused : window;
}

QString menu_text(const std::string& label) { return QString::fromStdString(label).replace('&', "&&"); }

void fill_menu(QMenu* menu, const std::vector<MenuItem>& items, QWidget* window) {
  for (const auto& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuItem::Kind::Services:
        // Linux desktops have no Services menu.
        break;
      case MenuItem::Kind::Submenu:
        fill_menu(menu->addMenu(menu_text(item.label)), item.items, window);
        break;
      case MenuItem::Kind::Command: {
        QString text = menu_text(item.label);
        if (auto shortcut = shortcut_label(*item.command)) text += '\t' + QString::fromStdString(*shortcut);
        QAction* action = menu->addAction(text);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setEnabled(!item.disabled);
        action->setProperty("ovDisabled", item.disabled);
        QObject::connect(action, &QAction::triggered, action,
                         [command = item.command, guard = QPointer<QWidget>(window)] {
                           if (guard) ov_ui::dispatch_action(command_target(guard), *command);
                         });
        action->setData(QString::fromUtf8(item.command->name().data(), item.command->name().size()));
        break;
      }
    }
  }
  // An item whose command nothing in the window takes is greyed out when
  // the menu opens.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, guard = QPointer<QWidget>(window)] {
    if (!guard) return;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || action->menu()) continue;
      const auto name = action->data().toString().toStdString();
      action->setEnabled(!action->property("ovDisabled").toBool() &&
                         ov_ui::is_action_available(command_target(guard), name));
    }
  });
}

}  // namespace

struct MenuBars::Bar {
  QPointer<QMenuBar> bar;
  std::vector<QPointer<QMenu>> menus;
};

MenuBars::MenuBars() = default;

MenuBars::~MenuBars() {
  for (auto& bar : bars_)
    for (auto& menu : bar->menus)
      if (menu) menu->deleteLater();
}

void MenuBars::attach(QMenuBar* bar) {
  bars_.push_back(std::make_unique<Bar>(Bar{bar, {}}));
  fill(*bars_.back());
}

bool MenuBars::refresh(const MenuState& state) {
  if (installed_ && *installed_ == state) return false;
  installed_ = state;
  ++rebuilds_;
  std::erase_if(bars_, [](const auto& bar) { return bar->bar.isNull(); });
  for (auto& bar : bars_) fill(*bar);
  return true;
}

void MenuBars::fill(Bar& bar) {
  // A rebuild can follow a command of an item of these very menus.
  for (auto& menu : bar.menus)
    if (menu) menu->deleteLater();
  bar.menus.clear();
  if (!bar.bar) return;
  bar.bar->clear();
  QWidget* window = bar.bar->window();
  for (const auto& menu : build(installed_.value_or(MenuState{}))) {
    QMenu* shown = bar.bar->addMenu(menu_text(menu.name));
    bar.menus.emplace_back(shown);
    fill_menu(shown, menu.items, window);
  }
}

}  // namespace ov_views::shell::menus
