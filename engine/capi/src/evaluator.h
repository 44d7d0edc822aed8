// The evaluator the renderer asks for the look of each frame, and the small
// queue that brings its events to the evaluation listeners on the main
// queue: at most four per turn, and an event with the key of the one
// offered just before it is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "listeners.h"
#include "orvelune/exec/queue.h"
#include "orvelune/ov_capi.h"

namespace orvelune::preview {
class OVLPreviewRenderer;
}

namespace orvelune::capi {

class EvalState : public std::enable_shared_from_this<EvalState> {
 public:
  static constexpr std::size_t kQueueSlots = 4;

  EvalState(std::shared_ptr<ListenerSet> listeners, std::shared_ptr<exec::MainQueue> mainQueue);

  bool installed() const { return evaluator_.fn != nullptr; }
  // Clears the renderer's hook and the evaluator, then releases it.
  void clear(preview::OVLPreviewRenderer& renderer);
  void install(const ov_evaluator& evaluator, preview::OVLPreviewRenderer& renderer);

  // Asks the evaluator for the frame at `seconds`: the look, when it gives
  // one; new banks go to the renderer on the way.
  std::optional<std::span<const double>> evaluate(double seconds, preview::OVLPreviewRenderer& renderer);

  void enqueue(const ov_eval_event& event);
  // Hands the pending events to the listeners now (when still alive).
  void deliverPending();
  void kill() { alive_ = false; }

 private:
  ov_evaluator evaluator_{};
  std::vector<double> values_;
  std::vector<double> parameters_;
  std::vector<double> program_;
  ov_eval_event scratch_{};
  std::array<ov_eval_event, kQueueSlots> queue_{};
  std::size_t pending_ = 0;
  bool deliveryScheduled_ = false;
  bool hasLastKey_ = false;
  std::uint64_t lastKey_ = 0;
  bool alive_ = true;
  std::shared_ptr<ListenerSet> listeners_;
  std::shared_ptr<exec::MainQueue> main_;
};

}  // namespace orvelune::capi
