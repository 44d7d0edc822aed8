// What the kit's view tests share: the deck faces, and pictures of what a
// widget or a painting function puts on a transparent canvas.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "ov_ui/deck/typography.h"
#include "ov_ui/dump.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace ov_ui::deck::testing {

inline void require_fonts() {
  const auto registered = register_fonts();
  ASSERT_TRUE(registered.ok()) << registered.error();
}

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { require_fonts(); }
};

// `widget` and its children painted on transparent pixels (no background).
inline QImage render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// What `paint` draws on a transparent canvas of `size`.
inline QImage draw(QSize size, const std::function<void(QPainter&)>& paint) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter);
  return image;
}

// Straight (not premultiplied) colour.
inline QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// The smallest rectangle holding every pixel that is not transparent.
inline QRect ink_bounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// The UI dump's node of `id` in `window`'s tree; a test failure and null
// when there is none.
inline nlohmann::json dump_node(QWidget* window, std::string_view id) {
  std::optional<nlohmann::json> found;
  const auto walk = [&](const auto& self, const nlohmann::json& node) -> void {
    if (found) return;
    if (node.value("id", "") == id) found = node;
    for (const auto& child : node["children"]) self(self, child);
  };
  walk(walk, nlohmann::json::parse(ov_ui::ui_dump(window)));
  if (!found) ADD_FAILURE() << "no node " << id << " in the dump";
  return found.value_or(nlohmann::json());
}

// The descendants of `widget` of kit class T (qobject_cast does not know
// the kit's classes, which carry no meta-object of their own).
template <class T>
std::vector<T*> kit_children(QWidget* widget) {
  std::vector<T*> found;
  for (auto* child : widget->findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
  return found;
}
template <class T>
T* kit_child(QWidget* widget) {
  auto found = kit_children<T>(widget);
  return found.empty() ? nullptr : found.front();
}

inline bool has_state(const nlohmann::json& node, std::string_view state) {
  for (const auto& item : node["states"])
    if (item == state) return true;
  return false;
}

}  // namespace ov_ui::deck::testing
