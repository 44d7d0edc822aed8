// Lets one control open another's numeric entry: a knob opens the entry
// beside it on Return. The owner makes an empty link and hands copies to
// both; the entry connects itself in each render. UI thread only.
#pragma once

#include <memory>

class QWidget;

namespace ov_ui::deck {

// What the link opens; the numeric entry's state implements it.
class LinkedEntry {
 public:
  virtual ~LinkedEntry() = default;
  // Opens the editor; when it closes while focused, focus goes to
  // `return_focus`. True when an editor opened.
  virtual bool begin_editing(QWidget* return_focus) = 0;
};

class EntryLink {
 public:
  EntryLink() : cell_(std::make_shared<std::weak_ptr<LinkedEntry>>()) {}

  // The entry's render: every copy of this link now opens `entry`.
  void connect(std::weak_ptr<LinkedEntry> entry) const { *cell_ = std::move(entry); }

  // Opens the linked entry; false when nothing is linked or it is gone.
  bool begin_editing(QWidget* return_focus) const {
    const auto entry = cell_->lock();
    return entry && entry->begin_editing(return_focus);
  }

  friend bool operator==(const EntryLink& a, const EntryLink& b) { return a.cell_ == b.cell_; }

 private:
  std::shared_ptr<std::weak_ptr<LinkedEntry>> cell_;
};

}  // namespace ov_ui::deck
