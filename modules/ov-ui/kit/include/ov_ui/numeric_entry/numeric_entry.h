// The click-to-type number field. Closed it shows the value as a small lit
// readout; a click, Return or Space (or a linked control) opens a text
// editor holding the value with two decimals, all selected. Return, Tab or
// focus moving away applies a changed number in range; Escape cancels;
// anything else keeps the editor open with a red border and the reason in a
// popover. The owner hears of each step through one callback.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/entry_link.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/numeric/numeric_text.h"

namespace ov_ui::deck {
class FocusRing;
}

namespace ov_ui::numeric_entry {

struct NumericEntryEvent {
  enum class Kind { Began, Committed, Invalid, Cancelled };
  Kind kind = Kind::Began;
  double value = 0;      // Committed: the new model value
  std::string message;   // Invalid: why the text was refused
  bool operator==(const NumericEntryEvent&) const = default;

  static NumericEntryEvent began() { return {Kind::Began, 0, {}}; }
  static NumericEntryEvent committed(double value) { return {Kind::Committed, value, {}}; }
  static NumericEntryEvent invalid(std::string message) { return {Kind::Invalid, 0, std::move(message)}; }
  static NumericEntryEvent cancelled() { return {Kind::Cancelled, 0, {}}; }
};

class NumericEntry final : public QWidget {
 public:
  struct Props {
    std::string id;
    QString label;
    numeric::Range range;  // lower ≤ upper
    double value = 0;
    // Shown and typed numbers are the model value × scale, in `unit`.
    double scale = 1.0;
    std::string unit;
    // Shown while closed instead of the formatted value.
    std::optional<QString> display_text;
    std::function<void(const NumericEntryEvent&)> on_event;
    // Settling the group applies the typed text, as Return does.
    std::optional<deck::EditGroup> edit_group;
    // Lets another control open this entry; the entry then takes no Tab stop.
    std::optional<deck::EntryLink> link;
    int tab_index = 0;
    float width = 52;
    float height = 17;
    float font_size = 12;
    bool bright = true;
    bool disabled = false;
  };

  // The closed field's text: `display_text`, else the value with 0 to 3
  // decimals as the range is wide (≥ 100, ≥ 10, ≥ 2, narrower).
  static QString shown_text(const Props& props);
  static a11y::A11yNode closed_a11y_node(const Props& props);

  // The text the closed field shows, and the width it needs with the
  // field's margins: wider than the field, it is cut at both sides.
  QString closed_text() const;
  float natural_width() const;

  explicit NumericEntry(QWidget* parent = nullptr);
  ~NumericEntry() override;
  void set(Props props);

  bool editing() const;
  // The open editor's widget, else null.
  QWidget* editor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class State;
  // What the closed field's paint reads but its size and hover.
  struct Drawn {
    QString text;
    float font_size = 0;
    bool error = false;
    bool editing = false;
    bool disabled = false;
    bool bright = false;
    bool operator==(const Drawn&) const = default;
  };
  Drawn drawn() const;
  void render();

  std::shared_ptr<State> state_;
  QPointer<deck::FocusRing> ring_;
  ElementScope overlays_;
  Subscription keys_;
  bool hovered_ = false;
  std::optional<Drawn> drawn_;  // as the last paint drew it
};

}  // namespace ov_ui::numeric_entry
