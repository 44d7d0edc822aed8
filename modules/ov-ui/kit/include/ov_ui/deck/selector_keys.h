// More deck keys: a row of mutually exclusive keys in three looks, the tall
// step key, the trigger key whose lamp flashes for a second after each
// press, and the glyph key with an optional legend.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/deck/glyph_recipe.h"
#include "ov_ui/deck/key_shell.h"

class QHBoxLayout;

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

struct SelectorOption {
  QString label{};
  // Drawn only in the framed look.
  std::optional<QString> detail{};
  std::optional<QString> accessible_label{};
  std::optional<QString> help{};
};

class SelectorKeys : public QWidget {
 public:
  struct Props {
    // None: no option lit.
    std::optional<std::size_t> selected{};
    std::vector<SelectorOption> options{};
    // The row's id; option i is "<id>/<i>".
    std::string id{};
    QString label{};
    std::function<void(std::size_t)> on_select{};
    FeedbackHandler on_feedback{};
    bool disabled = false;
    // In the lamp look, pressing the selected option reports it again.
    bool reselect = false;
    SelectorLook look = SelectorLook::Lamp;
    // The legends as written, not in capitals: units keep their case
    // ("½ s").
    bool as_written = false;
  };

  explicit SelectorKeys(QWidget* parent = nullptr);
  ~SelectorKeys() override;
  void set(Props props);
  // The key of option `index`, for tests; null when there is none.
  QWidget* option_key(std::size_t index) const;

 private:
  class OptionKey;
  void press(std::size_t index);

  Props props_;
  QHBoxLayout* row_;
  std::vector<OptionKey*> keys_;
};

class StepKey : public KeyShell {
 public:
  struct Props {
    FeedbackHandler on_feedback{};
    Handler on_step{};
    QString label{};  // the accessible name
    std::string id{};
    glyph::GlyphKind glyph = glyph::GlyphKind::ChevronUp;
    bool disabled = false;
  };

  explicit StepKey(QWidget* parent = nullptr);
  void set(Props props);

 private:
  Props props_;
  KeyCap* cap_;
  glyph::GlyphIcon* glyph_;
};

class TriggerKey : public KeyShell {
 public:
  struct Props {
    Handler on_press{};
    FeedbackHandler on_feedback{};
    QString label{};  // the accessible name
    std::string id{};
    // The caller's steady state: the lamp glows at 0.6.
    bool lit = false;
    bool disabled = false;
  };

  explicit TriggerKey(QWidget* parent = nullptr);
  void set(Props props);
  bool flashing() const { return flash_->on; }

 private:
  Props props_;
  // Kept with the key, as "<id>/flash" is kept while the key renders.
  std::shared_ptr<FlashState> flash_;
  KeyCap* cap_;
  lights::Led* lamp_;
};

class IconKey : public KeyShell {
 public:
  struct Props {
    Handler on_click{};
    std::optional<QString> help{};
    QString label{};   // the accessible name
    QString legend{};  // may be empty
    std::string id{};
    float width = 24;  // used without a legend
    float height = 24;
    float radius = 3;
    float glyph_size = 10;
    float glyph_weight = 700;
    glyph::GlyphKind glyph = glyph::GlyphKind::Plus;
    bool disabled = false;
  };

  explicit IconKey(QWidget* parent = nullptr);
  void set(Props props);

 private:
  Props props_;
  KeyCap* cap_;
  glyph::GlyphIcon* glyph_;
  DeckText* legend_;
};

}  // namespace ov_ui::deck::keys
