// The palette's element: a backdrop over its window holding the card, drawn
// from the palette's state on every render.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QHBoxLayout;

namespace ov_ui {
class ElementScope;
namespace text_editor {
class TextEditorView;
}
namespace deck {
class DeckText;
namespace lights {
class Led;
}
namespace keys {
class Key;
}
}  // namespace deck
}  // namespace ov_ui

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace ov_views::shell::command_palette {

class CommandPalette;

class PaletteView final : public QWidget {
 public:
  explicit PaletteView(CommandPalette& palette);
  ~PaletteView() override;

  ov_ui::text_editor::TextEditorView* search_field() const { return search_; }
  // Covers `window` and shows itself above the window's other children.
  void show_in(QWidget* window);
  void render();
  void scroll_to_top();
  // Brings the row of this entry position into view.
  void scroll_to(std::size_t position);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  struct Frame;
  // A section title, a row or the message of an empty list, in the list's
  // coordinates.
  struct Placed {
    enum class Kind : std::uint8_t { Title, Row, Message };
    Kind kind;
    int y;
    int height;
    std::size_t index;  // the section of a title, the entry position of a row
  };

 private:
  class Card;
  class LegendItem;
  void render_list();
  void place_visible();
  void render_legend();

  CommandPalette& palette_;
  Card* card_;
  ov_ui::deck::DeckText* title_;
  ov_ui::deck::DeckText* subtitle_;
  ov_ui::deck::lights::Led* preview_led_;
  ov_ui::deck::DeckText* preview_label_;
  QWidget* glass_;
  ov_ui::deck::DeckText* search_glyph_;
  ov_ui::text_editor::TextEditorView* search_;
  ov_ui::deck::keys::Key* clear_;
  std::vector<ov_ui::deck::keys::Key*> scope_keys_;
  QScrollArea* list_;
  QWidget* list_content_;
  std::unique_ptr<ov_ui::ElementScope> rows_;
  std::shared_ptr<const Frame> frame_;
  LegendItem* enter_;
  LegendItem* tabs_;
  QWidget* adjust_;
  std::vector<QWidget*> legend_items_;
  QHBoxLayout* first_legend_;
  QHBoxLayout* second_legend_;
};

}  // namespace ov_views::shell::command_palette
