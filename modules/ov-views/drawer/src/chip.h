// A smoked-glass chip that opens something: the route's source and
// destination, pressed with the pointer or as a key.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "ov_ui/update.h"
#include "ov_views/shell/modulation/symbols.h"

class QBoxLayout;

namespace ov_ui::deck {
class DeckText;
namespace surfaces {
class SmokedGlass;
}
namespace glyph {
class GlyphIcon;
}
}  // namespace ov_ui::deck

namespace ov_views::shell::modulation {

namespace style {
class SymbolView;
}

class Chip final : public QWidget {
 public:
  struct Props {
    std::string id;
    QString name;   // accessible name
    QString value;  // accessible value
    std::optional<style::DrawerSymbol> symbol;
    QString first;                  // the display line, ending in an ellipsis when the chip is short of room
    bool first_is_display = true;   // else body text
    std::optional<QString> second;  // the quieter line under it
    int min_width = 0;
    int max_width = QWIDGETSIZE_MAX;
    // Where the pointer pressed, in window coordinates.
    std::function<void(QPointF)> on_press;
  };
  explicit Chip(QWidget* parent = nullptr);
  ~Chip() override;
  void set(Props props);
  // No wider than it must be: every row then shares its room alike, and a
  // long name gives way inside the chip.
  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class ElidedLine;

  Props props_;
  ov_ui::deck::surfaces::SmokedGlass* glass_;
  style::SymbolView* symbol_;
  ElidedLine* first_;
  ov_ui::deck::DeckText* second_;
  ov_ui::deck::glyph::GlyphIcon* chevron_;
  ov_ui::Subscription keys_;
  ov_ui::Subscription click_;
};

}  // namespace ov_views::shell::modulation
