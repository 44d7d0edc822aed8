// The keyboard-shortcut sheet's contents: three columns of titled sections,
// whose rows take their keys live from the key table, so that the sheet
// always shows the bindings in force.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov_ui {
class Action;
}

namespace ov_views::shell::shortcuts {

struct Row {
  enum class Kind : std::uint8_t {
    Actions,  // the keys of each command, in order
    Range,    // the keys of the first and the last command, "1–9"
    Text,     // a fixed key text, for gestures that are no command
  };
  using LabelOf = std::function<std::optional<std::string>(const ov_ui::Action&)>;

  std::string label;
  Kind kind = Kind::Actions;
  std::vector<std::shared_ptr<const ov_ui::Action>> commands{};
  std::string text{};

  // The key text, from the application's key table; none when a command of
  // the row has no binding.
  std::optional<std::string> keys_label() const;
  // The same with the labels `label_of` gives.
  std::optional<std::string> keys_label(const LabelOf& label_of) const;
};

struct Section {
  std::string title;
  std::vector<Row> rows;
};

using Column = std::vector<Section>;

std::array<Column, 3> columns();

}  // namespace ov_views::shell::shortcuts
