// The engine functions the host calls, as a table of function pointers: the
// real engine's in the application, a recording fake's in tests.
#pragma once

#include <cstdint>

#include "orvelune/ov_capi.h"
#include "ov_core/engine_api.h"

namespace ov_host_native {

// The function pointers have no default initialisers, so a table made with empty braces holds
// nulls, and calling a null entry is undefined. Many neighbours share a signature, so two swapped
// pointers still compile, and a table filled by position depends on the order of declaration.
struct HostApi {
  // The version, the last error and releasing texts.
  ov_core::EngineApi core;

  // The handle comes back through out and the result as a status, so check the status before using
  // the handle.
  ov_status (*host_create)(const ov_host_config* config, ov_host_handle** out);
  // Returns nothing, like the other destroy entries, so clean-up has no failure to handle.
  void (*host_destroy)(ov_host_handle* host);
  // The facade entries further down take this handle instead of the host's.
  ov_status (*media_create)(ov_host_handle* host, ov_media** out);
  void (*media_destroy)(ov_media* media);
  // Takes the subscription that media_subscribe hands out, not the media handle.
  ov_status (*media_cancel)(ov_media_subscription* subscription);
  // Takes the listener returned by any of the four on_ entries below.
  void (*listener_cancel)(ov_listener* listener);
  ov_status (*set_evaluator)(ov_host_handle* host, const ov_evaluator* evaluator);

  // The four value setters share this signature. The pointer carries no length, so count must not
  // exceed the doubles behind it.
  ov_status (*set_parameter_values)(ov_host_handle* host, const double* values, std::uint64_t count);
  ov_status (*set_program_parameter_values)(ov_host_handle* host, const double* values, std::uint64_t count);
  ov_status (*set_compare_parameter_values)(ov_host_handle* host, const double* values, std::uint64_t count);
  ov_status (*set_global_modulation_values)(ov_host_handle* host, const double* values, std::uint64_t count);
  ov_status (*set_wipe_position)(ov_host_handle* host, double position);
  ov_status (*reset_feedback)(ov_host_handle* host);
  ov_status (*clock_seconds)(ov_host_handle* host, double* out);
  // One call fetches both numbers, so no other call of the same thread can fall between them.
  ov_status (*kernel_builds)(ov_host_handle* host, std::uint64_t* made, std::uint64_t* building);

  // Like zoom_by, this takes three doubles in a row, so swapped arguments compile: the zoom or
  // factor comes first, then the point.
  ov_status (*set_zoom)(ov_host_handle* host, double zoom, double center_x, double center_y);
  ov_status (*zoom_by)(ov_host_handle* host, double factor, double x, double y);
  ov_status (*pan_by)(ov_host_handle* host, double dx, double dy);
  ov_status (*zoom_state)(ov_host_handle* host, ov_zoom_state* out);
  ov_status (*invalidate_preview)(ov_host_handle* host);

  // Both views have the same type and move_to_window has the same signature, so the compiler
  // catches neither swapped arguments nor a mix-up of the two entries.
  ov_status (*attach)(ov_host_handle* host, ov_native_view superview, ov_native_view sibling_above);
  ov_status (*move_to_window)(ov_host_handle* host, ov_native_view superview, ov_native_view sibling_above);
  ov_status (*detach)(ov_host_handle* host);
  // The scale travels with the frame, so a change of scale alone means passing position and size
  // again.
  ov_status (*set_preview_frame)(ov_host_handle* host, double x, double y, double width, double height, double scale);
  ov_status (*set_preview_visible)(ov_host_handle* host, bool visible);
  // There is no alpha, so a translucent colour cannot be asked for here.
  ov_status (*set_surround_color)(ov_host_handle* host, double red, double green, double blue);
  ov_status (*begin_layout_drag)(ov_host_handle* host);
  ov_status (*end_layout_drag)(ov_host_handle* host);

  // Test hooks.
  ov_status (*set_preview_size)(ov_host_handle* host, double width, double height);
  ov_status (*set_freezes_clock)(ov_host_handle* host, bool freezes);
  // Gives its text through out beside a status, while stats_json returns the text directly and has
  // no status to check.
  ov_status (*capture_presented_frame)(ov_host_handle* host, ov_string* out);
  ov_string (*stats_json)(ov_host_handle* host);
  ov_status (*stats_start)(ov_host_handle* host, std::uint64_t* out);

  // Listeners, the facade's subscription, thumbnails and representative frames.
  ov_listener* (*on_media_event)(ov_host_handle* host, ov_listener_fn fn, void* ctx);
  // ctx is untyped, so the function and the object behind it must be matched by hand, and that
  // object has to outlive the listener.
  ov_listener* (*on_eval_event)(ov_host_handle* host, ov_listener_fn fn, void* ctx);
  ov_listener* (*on_frame_timed)(ov_host_handle* host, ov_listener_fn fn, void* ctx);
  ov_listener* (*on_first_drawable)(ov_host_handle* host, ov_listener_fn fn, void* ctx);
  ov_status (*media_subscribe)(ov_media* media, ov_media_notification_fn fn, void* ctx, ov_media_subscription** out);
  // The two counts are the only sizes passed: 3 sets of 40 values need 120 doubles behind the
  // pointer.
  ov_status (*render_thumbnails)(ov_host_handle* host, const double* values, std::uint64_t set_count,
                                 std::uint64_t values_per_set, std::uint32_t width, std::uint32_t height,
                                 ov_thumbnail_fn fn, void* ctx, ov_thumbnail_request** out);
  // Hands out the same request type as render_thumbnails, so thumbnail_request_destroy takes both.
  ov_status (*render_current_frame)(ov_host_handle* host, const double* values, std::uint64_t set_count,
                                    std::uint64_t values_per_set, std::uint32_t width, std::uint32_t height,
                                    ov_thumbnail_fn fn, void* ctx, ov_thumbnail_request** out);
  void (*thumbnail_request_destroy)(ov_thumbnail_request* request);
  // This request has a type and a destroy entry of its own.
  ov_status (*pick_thumbnail_source)(ov_host_handle* host, ov_representative_fn fn, void* ctx,
                                     ov_representative_request** out);
  void (*representative_request_destroy)(ov_representative_request* request);

  // Media, the transport, stills, the thumbnail source, the idle card,
  // feedback and movie exports.
  ov_status (*load_media)(ov_host_handle* host, const char* path, std::uint64_t length);
  ov_status (*media_info)(ov_host_handle* host, ov_media_info* out);
  ov_status (*clear_media)(ov_host_handle* host);
  // There is no out parameter, so the status is the whole answer.
  ov_status (*validate_session_asset)(ov_host_handle* host, const char* path, std::uint64_t length, bool audio);
  ov_status (*transport_play)(ov_host_handle* host);
  ov_status (*transport_pause)(ov_host_handle* host);
  ov_status (*transport_seek)(ov_host_handle* host, double seconds);
  // The count is signed, so one entry can express steps both ways, such as 1 and -1.
  ov_status (*transport_step)(ov_host_handle* host, std::int32_t frames);
  ov_status (*transport_state)(ov_host_handle* host, ov_transport_state* out);
  ov_status (*set_shows_original)(ov_host_handle* host, bool shows);
  // The outcome has two parts, the returned status and the value written through flags.
  ov_status (*export_still)(ov_host_handle* host, const char* path, std::uint64_t length, bool overwrite,
                            std::uint32_t* flags);
  // No width or height is needed, because a PNG carries its own size.
  ov_status (*set_thumbnail_source_png)(ov_host_handle* host, const std::uint8_t* bytes, std::uint64_t length);
  ov_status (*use_current_thumbnail_frame)(ov_host_handle* host);
  ov_status (*show_idle_card)(ov_host_handle* host, const ov_idle_card_state* state);
  ov_status (*channel_raster)(std::uint32_t channel, const char* name, std::uint64_t name_length,
                              std::uint32_t* out_width, std::uint32_t* out_height, ov_string* out_raster);
  // No channel count is passed, so an interleaved clip could not be described; the mono clips that
  // Feedback renders fit.
  ov_status (*feedback_play_pcm)(const float* samples, std::uint64_t count, double sample_rate);
  ov_status (*feedback_haptic)(std::uint32_t pattern);
  // Creating and starting are separate entries, so the caller can store the session before
  // export_start. Keep ctx alive until export_destroy.
  ov_status (*export_create)(ov_host_handle* host, const ov_export_config* config,
                             const ov_export_evaluator* evaluator, ov_export_event_fn fn, void* ctx, ov_export** out);
  // Two pointer and length pairs come before the config: source_length belongs to source and count
  // to values.
  ov_status (*export_create_for_source)(ov_host_handle* host, const char* source, std::uint64_t source_length,
                                        const double* values, std::uint64_t count, const ov_export_config* config,
                                        const ov_export_evaluator* evaluator, ov_export_event_fn fn, void* ctx,
                                        ov_export** out);
  ov_status (*export_start)(ov_export* session);
  ov_status (*export_cancel)(ov_export* session);
  ov_status (*export_set_paused)(ov_export* session, bool paused);
  ov_status (*export_set_background)(ov_export* session, bool background);
  ov_status (*export_get_state)(ov_export* session, ov_export_state* out);
  void (*export_destroy)(ov_export* session);
  ov_status (*export_validate_source)(const char* path, std::uint64_t length);
  // Source B, the song and the analysed sound.
  ov_status (*load_source_b)(ov_host_handle* host, const char* path, std::uint64_t length);
  ov_status (*clear_source_b)(ov_host_handle* host);
  ov_status (*load_audio_file)(ov_host_handle* host, const char* path, std::uint64_t length);
  ov_status (*set_audio_source)(ov_host_handle* host, std::uint32_t source);
  ov_status (*set_audio_file_playing)(ov_host_handle* host, bool playing);
  // The placement is passed whole, so changing the offset alone means repeating the other values.
  ov_status (*set_song_placement)(ov_host_handle* host, double in, double out, double offset, bool in_render);
  ov_status (*seek_audio_file)(ov_host_handle* host, double seconds);

  // The media facade: sound, live inputs, outputs, recording; the camera
  // installer and the computer's services, which take no handle.
  ov_string (*audio_state_json)(ov_media* media);
  ov_string (*audio_devices_json)(ov_media* media);
  ov_status (*set_audio_device)(ov_media* media, const char* uid, std::uint64_t length);
  ov_status (*configure_audio_analysis)(ov_media* media, const ov_audio_analysis_config* config);
  ov_string (*audio_waveform_json)(ov_media* media, bool song_file);
  ov_string (*file_hits_json)(ov_media* media, double sensitivity, double minimum_gap);
  ov_status (*restart_song)(ov_media* media);
  ov_status (*clear_audition_history)(ov_media* media);
  ov_status (*set_midi_clock)(ov_media* media, double bpm, double beat, bool running);
  // A plain bool without a status, so a refusal and a failure to find out look the same.
  bool (*screen_capture_access)();
  ov_status (*start_discovery)(ov_media* media);
  ov_string (*live_sources_json)(ov_media* media, std::uint32_t kind);
  ov_status (*fetch_screen_sources)(ov_media* media);
  // slot and kind are both 32-bit numbers and can be swapped unnoticed; slot comes first, and
  // stop_live needs only that.
  ov_status (*start_live)(ov_media* media, std::uint32_t slot, std::uint32_t kind, const char* id,
                          std::uint64_t length);
  ov_status (*stop_live)(ov_media* media, std::uint32_t slot);
  ov_status (*set_live_orientation)(ov_media* media, bool flip, bool mirror);
  ov_string (*live_state_json)(ov_media* media);
  ov_string (*output_capabilities_json)(ov_media* media);
  ov_string (*screens_json)(ov_media* media);
  ov_string (*output_state_json)(ov_media* media);
  ov_status (*configure_output)(ov_media* media, const ov_output_config* config);
  ov_status (*set_output_height)(ov_media* media, std::uint32_t height);
  ov_status (*set_background_rendering)(ov_media* media, bool on);
  ov_status (*identify_display)(ov_media* media);
  ov_status (*start_recording)(ov_media* media, const char* path, std::uint64_t length);
  // Takes no path, so the media handle is all that tells which recording to stop.
  ov_status (*stop_recording)(ov_media* media);
  ov_string (*recording_state_json)(ov_media* media);
  ov_string (*computer_name)();
  ov_string (*recording_filename)();
  ov_status (*reveal_recording)(const char* path, std::uint64_t length);
  ov_string (*camera_install_state_json)();
  // One entry serves both directions, so a bare true at a call site means removal.
  ov_status (*camera_install)(bool remove);

  // The engine linked into this program.
  static const HostApi& native();
};

}  // namespace ov_host_native
