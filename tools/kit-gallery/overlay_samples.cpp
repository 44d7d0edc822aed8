/*
 * Draws a context menu and three popover looks as still pictures for the gallery. Each sample
 * hands a callback to one shared helper, which opens a window kept off the screen, runs the
 * callback between the begin and end of an element scope, lets Qt handle its events and grabs the
 * window. The window goes when the helper returns, so the gallery receives a plain label with a
 * pixmap, not a live overlay.
 */
#include "overlay_samples.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <functional>
#include <memory>

#include "ov_ui/deck/surfaces.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/popover/popover.h"
#include "ov_ui/rack/panel_button.h"

namespace ov_gallery {
namespace {

using namespace ov_ui;

menu::Item item(const char* id, const char* label) {
  menu::Item made;
  made.id = id;
  made.label = label;
  return made;
}

}  // namespace

QLabel* snapshot(int width, int height, const std::function<void(ElementScope&)>& render) {
  auto window = std::make_unique<ov_ui::deck::surfaces::Faceplate>();
  // Set before show(): Qt then treats the window as visible without putting it on the screen.
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->resize(width, height);
  window->show();
  ElementScope scope(window.get());
  scope.begin();
  render(scope);
  scope.end();
  // Handles what showing and rendering have queued, so that the grab below includes it.
  QApplication::processEvents();
  // Has no parent yet, so the caller owns it.
  auto* picture = new QLabel;
  picture->setPixmap(window->grab());
  return picture;
}

QWidget* context_menu_sample() {
  auto rows = std::make_shared<std::vector<menu::MenuItem>>();
  menu::Header heading;
  heading.text = "Look";
  rows->emplace_back(std::move(heading));
  rows->push_back(item("rename", "Rename…"));
  auto follow = item("follow", "Follow look");
  follow.checked = true;
  rows->push_back(follow);
  auto copy = item("copy", "Copy settings");
  copy.enabled = false;
  rows->push_back(copy);
  rows->emplace_back(std::in_place_type<menu::Separator>);
  auto remove = item("delete", "Delete");
  remove.destructive = true;
  remove.detail = "Ctrl+Backspace";
  rows->push_back(remove);
  return snapshot(260, 170, [&](ElementScope& scope) {
    auto& shown = scope.child<menu::ContextMenu>("gallery/menu");
    menu::ContextMenu::Props props;
    props.items = rows;
    props.id = "gallery/menu";
    props.label = "Look";
    props.position = {12, 10};
    shown.set(props);
  });
}

QWidget* popover_sample() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  const std::pair<popover::PopoverStyle, const char*> looks[] = {
      {popover::PopoverStyle::Smoked, "Smoked"},
      {popover::PopoverStyle::Compact, "Compact"},
      {popover::PopoverStyle::Panel, "Panel"},
  };
  for (const auto& [style, name] : looks) {
    const int width = style == popover::PopoverStyle::Compact ? 300 : 190;
    // The helper runs this before it returns, so width can be captured by reference; style and
    // name are structured bindings, which C++17 lambdas cannot capture directly, hence the copies.
    layout->addWidget(snapshot(width, 120, [&, style = style, name = name](ElementScope& scope) {
      popover::Popover::Props props;
      props.id = std::string("gallery/popover/") + name;
      props.title = name;
      props.style = style;
      props.takes_focus = false;
      // Centres a 40-wide anchor near the top: at width 190 it spans 75 to 115, around the middle
      // at 95.
      props.anchor = {{width / 2.0 - 20, 4, 40, 10}, popover::PopoverSide::Below};
      props.content = [name = name](ElementScope& inside) {
        auto& text = inside.child<QLabel>(std::string("gallery/popover/text/") + name);
        text.setText(QString("%1 popover").arg(name));
        auto& button = inside.child<rack::PanelButton>(std::string("gallery/popover/button/") + name);
        button.set({.on_click = [] {}, .label = "Close", .id = std::string("gallery/popover/button/") + name});
      };
      scope.child<popover::Popover>(props.id).set(props);
    }));
  }
  layout->addStretch();
  return row;
}

}  // namespace ov_gallery
