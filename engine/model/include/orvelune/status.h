// The result of an engine operation that can fail: success is not failed and
// an empty message.
#pragma once

#include <string>
#include <utility>

namespace orvelune {

struct Status {
  bool failed = false;
  std::string message;

  static Status success() { return {}; }
  static Status failure(std::string text) { return {true, std::move(text)}; }
  bool ok() const { return !failed; }
};

}  // namespace orvelune
