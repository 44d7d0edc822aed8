// The keyboard-shortcut sheet: a faceplate panel over the deck listing the
// shortcuts in force in three columns, with "Done" and Escape to close it.
// The deck creates it, opens it from its show handlers and presents it in
// the sheet container while it is open.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "ov_ui/update.h"

namespace ov_ui {
struct KeyDown;
class DispatchContext;
}  // namespace ov_ui

namespace ov_ui::deck {
class DeckText;
namespace keys {
class Key;
}
namespace surfaces {
class Faceplate;
}
}  // namespace ov_ui::deck

class QHBoxLayout;
class QScrollArea;

namespace ov_views::shell::shortcuts {

class ShortcutSheet final : public QWidget {
 public:
  // `press_feedback` plays the Done key's press through the model host.
  explicit ShortcutSheet(std::function<void()> press_feedback = {}, QWidget* parent = nullptr);
  ~ShortcutSheet() override;

  bool is_open() const { return open_; }
  // Opening and closing tell the observers, after the update, so that the
  // deck draws again.
  void set_open(bool open);
  ov_ui::Subscription observe(std::function<void()> changed) { return changed_.subscribe(std::move(changed)); }

  // Draws the panel for a window of `window_size`, in the kit's finish: as
  // wide as the window less 24 px, at most 1000 px, and at most the window's
  // height less 74 px tall; the list scrolls when the columns need more.
  void render(QSize window_size);

  // The arrows, Page Up and Down, Home and End scroll the list while the
  // sheet shows, with the focus in the sheet or on `holder`, the container
  // that takes the focus when the sheet opens.
  void scroll_keys_from(QWidget* holder);

  static constexpr int kTopMargin = 62;

 private:
  void build_columns();
  void scroll_by_key(const ov_ui::KeyDown& key, ov_ui::DispatchContext& context);

  std::function<void()> press_feedback_;
  bool open_ = false;
  ov_ui::EventEmitter<> changed_;
  ov_ui::Subscription dismiss_;
  ov_ui::Subscription scroll_keys_;
  ov_ui::Subscription holder_keys_;
  ov_ui::deck::surfaces::Faceplate* plate_;
  QHBoxLayout* header_;
  ov_ui::deck::DeckText* title_;
  ov_ui::deck::keys::Key* done_;
  ov_ui::deck::DeckText* note_;
  QScrollArea* list_;
  QWidget* columns_;
};

}  // namespace ov_views::shell::shortcuts
