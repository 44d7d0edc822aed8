// The engine host as the application model uses it. Every operation is
// called on the UI thread and returns its answer or a HostError.
#pragma once

#include <optional>

#include "ov_core/result.h"
#include "ov_host/core.h"
#include "ov_host/host_error.h"
#include "ov_host/records.h"

namespace ov_host {

template <class T>
using HostResult = ov_core::Result<T, HostError>;

using core::Values;

class Host {
 public:
  virtual ~Host() = default;

  // Loaded media and the preview view.
  virtual HostResult<MediaInfo> media_info() = 0;
  // None when no movie is loaded.
  virtual HostResult<std::optional<TransportState>> transport_state() = 0;
  virtual HostResult<ZoomState> zoom_state() = 0;

  // Parameter banks.
  virtual HostResult<void> set_parameter_values(const Values& values) = 0;          // the preview
  virtual HostResult<void> set_program_parameter_values(const Values& values) = 0;  // the outputs
  // None hides the compare side.
  virtual HostResult<void> set_compare_parameter_values(const Values* values) = 0;
  // −1 turns the wipe between preview and compare off; 0 … 1 places it.
  virtual HostResult<void> set_wipe_position(double position) = 0;
  virtual HostResult<void> set_global_modulation_values(const Values& values) = 0;
  virtual HostResult<void> invalidate_preview() = 0;
  virtual HostResult<void> clear_audition_history() = 0;
  // Seconds of the effect clock the modulators run on.
  virtual HostResult<double> clock_seconds() = 0;

  // Outputs and live recording.
  virtual HostResult<OutputState> output_state() = 0;
  virtual HostResult<RecordingState> recording_state() = 0;

  // Sound analysis.
  virtual HostResult<void> set_audio_source(AudioSource source) = 0;
  virtual HostResult<void> configure_audio_analysis(double hit_sensitivity, double hit_gap, bool hits_gated,
                                                    bool wanted, const Values& values) = 0;
};

}  // namespace ov_host
