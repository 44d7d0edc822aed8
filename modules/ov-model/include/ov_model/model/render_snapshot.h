// The frozen copy of what the renderer plays, published by the model after
// every change of the picture's inputs and read by the evaluators on other
// threads without blocking.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ov_host/render.h"
#include "ov_model/model/bank.h"

namespace ov_model::model {

// The reasons the preview ignores the recorded set; it plays only when all
// are false.
struct PerformanceBypass {
  bool take_recording = false;
  bool pad_edit_open = false;
  bool program_held_in_arrange = false;
  bool timeline_outside_arrange = false;
  bool nothing_recorded = false;

  bool operator==(const PerformanceBypass&) const = default;
};

// The program as it was when the current recorded pass began.
struct PassBlock {
  Bank base_values{};
  MacroAmounts macros{};
  Bank shown_values{};
  Bank values{};
};

struct RenderSnapshot {
  std::optional<PassBlock> pass_block;
  Bank base_values{};
  Bank values{};
  MacroAmounts macros{};
  std::shared_ptr<const ov_host::render::Performance> performance;
  std::shared_ptr<const ov_host::render::LookTimeline> look_timeline;
  std::vector<std::uint32_t> trigger_parameters;
  std::optional<std::uint64_t> current_pass;
  std::uint64_t revision = 0;
  PerformanceBypass bypass;
};

using RenderSnapshotSlot = std::atomic<std::shared_ptr<const RenderSnapshot>>;

// Content equality of recorded moves: lanes with their passes and points,
// and hits.
bool same_moves(const ov_host::render::Performance& a, const ov_host::render::Performance& b);
// Some lane still records a pass.
bool has_open_pass(const ov_host::render::Performance& performance);

}  // namespace ov_model::model
