// The simple panel's building blocks: the label line of a control, macro and
// parameter knob columns, a choice cell, a toggle row and rows of four
// cells. Each is made once and set on every render.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/knob_motion.h"

class QHBoxLayout;

namespace ov_ui::deck {
class DeckText;
class Knob;
namespace lights {
class Lamp;
}
namespace keys {
class ToggleKey;
}
}  // namespace ov_ui::deck
namespace ov_ui::hint {
class HintLabel;
}
namespace ov_ui::numeric_entry {
class NumericEntry;
}
namespace ov_ui::rack {
class RackChoice;
}

namespace ov_views::shell::simple {

// The panel's ink for the finish in force.
QColor panel_ink();

// A lamp (dark, amber when lit, green for the second state) and the label in
// capitals with its hint on hover.
class KnobLabel final : public QWidget {
 public:
  struct Props {
    std::string base;  // "simple/<key>"
    std::string label;
    std::string hint;
    bool lit = false;
    bool second = false;
    bool comfortable = false;
  };
  explicit KnobLabel(QWidget* parent = nullptr);
  void set(const Props& props);

 private:
  ov_ui::deck::lights::Lamp* lamp_;
  ov_ui::hint::HintLabel* text_;
};

// A macro knob: its label, the knob and its position in hundredths.
class MacroColumn final : public QWidget {
 public:
  struct Props {
    KnobLabel::Props label;
    double position = 0;
    double home = 0.5;
    std::string value_text;
    std::optional<ov_ui::deck::EditGroup> edit_group;
    std::shared_ptr<ov_ui::deck::KnobCallback> on_change;
    // Makes the knob's wrapper MIDI-learnable.
    std::function<void(QWidget*)> learnable;
  };
  explicit MacroColumn(QWidget* parent = nullptr);
  void set(Props props);

 private:
  KnobLabel* label_;
  QWidget* learn_;
  ov_ui::deck::Knob* knob_;
  ov_ui::deck::DeckText* value_;
};

// A parameter knob: its label, the knob and the typed entry; a right click
// asks for the control menu.
class ParamColumn final : public QWidget {
 public:
  struct Props {
    KnobLabel::Props label;
    double value = 0;
    double default_value = 0;
    double min = 0;
    double max = 1;
    double scale = 1;
    std::string unit;
    std::string value_text;
    bool inactive = false;
    bool changed = false;
    std::optional<ov_ui::deck::EditGroup> edit_group;
    std::shared_ptr<ov_ui::deck::KnobCallback> on_change;
    std::function<void(double)> on_commit;
    std::function<void(QPointF)> on_context;  // window position
    std::function<void(QWidget*)> learnable;
  };
  explicit ParamColumn(QWidget* parent = nullptr);
  void set(Props props);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Props props_;
  KnobLabel* label_;
  QWidget* learn_;
  ov_ui::deck::Knob* knob_;
  ov_ui::numeric_entry::NumericEntry* entry_;
};

// A setting menu: its label over a rack choice.
class ChoiceCell final : public QWidget {
 public:
  struct Props {
    KnobLabel::Props label;
    std::vector<QString> options;
    std::uint32_t selected = 0;
    bool inactive = false;
    std::function<void(std::uint32_t)> on_choose;
  };
  explicit ChoiceCell(QWidget* parent = nullptr);
  void set(Props props);

 private:
  KnobLabel* label_;
  ov_ui::rack::RackChoice* choice_;
};

// A toggle key and its label.
class ToggleRow final : public QWidget {
 public:
  struct Props {
    std::string id;
    std::string label;
    bool on = false;
    // The parameter has no effect in the look: shown unavailable, as a
    // press would change nothing.
    bool inactive = false;
    std::function<void(bool)> on_change;
  };
  explicit ToggleRow(QWidget* parent = nullptr);
  void set(Props props);

 private:
  ov_ui::deck::keys::ToggleKey* key_;
  ov_ui::deck::DeckText* text_;
};

// Four equal cells; cells beyond the given widgets stay empty. A cell whose
// label needs more than its slot takes the room its neighbours leave free,
// as much on each side as it can so that its knob stays over the slot's
// middle, or a few pixels from it. Where that leaves a label short in a row
// with empty cells at its end, the given cells share the row's width equally
// instead when each then shows whole.
QWidget* knob_row(const std::vector<QWidget*>& cells, QWidget* parent);

// Where knob_row puts cells `natural` wide in a row `width` wide: x and width
// of each within the row.
struct CellSpan {
  int x = 0;
  int width = 0;
  bool operator==(const CellSpan&) const = default;
};
std::vector<CellSpan> knob_cells(const std::vector<int>& natural, int width);

}  // namespace ov_views::shell::simple
