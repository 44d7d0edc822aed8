// The export run without a window: no display, no sound server and no event
// loop of a toolkit. The engine's main-thread work is pumped in 10 ms slices
// until the export says it has finished.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ov_app/launch_options.h"
#include "ov_app/runtime.h"

namespace orvelune::exec {
class PumpedMainQueue;
}

namespace ov_app {

// How long an export may go without a sign of progress before it is taken
// for stuck and cancelled.
inline constexpr std::chrono::seconds kExportStallLimit{120};

enum class WaitOutcome { Finished, Stalled };

// Pumps `main` in 10 ms slices until `finished` holds, or until `activity`
// (a count the export raises with every report) stays unchanged for `limit`.
WaitOutcome pump_until_finished(orvelune::exec::PumpedMainQueue& main, const std::function<bool()>& finished,
                                const std::function<std::uint64_t()>& activity,
                                std::chrono::steady_clock::duration limit);

// The codec of the export: --codec, else the saved one when valid, else
// ProRes 422 HQ.
ExportCodec export_codec(const LaunchOptions& options, ov_prefs::Prefs& prefs);

// Exports the opened still or movie to --export; prints "exported <path>"
// only once the file is in place. Every failure ends the process through
// fail().
void run_windowless_export(const LaunchOptions& options, std::unique_ptr<Runtime> runtime);

}  // namespace ov_app
