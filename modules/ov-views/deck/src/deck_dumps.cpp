// The interface dumps the launch options ask for: the deck window's
// accessibility tree, and its readable texts with their boxes.
#include <QAccessible>
#include <nlohmann/json.hpp>

#include "ov_views/shell/deck.h"
#include "ov_views/shell/shell_window.h"

namespace ov_views::shell {

using accessibility::Json;

// Every failure comes back as text. A null window and one that is already gone give the same
// message, and both are tested before Qt is asked for anything.
ov_core::Result<void, std::string> Deck::activate_accessibility() {
  if (!window_ || window_->gone()) return ov_core::err(std::string("window not found"));
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window_);
  if (root == nullptr) return ov_core::err(std::string("the deck's window has no accessible content"));
  // Asking for the children makes Qt build the tree.
  for (int i = 0; i < root->childCount(); ++i) root->child(i);
  return {};
}

// Builds the part that both dumps share: which deck this is and where its window lies. Each dump
// then adds its own key to the entry.
ov_core::Result<Json, std::string> Deck::window_entry() {
  if (!window_ || window_->gone()) return ov_core::err(std::string("window not found"));
  const Frame frame = window_->frame();
  Json entry = Json::object();
  entry["id"] = viewer_ ? "viewer" : "deck";
  entry["frame"] = accessibility::frame_json(QRectF(frame.x, frame.y, frame.width, frame.height));
  return entry;
}

// The window is checked before the tree is captured, and the first error ends the dump, so no
// partial result is returned.
ov_core::Result<Json, std::string> Deck::accessibility_dump() {
  auto entry = window_entry();
  if (!entry) return ov_core::err(entry.error());
  auto tree = accessibility::capture(this);
  if (!tree) return ov_core::err(tree.error());
  (*entry)["tree"] = std::move(*tree);
  // An array holding one entry, since a deck describes only its own window.
  return Json{{"windows", Json::array({std::move(*entry)})}};
}

// Captures the whole tree as the other dump does, but keeps only the texts collected from it.
ov_core::Result<Json, std::string> Deck::text_dump() {
  auto entry = window_entry();
  if (!entry) return ov_core::err(entry.error());
  auto tree = accessibility::capture(this);
  if (!tree) return ov_core::err(tree.error());
  Json texts = Json::array();
  accessibility::text_nodes(*tree, texts);
  (*entry)["text"] = std::move(texts);
  return Json{{"windows", Json::array({std::move(*entry)})}};
}

}  // namespace ov_views::shell
