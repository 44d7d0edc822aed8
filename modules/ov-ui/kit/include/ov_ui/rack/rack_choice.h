// The deck's option selector: a key-cap button showing the current option
// ("Choose…" when none matches) that opens a compact popover listing the
// options under a printed heading, grouped under small headings. The caller
// owns the value: the choice shows the option whose value it is given and
// reports the value picked. Up and Down move the highlight (no wrap),
// Return or a click picks, Escape or a press outside closes.
#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/element_scope.h"
#include "ov_ui/update.h"

namespace ov_ui::deck {
class DeckText;
namespace keys {
class KeyCap;
class KeyBodyEffect;
}  // namespace keys
}  // namespace ov_ui::deck

namespace ov_ui::rack {

struct ChoiceOption {
  QString label;   // drawn as given
  QString detail;  // a second line; empty for none
  QString group;   // consecutive options of one non-empty group share a heading
  std::uint32_t value = 0;
};

// The list's rows: group headings (24 high) and options (34, or 54 with a
// detail), and where each option's row is.
struct ChoiceRows {
  struct Row {
    std::optional<std::size_t> option;  // none: a heading
    QString heading;
    int height = 0;
  };
  std::vector<Row> rows;
  std::vector<std::size_t> option_row;  // per option
  int height = 0;                       // all rows, at most kChoiceListCap
};
inline constexpr int kChoiceListCap = 370;
ChoiceRows plan_choice_rows(const std::vector<ChoiceOption>& options);

class RackChoice final : public QWidget {
 public:
  struct Props {
    std::vector<ChoiceOption> options;
    // The button's width; else its content's, at least 64.
    std::optional<float> width;
    std::string id;
    QString label;  // the setting's name: the button's and the list's
    std::function<void(std::uint32_t)> on_change;
    std::uint32_t selected = 0;
    bool disabled = false;
  };

  explicit RackChoice(QWidget* parent = nullptr);
  ~RackChoice() override;
  void set(Props props);

  bool is_open() const;
  // The keyboard highlight in the open list (an option's position).
  std::size_t highlighted() const;
  // The open list, else null.
  QWidget* list() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class State;
  class List;
  class OptionRow;
  class ClipBox;
  class FocusBorder;
  // What the button's paint reads but its size.
  struct Drawn {
    QString shown;
    bool open = false;
    bool disabled = false;
    bool focus_visible = false;
    int finish = 0;
    bool operator==(const Drawn&) const = default;
  };
  Drawn drawn() const;
  void render();
  void render_list(ElementScope& inside);

  std::shared_ptr<State> state_;
  std::optional<Drawn> drawn_;  // as the last paint drew it
  deck::keys::KeyCap* cap_;
  deck::keys::KeyBodyEffect* effect_;
  deck::DeckText* text_;
  ClipBox* text_box_;
  QWidget* divider_;
  QWidget* chevron_;
  FocusBorder* border_;
  ElementScope overlays_;
  std::vector<Subscription> listeners_;
  bool pressed_ = false;
};

}  // namespace ov_ui::rack
