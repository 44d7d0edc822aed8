// The shared tempo clock as the clock panel and the tempo readout show it:
// which controls may move it, the status line and the slower/faster steps.
#pragma once
#include <string>

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::perform::clock {

// Not while a take records, an export runs or a session look is edited.
bool controls_enabled(const ov_model::model::Model& model);

// Where the tempo comes from, in one line.
std::string status_line(const ov_model::model::Model& model);

// " × 2" above 1 (whole part), " × ½" below 1, nothing at exactly 1.
std::string multiplier_suffix(double multiplier);

// The tempo snapped to the nearest half BPM, then 0.5 less or more.
double slower(double bpm);
double faster(double bpm);

// "120.0"
std::string tempo_text(double bpm);

}  // namespace ov_views::shell::perform::clock
