// The record the model shares with the preview evaluator on the render
// thread: the evaluator reports a loop wrap of the pass being recorded, the
// model closes passes.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

namespace ov_model::model {

struct EvalState {
  static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

  std::atomic<double> last_evaluated_time{0};
  // Written by the evaluator after the two times, with release order.
  std::atomic<std::uint64_t> pass_to_end{kNone};
  std::atomic<double> end_time{0};   // just before the jump back
  std::atomic<double> wrap_time{0};  // just after it
  // Written on the UI thread only.
  std::atomic<std::uint64_t> highest_closed_pass{kNone};

  std::optional<std::uint64_t> highest_closed() const {
    const std::uint64_t pass = highest_closed_pass.load(std::memory_order_relaxed);
    return pass == kNone ? std::nullopt : std::optional(pass);
  }
  // Only ever raises the number.
  void raise_highest_closed(std::uint64_t pass) {
    const auto current = highest_closed();
    if (!current || pass > *current) highest_closed_pass.store(pass, std::memory_order_relaxed);
  }
};

}  // namespace ov_model::model
