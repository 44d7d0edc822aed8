// The hint card and the one floating window that shows it for the whole
// application, on the platform's hint panel (UiPlatform::global()).
#pragma once

#include <QRectF>
#include <QWidget>
#include <optional>
#include <string_view>

#include "ov_ui/hint/hint.h"

class QFont;

namespace ov_ui::hint {

// The card's sections, each in its own face of the deck typeface.
enum class CardSection : std::uint8_t { Title, Body, Detail, Gesture };
QFont card_font(CardSection section);
float card_line_height(CardSection section);

// Visual lines of `text` in `font`, wrapped at the card's 224 px: over its
// hard lines, the wrap points plus one each.
int visual_lines(std::string_view text, const QFont& font);
// The card's height for `hint`, measured as the card draws it (the title in
// capitals).
float measure_card(const Hint& hint);

// The view inside the hint window.
class HintCard final : public QWidget {
 public:
  explicit HintCard(std::optional<Hint> hint = std::nullopt, QWidget* parent = nullptr);
  void set_hint(std::optional<Hint> hint);
  const std::optional<Hint>& hint() const { return hint_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<Hint> hint_;
};

struct HintPanel {
  // Shows `hint`'s card beside `anchor` (in `window`'s coordinates), on
  // `side`. Nothing when the platform places the anchor on no screen.
  static void show(const Hint& hint, QRectF anchor, HintSide side, QWidget* window);
  // The application's hint window, once a card was shown.
  static HintCard* window();
};

}  // namespace ov_ui::hint
