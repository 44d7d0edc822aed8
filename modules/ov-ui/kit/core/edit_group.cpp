/*
 * Collects settle callbacks in two lists, each callback tied to a weakly held state, and runs them
 * together. settle() calls the entries before the holds and succeeds only if every callback does.
 */
#include "ov_ui/deck/edit_group.h"

#include <algorithm>

namespace ov_ui::deck {

EditGroup::EditGroup() : participants_(std::make_shared<Participants>()) {}

void EditGroup::add(std::weak_ptr<void> state, List list, std::function<bool()> settle) {
  auto& entries = list == List::Entries ? participants_->entries : participants_->holds;
  std::erase_if(entries, [](const Entry& entry) { return entry.state.expired(); });
  // Neither owner ordering before the other means the same state; add() then keeps the first
  // callback and drops the new one.
  const auto same = [&](const Entry& entry) {
    return !entry.state.owner_before(state) && !state.owner_before(entry.state);
  };
  if (std::any_of(entries.begin(), entries.end(), same)) return;
  entries.push_back({std::move(state), std::make_shared<std::function<bool()>>(std::move(settle))});
}

bool EditGroup::settle() const {
  // A copy: a settle function may register, and the lists may change.
  std::vector<std::shared_ptr<std::function<bool()>>> calls;
  for (const auto* list : {&participants_->entries, &participants_->holds})
    for (const auto& entry : *list) calls.push_back(entry.settle);
  bool settled = true;
  // The call comes before &&, so one false does not skip the rest.
  for (const auto& call : calls) settled = (*call)() && settled;
  return settled;
}

std::size_t EditGroup::count(List list) const {
  return (list == List::Entries ? participants_->entries : participants_->holds).size();
}

}  // namespace ov_ui::deck
