// The drawer's style pieces on the control kit: its key (cap, lamp, symbol,
// printed legend, tooltip, focus and accessibility), the symbol canvas and
// the text styles every drawer view prints with.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/palette.h"
#include "ov_views/shell/modulation/symbols.h"

namespace ov_ui::deck {
namespace keys {
class KeyCap;
}
namespace lights {
class Led;
}
}  // namespace ov_ui::deck

namespace ov_views::shell::modulation::style {

// The kit's inks under the names the drawer prints with: light print on the
// black deck, dark on silver; the dim print of captions; the lamp green.
inline QColor ink(ov_ui::deck::Finish finish) { return ov_ui::deck::deck_ink(finish); }
inline QColor muted_ink(ov_ui::deck::Finish finish) { return ov_ui::deck::deck_title_ink(finish); }
inline QColor lamp_green() { return ov_ui::deck::keys::key_lamp_green(); }

// The drawer's value fields, under a knob and beside the amount slider: the
// widest readout a setting can show ("−32.0 levels", "100.2 BPM") fits.
inline constexpr float kValueFieldWidth = 76;

// A symbol drawn in a square of `size` px.
class SymbolView final : public QWidget {
 public:
  explicit SymbolView(QWidget* parent = nullptr);
  void set(DrawerSymbol symbol, float size, QColor color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DrawerSymbol symbol_;
  float size_ = 10;
  QColor color_;
};

class DrawerKey final : public ov_ui::deck::keys::KeyShell {
 public:
  struct Accessibility {
    QString label;
    ov_ui::a11y::Role role = ov_ui::a11y::Role::Button;
    QString value;
  };
  struct Props {
    std::string id{};
    QString legend{};
    std::optional<DrawerSymbol> symbol{};
    std::optional<Accessibility> accessibility{};
    std::optional<QString> tooltip{};
    std::function<void()> on_press{};  // none: inert
    bool on = false;
    bool toggle = false;
    bool compact = false;
    bool disabled = false;
  };
  static ov_ui::a11y::A11yNode a11y_node(const Props& props);

  explicit DrawerKey(QWidget* parent = nullptr);
  void set(Props props);
  const Props& props() const { return props_; }

 private:
  Props props_;
  ov_ui::deck::keys::KeyCap* cap_;
  ov_ui::deck::lights::Led* lamp_;
  SymbolView* symbol_;
  ov_ui::deck::DeckText* legend_;
};

// One line of printed deck lettering: weight 650, width class 115, the text
// as given.
ov_ui::deck::DeckText::Props printed(QString text, float size, float tracking, QColor color);
// Body text (400) and values (500, figures of one width) in the deck face.
ov_ui::deck::DeckText::Props body(QString text, float size, QColor color);
ov_ui::deck::DeckText::Props value(QString text, float size, QColor color);

}  // namespace ov_views::shell::modulation::style
