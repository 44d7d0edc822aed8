// The export run without a window: no display, no sound server and no event
// loop of a toolkit. The engine's main-thread work is pumped in 10 ms slices
// between service ticks until the model reports the export over.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ov_app/interruption.h"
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

// Turns `main` in 10 ms slices, calling `tick` after each, until `tick`
// says the export is no longer running, or until `activity` (a count raised
// by every sign of progress) stays unchanged for `limit`.
WaitOutcome pump_export(orvelune::exec::PumpedMainQueue& main, const std::function<bool()>& tick,
                        const std::function<std::uint64_t()>& activity, std::chrono::steady_clock::duration limit);

// The codec of the export: --codec, else the model's current one when valid,
// else ProRes 422 HQ; without --codec, a name that says MPEG-4 takes H.264
// rather than ProRes.
ExportCodec export_codec(const LaunchOptions& options, std::int64_t current);

// Exports the opened still or movie to --export; prints "exported <path>"
// only once the file is in place. Every failure ends the process through
// fail(). After an `interruption` the export stops, what it wrote goes, one
// line says so and the process ends with the signal's status.
void run_windowless_export(const LaunchOptions& options, std::unique_ptr<Runtime> runtime,
                           const Interruption& interruption);

}  // namespace ov_app
