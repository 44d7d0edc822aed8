// The reply snapshot, rebuilt only when something it shows changed: it has
// two entries per parameter and is asked for every 50 ms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ov_model/model/bank.h"
#include "ov_model/model/perform_types.h"
#include "ov_model/session/id.h"
#include "ov_osc/feedback.h"

namespace ov_osc::feedback_cache {

// Everything the snapshot depends on, copied when it is built.
struct Inputs {
  ov_model::Bank values{};
  ov_model::MacroAmounts macros{};
  std::string look_id;
  std::string look_name;
  std::optional<std::size_t> look_position;  // from 1
  std::size_t look_count = 0;
  bool syphon = false;
  bool display = false;
  bool ndi = false;
  bool camera = false;
  bool live_recording = false;
  bool arrange = false;
  ov_model::perform_controller::AdvanceDriver driver{};
  double tempo = 0;
  std::int64_t beat = 0;
  double hit_sensitivity = 0;
  double hit_gap = 0;
  std::uint64_t hit_count = 0;
  bool held = false;
  bool take_recording = false;
  std::optional<ov_model::session::Id> on_air;
  std::optional<ov_model::session::Id> queued;
  std::vector<std::pair<ov_model::session::Id, std::string>> session_looks;

  static Inputs of(const ov_model::model::Model& model, const ov_host::OutputState& outputs, bool live_recording);
  bool operator==(const Inputs&) const = default;
};

// The snapshot of these inputs.
feedback::Snapshot build(const Inputs& inputs, const ov_model::Core& core);

class Cache {
 public:
  const feedback::Snapshot& snapshot(const ov_model::model::Model& model, const ov_host::OutputState& outputs,
                                     bool live_recording);

 private:
  std::optional<std::pair<Inputs, feedback::Snapshot>> last_;
};

}  // namespace ov_osc::feedback_cache
