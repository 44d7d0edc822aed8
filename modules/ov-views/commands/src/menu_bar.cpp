#include "ov_views/shell/menus/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"
#include "ov_views/shell/menus/menu_model.h"

namespace ov_views::shell::menus {

// Where the commands of one bar go: the element focused in its window, or
// the one focused last before the bar took the keyboard for its own
// navigation, else the window itself. Outside the anonymous namespace, as
// a bar, which has linkage, holds one.
struct MenuBarTarget {
  QPointer<QMenuBar> bar;
  QPointer<QWidget> last_focus;

  bool in_bar(const QWidget* widget) const { return widget == bar || bar->isAncestorOf(widget); }
  QWidget* get() const {
    if (!bar) return nullptr;
    QWidget* window = bar->window();
    if (QWidget* focused = window->focusWidget(); focused != nullptr && !in_bar(focused)) return focused;
    if (last_focus && last_focus->window() == window && !in_bar(last_focus)) return last_focus;
    return window;
  }
};

namespace {

QString menu_text(const std::string& label) { return QString::fromStdString(label).replace('&', "&&"); }

MenuItem command_item(std::string label, std::shared_ptr<const ov_ui::Action> command) {
  MenuItem item;
  item.label = std::move(label);
  item.command = std::move(command);
  return item;
}

// What the desktop itself adds to an application's menus on the system the
// menus were drawn for: full screen at the end of View, and the deck window
// in the Window menu's list of windows.
void add_desktop_items(std::vector<Menu>& menus) {
  for (auto& menu : menus) {
    if (menu.name == "View") {
      menu.items.push_back(MenuItem{MenuItem::Kind::Separator});
      menu.items.push_back(command_item("Full Screen", std::make_shared<ToggleFullscreen>()));
    } else if (menu.name == "Window") {
      menu.items.push_back(MenuItem{MenuItem::Kind::Separator});
      menu.items.push_back(command_item("Orvelune", std::make_shared<ShowDeck>()));
    }
  }
}

bool always_offered(std::string_view name) {
  namespace editor = ov_ui::text_editor;
  return name == editor::Cut::kName || name == editor::Copy::kName || name == editor::Paste::kName ||
         name == editor::Delete::kName || name == editor::SelectAll::kName;
}

void fill_menu(QMenu* menu, const std::vector<MenuItem>& items, const std::shared_ptr<MenuBarTarget>& target) {
  for (const auto& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuItem::Kind::Services:
        // Linux desktops have no Services menu.
        break;
      case MenuItem::Kind::Submenu:
        fill_menu(menu->addMenu(menu_text(item.label)), item.items, target);
        break;
      case MenuItem::Kind::Command: {
        QString text = menu_text(item.label);
        if (auto shortcut = shortcut_label(*item.command)) text += '\t' + QString::fromStdString(*shortcut);
        QAction* action = menu->addAction(text);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setEnabled(!item.disabled);
        action->setProperty("ovDisabled", item.disabled);
        QObject::connect(action, &QAction::triggered, action, [command = item.command, target] {
          if (QWidget* at = target->get()) ov_ui::dispatch_action(at, *command);
        });
        action->setData(QString::fromUtf8(item.command->name().data(), item.command->name().size()));
        break;
      }
    }
  }
  // An item whose command nothing in the window takes is greyed out when
  // the menu opens; the text editing items stay as the menu model has them,
  // whatever holds the focus.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, target] {
    QWidget* at = target->get();
    if (at == nullptr) return;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || action->menu()) continue;
      const auto name = action->data().toString().toStdString();
      if (always_offered(name)) continue;
      action->setEnabled(!action->property("ovDisabled").toBool() && ov_ui::is_action_available(at, name));
      if (name == ToggleFullscreen::kName) {
        action->setCheckable(true);
        action->setChecked(at->window()->isFullScreen());
      }
    }
  });
}

}  // namespace

struct MenuBars::Bar {
  std::shared_ptr<MenuBarTarget> target;
  std::vector<QPointer<QMenu>> menus;
  QMetaObject::Connection focus_watch;
  // A rebuild waits while one of the menus is open.
  bool stale = false;

  ~Bar() { QObject::disconnect(focus_watch); }
  bool open() const {
    return std::any_of(menus.begin(), menus.end(), [](const QPointer<QMenu>& menu) { return menu && menu->isVisible(); });
  }
};

MenuBars::MenuBars() : alive_(std::make_shared<char>()) {}

MenuBars::~MenuBars() {
  for (auto& bar : bars_)
    for (auto& menu : bar->menus)
      if (menu) menu->deleteLater();
}

void MenuBars::attach(QMenuBar* bar) {
  auto added = std::make_unique<Bar>();
  added->target = std::make_shared<MenuBarTarget>(MenuBarTarget{bar, {}});
  added->focus_watch = QObject::connect(qApp, &QApplication::focusChanged, bar,
                                        [target = added->target](QWidget*, QWidget* now) {
                                          if (target->bar && now != nullptr && now->window() == target->bar->window() &&
                                              !target->in_bar(now))
                                            target->last_focus = now;
                                        });
  if (QWidget* focused = bar->window()->focusWidget(); focused != nullptr && !added->target->in_bar(focused))
    added->target->last_focus = focused;
  bars_.push_back(std::move(added));
  fill(*bars_.back());
}

bool MenuBars::refresh(const MenuState& state) {
  if (installed_ && *installed_ == state) return false;
  installed_ = state;
  ++rebuilds_;
  std::erase_if(bars_, [](const auto& bar) { return bar->target->bar.isNull(); });
  for (auto& bar : bars_) fill(*bar);
  return true;
}

void MenuBars::fill(Bar& bar) {
  // Rebuilding would take an open menu away from under the pointer (a movie
  // that loops changes the state twice a loop): the menu is rebuilt once it
  // closes.
  if (bar.open()) {
    bar.stale = true;
    return;
  }
  bar.stale = false;
  // A rebuild can follow a command of an item of these very menus.
  for (auto& menu : bar.menus)
    if (menu) menu->deleteLater();
  bar.menus.clear();
  QMenuBar* shown_bar = bar.target->bar;
  if (!shown_bar) return;
  shown_bar->clear();
  auto menus = build(installed_.value_or(MenuState{}));
  add_desktop_items(menus);
  for (const auto& menu : menus) {
    QMenu* shown = shown_bar->addMenu(menu_text(menu.name));
    bar.menus.emplace_back(shown);
    fill_menu(shown, menu.items, bar.target);
    // After the chosen item's command, which comes after the menu hides.
    QObject::connect(shown, &QMenu::aboutToHide, shown_bar, [this, alive = std::weak_ptr<char>(alive_), shown_bar] {
      QTimer::singleShot(0, shown_bar, [this, alive, shown_bar] {
        if (alive.expired()) return;
        for (auto& waiting : bars_) {
          if (waiting->target->bar != shown_bar || waiting->open()) continue;
          // A menu closed with Escape leaves the bar holding the keyboard
          // for its own navigation, where no key of the window acts: the
          // keyboard goes back to where it was, as a menu closing anyhow does.
          if (shown_bar->hasFocus()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(shown_bar, &escape);
          }
          if (waiting->stale) fill(*waiting);
        }
      });
    });
  }
}

}  // namespace ov_views::shell::menus
