// The application's evaluators, which the engine asks for the look of a
// frame: the preview's on the UI thread, an export's on the export's own
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ov_host/core.h"
#include "ov_host/records.h"

namespace ov_host {

struct EvalFrame {
  double time = 0;  // seconds of the effect clock
  std::span<double, ov_schema::kParamCount> values;   // the look to show
  std::span<double, ov_schema::kParamCount> preview;  // the preview bank
  std::span<double, ov_schema::kParamCount> program;  // the program bank
  std::optional<EvalEvent> event;                     // empty on entry
};

enum class EvalOutcome : std::uint8_t {
  Nothing,
  Values,          // `values` was written
  Banks,           // the banks were rewritten and go to the renderer
  BanksAndValues,
};

class Evaluate {
 public:
  virtual ~Evaluate() = default;
  virtual EvalOutcome evaluate(EvalFrame& frame) = 0;
};

class ExportEvaluate {
 public:
  virtual ~ExportEvaluate() = default;
  // True when the values of the frame at `time` (movie seconds) were written.
  // Called off the UI thread.
  virtual bool evaluate(double time, std::span<double, ov_schema::kParamCount> values) = 0;
};

}  // namespace ov_host
