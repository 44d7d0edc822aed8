// One tile of the library: a card's 16:9 preview with its title, the lamp of
// an edited current look, the variant keys of a family and the favourite
// star. Everything that outlives a render lives in the library.
#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/update.h"
#include "ov_views/shell/library/look_library.h"

namespace ov_ui::deck::lights {
class Lamp;
}

namespace ov_views::shell::library {

class LookTile;

struct TileVariant {
  std::size_t index = 0;
  std::string id;
  QString variant;
  bool current = false;
};

struct TileProps {
  std::string id;
  QString name;
  QString summary;
  QString title;
  std::vector<TileVariant> variants;  // empty for a single look
  std::size_t card_index = 0;         // the look the pointer previews
  std::size_t position = 0;
  std::string slot_key;
  QImage thumbnail;      // null while none has arrived
  bool waiting = false;  // asked of the engine and not answered yet
  float width = 188;
  bool current = false;
  bool edited = false;
  bool favourite = false;
  bool renaming = false;
};

// The face: the frame with the picture, and the title row.
class TileFace final : public QWidget {
 public:
  TileFace(LookTile& tile);
  void set(const TileProps& props);
  static constexpr int kTitleHeight = 15;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void record_bounds();

  LookTile& tile_;
  TileProps props_;
  ov_ui::deck::lights::Lamp* lamp_;
  QWidget* star_;
  std::optional<QPointF> press_at_;
  std::vector<ov_ui::Subscription> listeners_;
  ov_ui::Subscription help_;
};

class LookTile final : public QWidget {
 public:
  explicit LookTile(LookLibrary& library);
  void set(TileProps props);
  const TileProps& props() const { return props_; }
  LookLibrary& library() { return library_; }
  bool hovered() const { return hovered_; }
  QWidget* face() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  LookLibrary& library_;
  TileProps props_;
  TileFace* face_;
  QWidget* rename_row_;
  QWidget* variant_row_;
  std::vector<QWidget*> variant_keys_;
  bool hovered_ = false;
};

}  // namespace ov_views::shell::library
