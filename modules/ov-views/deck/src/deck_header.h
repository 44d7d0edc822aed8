// The strip across the top of the main deck: the logotype, the interface-mode
// switch, the finder key, undo and redo, the keys of other views, the
// picture-only and setup keys and the export or record key. It is also the
// window's title bar: a drag in it moves the window, a double click zooms it.
#pragma once

#include <QWidget>
#include <vector>

#include "ov_ui/update.h"

class QHBoxLayout;

namespace ov_ui::deck {
class DeckText;
}

namespace ov_views::shell {

class Deck;
namespace theme {
class PanelKeyView;
}

struct HeaderProps {
  int width = 0;  // the window's
  bool dark = false;
  bool can_undo = false;
  bool can_redo = false;
  bool palette = false;       // the deck has a command palette
  bool palette_open = false;
  bool picture_only = false;  // the picture-only window shows the picture
  bool simple = true;
  bool live = false;          // a live source drives the picture
  // Other views' keys, where the deck has them.
  QWidget* source_button = nullptr;
  QWidget* midi_button = nullptr;
  QWidget* export_button = nullptr;
  QWidget* record_key = nullptr;
};

class DeckHeader : public QWidget {
 public:
  DeckHeader(Deck& deck, QWidget* parent);
  void render(const HeaderProps& props);
  bool drag_armed() const { return drag_armed_; }
  void disarm() { drag_armed_ = false; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void press_feedback();

  void place(QWidget* key, int index);

  Deck& deck_;
  QHBoxLayout* row_;
  ov_ui::deck::DeckText* name_;
  ov_ui::deck::DeckText* subtitle_;
  ov_ui::deck::DeckText* model_line_;
  QWidget* subtitles_;
  QWidget* modes_;
  theme::PanelKeyView* simple_;
  theme::PanelKeyView* full_;
  theme::PanelKeyView* finder_;
  theme::PanelKeyView* undo_;
  theme::PanelKeyView* redo_;
  theme::PanelKeyView* viewer_;
  theme::PanelKeyView* setup_;
  ov_ui::Subscription mode_help_;
  bool drag_armed_ = false;
};

}  // namespace ov_views::shell
