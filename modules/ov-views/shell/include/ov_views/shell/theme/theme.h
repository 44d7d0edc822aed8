// The small pieces views dress their panels with: the panel key (a key on a
// faceplate with a lamp, an icon and a legend), its help tip, the panel
// faceplate and the printed box.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "ov_ui/deck/glyph.h"
#include "ov_ui/update.h"
#include "ov_views/shell/chrome/icons.h"

namespace ov_ui::deck {
class DeckText;
namespace keys {
class Key;
class KeyCap;
class KeyBodyEffect;
}  // namespace keys
namespace lights {
class Led;
}
namespace surfaces {
class PrintedBox;
}
}  // namespace ov_ui::deck

namespace ov_views::shell::theme {

// The legend's ink on the dark and the silver finish.
QColor legend_color(bool dark);

// What a panel key can show beside its legend.
using PanelIcon =
    std::variant<ov_ui::deck::glyph::GlyphIcon::Props, chrome::SlidersIcon::Props, chrome::UndoRedoIcon::Props>;

// A panel key as its caller describes it in each render.
struct PanelKey {
  std::function<void()> on_click;
  // With an icon the key is drawn whole here; without one it is the kit's
  // deck key.
  std::optional<PanelIcon> icon;
  // The name announced; the label when absent.
  std::optional<QString> a11y_label;
  std::string id;
  QString label;  // shown in capitals
  bool dark = false;
  bool on = false;
  bool toggle = false;
  bool compact = false;
  bool disabled = false;

  // The help text: a tooltip, and the key's accessible description.
  PanelKey& help(QString text) {
    help_text = std::move(text);
    return *this;
  }
  std::optional<QString> help_text;
};

// The help tip's card: at most 300 px wide, the text wrapping inside it.
class HelpTip : public QWidget {
 public:
  explicit HelpTip(QString text, QWidget* parent = nullptr);
  QString text() const;
  // As wide as its longest line, and as high as all its lines wrapped there.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A help tooltip for an element: after the usual tooltip delay a new
// HelpTip with the text shows by the pointer, and it goes when the pointer
// leaves the element. Keep the subscription while the element shows it.
ov_ui::Subscription help(QWidget* element, QString text);

// A panel key rendered by element id (ElementScope::child<PanelKeyView>).
class PanelKeyView : public QWidget {
 public:
  explicit PanelKeyView(QWidget* parent = nullptr);
  ~PanelKeyView() override;
  void set(PanelKey key);
  // Held down by the pointer (drawn 1 px lower).
  bool held() const { return held_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render_full();
  void render_plain();
  void set_held(bool held);
  void place_body();
  bool clickable() const { return key_.on_click && !key_.disabled; }

  PanelKey key_;
  QWidget* body_ = nullptr;
  ov_ui::deck::keys::KeyBodyEffect* effect_ = nullptr;
  ov_ui::deck::keys::KeyCap* cap_ = nullptr;
  ov_ui::deck::lights::Led* led_ = nullptr;
  QPointer<QWidget> icon_;
  ov_ui::deck::DeckText* legend_ = nullptr;
  QWidget* ring_ = nullptr;
  ov_ui::deck::keys::Key* plain_ = nullptr;
  std::optional<std::size_t> icon_kind_;
  bool held_ = false;
  ov_ui::Subscription keys_;
  std::optional<bool> keys_opted_out_;
  ov_ui::Subscription click_;
  ov_ui::Subscription tooltip_;
  std::optional<QString> tooltip_text_;  // of `tooltip_`
  std::optional<std::pair<bool, ov_ui::deck::Finish>> ring_drawn_;  // focus shown and finish, as last rendered
};

// Fills its parent with the deck's faceplate of the given finish, below the
// parent's other children.
class PanelFaceplate : public QWidget {
 public:
  PanelFaceplate(bool dark, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool dark_;
};
PanelFaceplate* panel_faceplate(bool dark, QWidget* parent);

// The kit's printed box titled `title` with `content` as its only child.
ov_ui::deck::surfaces::PrintedBox* printed_box(QString title, QWidget* content, QWidget* parent = nullptr);

}  // namespace ov_views::shell::theme
