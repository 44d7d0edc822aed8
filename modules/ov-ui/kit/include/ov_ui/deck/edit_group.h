// The edits in progress of one window: a dragged knob, typed text not yet
// applied, a held surface. Each participant registers its state with a
// settle function on every render; settling the group finishes every edit
// before the window does something that must see the model complete (a
// modal dialog). Copies of the handle share one list. UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace ov_ui::deck {

class EditGroup {
 public:
  // Participants settled after all entries (a panel's held gestures).
  enum class List { Entries, Holds };

  EditGroup();

  // Joins `state` (held weakly) to `list` unless it is there already, after
  // dropping the participants whose state has been released. Idempotent.
  template <class S>
  void register_entry(const std::shared_ptr<S>& state, std::function<bool(S&)> settle, List list = List::Entries) {
    std::weak_ptr<S> weak = state;
    add(std::weak_ptr<void>(state), list, [weak, settle = std::move(settle)] {
      auto live = weak.lock();
      return !live || settle(*live);
    });
  }

  // Calls every participant's settle function once, entries first, in
  // order of registration, also after one answered false; true when all
  // answered true. Participants may register while the group settles.
  bool settle() const;

  std::size_t count(List list) const;

 private:
  struct Entry {
    std::weak_ptr<void> state;
    std::shared_ptr<std::function<bool()>> settle;
  };
  struct Participants {
    std::vector<Entry> entries;
    std::vector<Entry> holds;
  };

  void add(std::weak_ptr<void> state, List list, std::function<bool()> settle);

  std::shared_ptr<Participants> participants_;
};

}  // namespace ov_ui::deck
