// The searchable list behind the modulation target picker (what modulator n
// drives, with recently assigned targets) and the control finder (where a
// control lives on the page, whether it acts now, what it does): entries,
// categories, filtering, the selection and the texts the panel shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/look.h"

namespace orvelune::plugin {

inline constexpr std::size_t kRecentTargetLimit = 12;

struct Target {
  std::int32_t id = 0;  // destination index (picker) or parameter (finder)
  std::string key;
  std::string label;
  std::string category;
  std::string detail;
  std::string search;
};

class TargetPicker {
 public:
  // `slot` 1 … 8: the picker for that modulator; 0: the control finder.
  TargetPicker(int slot, std::int64_t current, std::vector<std::string> recent = {});

  bool isFinder() const { return slot_ == 0; }
  int slot() const { return slot_; }
  const std::vector<Target>& targets() const { return targets_; }
  const std::vector<std::string>& categories() const { return categories_; }
  std::int64_t current() const { return current_; }

  // Shows the entries of `category` that match every term of `search`; the
  // row of the current entry (else the first) becomes selected.
  void filter(const std::string& category, const std::string& search);
  const std::vector<std::size_t>& visible() const { return visible_; }
  std::optional<std::size_t> selectedRow() const { return selected_; }
  void select(std::optional<std::size_t> row);
  // Moves the selection; from none, Down selects the first row.
  void move(int delta);

  std::string windowTitle() const;   // "ORVELUNE · Mod 3" / "ORVELUNE · Find a Control"
  std::string heading() const;       // "CHOOSE TARGET" / "FIND A CONTROL"
  std::string countText() const;     // "529 TARGETS" / "709 CONTROLS"
  std::string emptyText() const;     // shown when no row is
  std::string currentLine() const;   // picker: "Current: …"
  std::string rowTitle(std::size_t row) const;  // "✓  " before the current entry's label
  // Finder: label, location, activity in `look` and help of the selection.
  std::string guideText(const CRTParameters& look) const;

  // The selected entry's id when the user assigns it (finder: none).
  std::optional<std::int32_t> accept() const;

 private:
  int slot_;
  std::int64_t current_;
  std::vector<std::string> recent_;
  std::vector<Target> targets_;
  std::vector<std::string> categories_;
  std::vector<std::size_t> visible_;
  std::optional<std::size_t> selected_;
  std::string category_ = "All";
  std::string search_;
};

// The recently assigned targets' keys, most recent first.
std::vector<std::string> recentTargetKeys();
// Puts the key of destination `target` first (at most 12 kept); Off and
// unknown destinations are not remembered.
void rememberTarget(std::int32_t target);

}  // namespace orvelune::plugin
