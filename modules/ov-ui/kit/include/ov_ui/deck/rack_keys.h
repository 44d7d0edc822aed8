// The keys that open and close parts of the control rack, and the small
// glyph keys of the deck: the rack section's header key (lamp, count of
// active controls, chevron), the heading row of a family of stages with
// its collapsed summary, and the deck key with its activity lamp.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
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
class Lamp;
class TextReadout;
}  // namespace lights
}  // namespace ov_ui::deck

namespace ov_ui::deck::keys {

class RackSectionKey : public KeyShell {
 public:
  struct Props {
    FeedbackHandler on_feedback{};
    Handler on_toggle{};
    std::uint64_t active = 0;  // active controls in the section
    QString label{};           // the section title
    std::string id{};
    bool expanded = false;
    // The section lamp is green (always lit) instead of amber.
    bool green = false;
    // Shows "HIDE" or "SHOW".
    bool show_action = false;
  };

  explicit RackSectionKey(QWidget* parent = nullptr);
  void set(Props props);

 private:
  Props props_;
  KeyCap* cap_;
  lights::Lamp* lamp_;
  DeckText* title_;
  QWidget* active_group_;
  lights::TextReadout* readout_;
  DeckText* action_;
  glyph::GlyphIcon* chevron_;
};

class FamilyKey : public KeyShell {
 public:
  struct Props {
    // Listed in the collapsed summary.
    QStringList stages{};
    std::string id{};
    QString label{};  // the family title
    Handler on_click{};
    std::uint64_t total = 0;
    std::uint64_t in_use = 0;
    // Shown instead of the drawn title; the key takes it.
    QPointer<QWidget> title{};
    FeedbackHandler on_feedback{};
    std::optional<QString> help{};
    bool collapsed = false;
    bool green = false;
    // Title size 8 instead of 7.
    bool large = false;
    // A dot after the drawn title: something in the family differs from
    // the look as stored.
    bool marked = false;
  };

  explicit FamilyKey(QWidget* parent = nullptr);
  void set(Props props);

 private:
  class Rule;
  Props props_;
  glyph::GlyphIcon* chevron_;
  QWidget* title_box_;
  DeckText* title_;
  QPointer<QWidget> custom_title_;
  Rule* rule_;
  DeckText* summary_;
  lights::Lamp* lamp_;
};

class DeckKey : public KeyShell {
 public:
  struct Props {
    Handler on_click{};
    FeedbackHandler on_feedback{};
    std::optional<QString> help{};
    QString label{};  // the accessible name
    std::string id{};
    glyph::GlyphKind glyph = glyph::GlyphKind::Plus;
    bool active = false;
    bool wide = false;
    bool disabled = false;
  };

  explicit DeckKey(QWidget* parent = nullptr);
  void set(Props props);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place_lamp();
  Props props_;
  KeyCap* cap_;
  glyph::GlyphIcon* glyph_;
  lights::Led* lamp_;
};

}  // namespace ov_ui::deck::keys
