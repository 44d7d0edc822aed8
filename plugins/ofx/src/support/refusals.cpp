/*
 * Collects refused names per effect and formats them for the log. A RefusalScope points the
 * thread's gActing at one record, noteRefused() writes there, and takeNew() drains what is fresh.
 */
#include "refusals.h"

namespace orvelune::ofx {

namespace {
thread_local Refusals* gActing = nullptr;
}

void Refusals::note(std::string_view name) {
  std::lock_guard guard(lock_);
  if (seen_.find(name) != seen_.end()) return;
  // seen_ outlives takeNew(), so a name is reported once until clear() forgets it.
  seen_.emplace(name);
  fresh_.emplace_back(name);
}

std::vector<std::string> Refusals::takeNew() {
  std::lock_guard guard(lock_);
  std::vector<std::string> names;
  names.swap(fresh_);
  return names;
}

void Refusals::clear() {
  std::lock_guard guard(lock_);
  seen_.clear();
  fresh_.clear();
}

// The outer record is saved before being replaced, so nested scopes unwind correctly.
RefusalScope::RefusalScope(Refusals& refusals) : previous_(gActing) { gActing = &refusals; }

RefusalScope::~RefusalScope() { gActing = previous_; }

void noteRefused(std::string_view name) {
  if (gActing) gActing->note(name);
}

std::vector<std::string> refusalLines(std::string_view prefix, const std::vector<std::string>& names,
                                      std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& name : names) {
    // The 2 is the ", " separator. With width 10 and prefix "P:", "abcd" makes 6 bytes; adding
    // "efg" would make 11, so it starts a new line. A single overlong name still gets its own
    // line, uncut.
    if (!line.empty() && line.size() + 2 + name.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    line += line.empty() ? std::string(prefix) : std::string(", ");
    line += name;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace orvelune::ofx
