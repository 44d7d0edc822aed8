/*
 * Fills the table of engine functions that NativeHost calls through, so a host made with create's
 * default argument reaches the engine's C entry points, while a caller can pass another table
 * instead.
 */
#include "ov_host_native/host_api.h"

namespace ov_host_native {

const HostApi& HostApi::native() {
  // The entries are matched by position, so their order must follow the members of HostApi.
  // Swapping two functions of the same signature would still compile and call the wrong one.
  static const HostApi kNative{
      ov_core::EngineApi::native(),
      ov_host_create,
      ov_host_destroy,
      ov_media_create,
      ov_media_destroy,
      ov_media_cancel,
      ov_listener_cancel,
      ov_host_set_evaluator,
      ov_host_set_parameter_values,
      ov_host_set_program_parameter_values,
      ov_host_set_compare_parameter_values,
      ov_host_set_global_modulation_values,
      ov_host_set_wipe_position,
      ov_host_reset_feedback,
      ov_host_clock_seconds,
      ov_host_set_zoom,
      ov_host_zoom_by,
      ov_host_pan_by,
      ov_host_zoom_state,
      ov_host_invalidate_preview,
      ov_host_attach,
      ov_host_move_to_window,
      ov_host_detach,
      ov_host_set_preview_frame,
      ov_host_set_preview_visible,
      ov_host_set_surround_color,
      ov_host_begin_layout_drag,
      ov_host_end_layout_drag,
      ov_host_set_preview_size,
      ov_host_set_freezes_clock,
      ov_host_capture_presented_frame,
      ov_host_stats_json,
      ov_host_stats_start,
      ov_host_on_media_event,
      ov_host_on_eval_event,
      ov_host_on_frame_timed,
      ov_host_on_first_drawable,
      ov_media_subscribe,
      ov_host_render_thumbnails,
      ov_host_render_current_frame,
      ov_thumbnail_request_destroy,
      ov_host_pick_thumbnail_source,
      ov_representative_request_destroy,
  };
  // Built once, on the first call, and alive until the program ends, so the reference can be kept.
  return kNative;
}

}  // namespace ov_host_native
