// The colour field: closed it shows "#RRGGBB" on a dark plate; a click,
// Return or the accessibility press opens a text editor on it, all
// selected. Return, focus moving away or a press outside applies six hex
// digits (with or without "#"); anything else keeps the editor open with
// the reason; Escape cancels. The owner hears only of a new colour.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/update.h"

namespace ov_ui::deck {
class FocusRing;
}

namespace ov_ui::hex_entry {

inline constexpr const char* kInvalidHex = "Enter six hex digits, such as #FF8040. Your previous color is unchanged.";

// "ff8040", "#FF8040" → 0xFF8040; nothing for anything else.
std::optional<std::uint32_t> parse_hex_color(const QString& typed);
// 0x00FF00 → "#00FF00".
QString hex_text(std::uint32_t color);

class HexEntry final : public QWidget {
 public:
  struct Props {
    std::string id;
    QString text;  // the colour as shown, normally "#RRGGBB"
    std::function<void(std::uint32_t)> on_change;
    // Settling the group applies the typed text.
    std::optional<deck::EditGroup> edit_group;
    bool disabled = false;
  };

  explicit HexEntry(QWidget* parent = nullptr);
  ~HexEntry() override;
  void set(Props props);

  bool editing() const;
  QWidget* editor() const;
  // The colour text the field shows now (the last applied one).
  const QString& text() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  class State;
  void render();

  std::shared_ptr<State> state_;
  QPointer<deck::FocusRing> ring_;
  Subscription keys_;
  Subscription press_;
  // While editing: presses anywhere in the application.
  std::unique_ptr<QObject> press_outside_;
};

}  // namespace ov_ui::hex_entry
