/*
 * Keeps one top-level widget as the main window and answers dump requests from its accessibility
 * tree. open_main makes the widget and records it in main_, which the reopen, activation and dump
 * calls then test. main_ is a QPointer that turns null once the widget is deleted, so a closed
 * window reads as no window.
 */
#include "plain_window_set.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <cstdio>

#include "ov_ui/dump.h"
#include "session_urls.h"
#include "ov_ui/window.h"

namespace ov_app {

namespace {

// The size when no frame is given, as when reopen makes a new window.
constexpr int kMainWidth = 1280;
constexpr int kMainHeight = 800;

// Walks depth first, a node before its children. A node with name "Play" and value "On" adds two
// entries with the same frame, name first; a missing, empty or non-string field adds none, and a
// node without a rect gets a null frame.
void collect_texts(const nlohmann::json& node, nlohmann::json& out) {
  for (const char* field : {"name", "value"}) {
    const auto text = node.find(field);
    if (text != node.end() && text->is_string() && !text->get<std::string>().empty())
      out.push_back({{"text", *text}, {"frame", node.value("rect", nlohmann::json())}});
  }
  if (const auto children = node.find("children"); children != node.end() && children->is_array())
    for (const auto& child : *children) collect_texts(child, out);
}

}  // namespace

nlohmann::json accessible_texts(const nlohmann::json& tree) {
  nlohmann::json texts = nlohmann::json::array();
  collect_texts(tree, texts);
  return texts;
}

ov_core::Result<QWidget*, std::string> PlainWindowSet::open_main(const std::optional<std::array<float, 4>>& frame) {
  auto* window = new QWidget;
  // An accepted close deletes the widget, which clears main_ and lets reopen build a new one.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle("Orvelune");
  window->setObjectName("main-window");
  QRect geometry(0, 0, kMainWidth, kMainHeight);
  if (frame) {
    geometry = QRect(int((*frame)[0]), int((*frame)[1]), int((*frame)[2]), int((*frame)[3]));
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    geometry.moveCenter(screen->availableGeometry().center());
  }
  window->setGeometry(geometry);
  ov_ui::adopt_window(window);
  window->show();
  main_ = window;
  return window;
}

Status PlainWindowSet::open_setup(std::string_view page) {
  return ov_core::err("the Setup window is not part of this build (page " + std::string(page) + ")");
}

void PlainWindowSet::open_urls(const desktop::UrlBatch& urls) { open_session_urls(host_, urls); }

void PlainWindowSet::reopen() {
  if (main_) {
    // A plain show() would leave a minimised window minimised.
    main_->showNormal();
    main_->raise();
    main_->activateWindow();
  } else if (auto opened = open_main(std::nullopt); !opened) {
    std::fprintf(stderr, "orvelune: window: %s\n", opened.error().c_str());
  }
}

Status PlainWindowSet::activate_accessibility() {
  if (!main_) return ov_core::err(std::string(ov_ui::kWindowNotFound));
  return {};
}

ov_core::Result<nlohmann::json, std::string> PlainWindowSet::accessibility_dump() {
  if (!main_) return ov_core::err(std::string(ov_ui::kWindowNotFound));
  // With exceptions off, malformed text gives a discarded value instead of a throw.
  const auto tree = nlohmann::json::parse(ov_ui::ui_dump(main_), nullptr, false);
  if (tree.is_discarded()) return ov_core::err(std::string("the accessibility tree is not JSON"));
  return tree;
}

ov_core::Result<nlohmann::json, std::string> PlainWindowSet::text_dump() {
  auto tree = accessibility_dump();
  if (!tree) return ov_core::err(tree.error());
  return accessible_texts(*tree);
}

}  // namespace ov_app
