// The simple deck keys: the push key with its optional lamp, glyph and
// legend, the two-state toggle key, and the check key. Callers render them
// by element id in every frame and hear of presses through their handlers;
// keys never change what they show themselves.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ov_ui/deck/glyph_recipe.h"
#include "ov_ui/deck/key_shell.h"

namespace ov_ui::deck {
class DeckText;
namespace glyph {
class GlyphIcon;
}
namespace lights {
class Led;
}
}  // namespace ov_ui::deck

namespace ov_ui::deck::keys {

// The default lamp of keys and selector rows, and the toggle key's amber.
QColor key_lamp_green();
QColor toggle_lamp_amber();

class Key : public KeyShell {
 public:
  struct Props {
    std::string id{};
    QString label{};  // may be empty
    // Overrides the name the label rules give.
    std::optional<QString> accessible_label{};
    std::optional<QString> help{};
    Handler on_click{};  // none: a read-out, which takes no input
    FeedbackHandler on_feedback{};
    // Replaces the default green lamp.
    std::optional<QColor> lamp_color{};
    bool lit = false;
    // Carries a lamp and reports "On"/"Off"; lit, it shows latched down.
    bool has_lamp = false;
    // A red cap with a white dot; no lamp, no glyph.
    bool accent = false;
    bool compact = false;
    bool disabled = false;
    // Takes the width its parent gives; a longer legend is drawn smaller.
    bool fill = false;
    std::optional<glyph::GlyphKind> icon{};
  };

  explicit Key(QWidget* parent = nullptr);
  void set(Props props);

 private:
  class Dot;
  Props props_;
  KeyCap* cap_;
  Dot* dot_;
  lights::Led* lamp_;
  glyph::GlyphIcon* icon_;
  DeckText* legend_;
};

class ToggleKey : public KeyShell {
 public:
  struct Props {
    std::string id{};
    QString label{};  // the accessible name; not drawn
    std::function<void(bool)> on_change{};
    FeedbackHandler on_feedback{};
    // Replaces the default amber lamp.
    std::optional<QColor> lamp_color{};
    bool on = false;
    bool disabled = false;
  };

  explicit ToggleKey(QWidget* parent = nullptr);
  void set(Props props);

 private:
  Props props_;
  KeyCap* cap_;
  lights::Led* lamp_;
};

class CheckKey : public KeyShell {
 public:
  struct Props {
    FeedbackHandler on_feedback{};
    std::function<void(bool)> on_change{};
    QString label{};
    std::string id{};
    bool checked = false;
    bool disabled = false;
  };

  explicit CheckKey(QWidget* parent = nullptr);
  void set(Props props);

 private:
  Props props_;
  KeyCap* cap_;
  glyph::GlyphIcon* check_;
  DeckText* legend_;
};

}  // namespace ov_ui::deck::keys
