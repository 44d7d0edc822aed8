// What a host did not take from an effect: properties it does not know and
// parameter types it lacks. Hosts differ widely in what they support beyond
// the mandatory core, so a refusal is remembered and reported, not raised.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvelune::ofx {

class Refusals {
 public:
  void note(std::string_view name);
  // The names noted since the last call that were never taken before, in the
  // order they were first noted.
  std::vector<std::string> takeNew();
  void clear();

 private:
  std::mutex lock_;
  std::set<std::string, std::less<>> seen_;
  std::vector<std::string> fresh_;
};

// Makes `refusals` the record of the action running on this thread while
// the scope lives.
class RefusalScope {
 public:
  explicit RefusalScope(Refusals& refusals);
  ~RefusalScope();
  RefusalScope(const RefusalScope&) = delete;
  RefusalScope& operator=(const RefusalScope&) = delete;

 private:
  Refusals* previous_;
};

// Notes a refusal in the record of the running action; nothing outside one.
void noteRefused(std::string_view name);

// Log lines of at most about `width` bytes, each "<prefix>" followed by
// comma-separated names, so that a long list is not cut by the log.
std::vector<std::string> refusalLines(std::string_view prefix, const std::vector<std::string>& names,
                                      std::size_t width = 900);

}  // namespace orvelune::ofx
