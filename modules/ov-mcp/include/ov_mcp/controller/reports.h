// The reports agents read: the status, the descriptions of settings and the
// summaries of looks, the sound, outputs, song and render queue, and the
// modulators in use. Each is built anew from the model and the host, on the
// UI thread, and changes nothing.
#pragma once

#include <string>
#include <vector>

#include "ov_canonical_json/value.h"
#include "ov_core/result.h"
#include "ov_host/audio_records.h"
#include "ov_host/core.h"
#include "ov_model/model/bank.h"

namespace ov_model {
namespace looks {
struct Look;
}
namespace model {
class Model;
}
}  // namespace ov_model

namespace ov_mcp::controller {

class Executor;
using Value = ov_canonical_json::Value;
using Report = ov_core::Result<Value, std::string>;

// Differences strictly above this count as a change from a look.
inline constexpr double kChangedThreshold = 0.000001;

Report status(Executor& executor);
// The keys, in table order, of the settings other than trigger times whose
// working value differs from `reference`.
std::vector<std::string> changed(const ov_model::model::Model& model, const ov_model::Bank& reference);

Value describe(const ov_model::model::Model& model, ov_host::core::ParamId id);
Value look_summary(const ov_model::looks::Look& look);
// "saved", "utility", "emulation" or "creative".
const char* look_kind(const ov_model::looks::Look& look);

// Without the MIDI service the report still stands: its "midi_clock" is null.
Report audio_status(Executor& executor);
Value song_status(const ov_host::AudioState& audio);
Report outputs_status(const ov_model::model::Model& model);
Value queue_status(const ov_model::model::Model& model);

// One object per modulator slot in use, in slot order.
Report modulators(const ov_model::model::Model& model);

}  // namespace ov_mcp::controller
