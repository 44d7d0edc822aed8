// The Appearance page's own pieces: a finish card with its faceplate
// swatches, the surround colour's swatch, and a switch with its title and
// help line.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "ov_ui/deck/keys.h"
#include "ov_ui/update.h"
#include "ov_views/shell/setup/clickable.h"

namespace ov_ui::deck {
class DeckText;
namespace lights {
class Led;
}
}  // namespace ov_ui::deck

namespace ov_views::shell::setup {
namespace kit {
class Paragraph;
}

namespace pages {

// A square sample of the faceplate in one finish, with a knob on it.
class FinishSwatch final : public QWidget {
 public:
  explicit FinishSwatch(bool black, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool black_;
};

// A card that chooses a finish: its swatches, its name beside a lamp and,
// for System, what the desktop shows now. The chosen card has an amber
// border.
class FinishCard final : public Clickable {
 public:
  struct Props {
    QString label;
    bool system = false;  // both swatches and the caption
    bool black = false;   // the one swatch otherwise
    bool selected = false;
    bool system_dark = false;
    bool dark = false;
    std::function<void()> on_click;
  };
  explicit FinishCard(QWidget* parent = nullptr);
  ~FinishCard() override;
  void set(Props props);

 protected:
  void activated(std::optional<ov_ui::ClickSource> source) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  FinishSwatch* silver_;
  FinishSwatch* black_;
  ov_ui::deck::lights::Led* led_;
  ov_ui::deck::DeckText* title_;
  ov_ui::deck::DeckText* caption_;
};

// A square of the surround colour with its label; a click opens the panel.
class ColorSwatch final : public Clickable {
 public:
  explicit ColorSwatch(QWidget* parent = nullptr);
  ~ColorSwatch() override;
  void set(QColor color, bool dark, std::function<void()> on_click);

 protected:
  void activated(std::optional<ov_ui::ClickSource> source) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  std::function<void()> on_click_;
  ov_ui::deck::DeckText* label_;
};

// A switch with a green lamp, then its title and a help line.
class ToggleRow final : public QWidget {
 public:
  struct Props {
    std::string id;  // the switch's
    QString title;
    QString help;
    bool on = false;
    bool dark = false;
    std::function<void(bool)> on_change;
    bool disabled = false;
  };
  explicit ToggleRow(QWidget* parent = nullptr);
  void set(Props props);

 private:
  ov_ui::deck::keys::ToggleKey* key_;
  ov_ui::deck::DeckText* title_;
  kit::Paragraph* help_;
};

}  // namespace pages
}  // namespace ov_views::shell::setup
