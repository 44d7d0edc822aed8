/* The engine's C interface: the only way the application's modules reach
 * the look model, the render engine and the native media host.
 *
 * Rules that every function follows:
 * - A function that can fail returns an ov_status; on failure the message is
 *   kept per thread and read with ov_last_error on the same thread. A
 *   successful call never changes that message.
 * - Nothing thrown inside the engine leaves a function: it becomes status
 *   OV_STATUS_INTERNAL.
 * - A look crosses as exactly OV_PARAM_COUNT finite doubles in parameter
 *   table order, macro amounts as exactly OV_MACRO_COUNT doubles. Output
 *   arrays must not overlap input arrays unless a function says it computes
 *   in place.
 * - Records passed in begin with their own size; a size below this version's
 *   record is refused and bytes beyond it are ignored.
 * - Returned ov_string texts belong to the caller, who releases each exactly
 *   once with ov_string_free (on any thread).
 * - The table, look and document functions below keep no shared mutable state
 *   and may be called from any thread, also at the same time.
 * - Every function whose name begins with ov_host_ or ov_media_ is called on
 *   the main thread (the thread that runs the engine's main queue), and every
 *   callback it registers is called there; the interface does not check the
 *   thread.
 *
 * This header compiles as C11 and as C++; it assumes a 64-bit target. */
#ifndef ORVELUNE_OV_CAPI_H
#define ORVELUNE_OV_CAPI_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define OV_CAPI_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define OV_CAPI_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

#if defined(__GNUC__)
#define OV_CAPI_EXPORT __attribute__((visibility("default")))
#else
#define OV_CAPI_EXPORT
#endif

OV_CAPI_STATIC_ASSERT(sizeof(void*) == 8, "the engine interface is defined for 64-bit targets");
OV_CAPI_STATIC_ASSERT(sizeof(double) == 8, "doubles must be IEEE 754 binary64");

/* Status codes. No other value is ever returned. */
typedef uint32_t ov_status;
#define OV_STATUS_OK 0u
#define OV_STATUS_INVALID_ARGUMENT 1u /* NULL, too-small record, range, non-finite, overlap, state */
#define OV_STATUS_NOT_FOUND 2u        /* something the call needs is missing */
#define OV_STATUS_UNAVAILABLE 3u      /* a system service is unavailable or refused */
#define OV_STATUS_NATIVE_FAILURE 4u   /* a native component failed */
#define OV_STATUS_UNSUPPORTED 5u      /* not available in this build */
#define OV_STATUS_BUSY 7u             /* busy or conflicting state */
#define OV_STATUS_CANCELLED 8u        /* only in completion callbacks */
#define OV_STATUS_INTERNAL 9u         /* out of memory or an exception caught at the boundary */

#define OV_CAPI_VERSION 1u
#define OV_PARAM_COUNT 709u
#define OV_MACRO_COUNT 29u

/* Text in both directions. Returned: data points to length bytes followed by
 * a NUL, released with ov_string_free; a failed call returns {24, 0, NULL, 0}.
 * Passed in: size at least 24, data points to length bytes of UTF-8, no
 * terminator needed, copied during the call. */
typedef struct ov_string {
  uint32_t size; /* 24 */
  uint32_t reserved;
  const char* data;
  uint64_t length; /* bytes, without a terminator */
} ov_string;

OV_CAPI_STATIC_ASSERT(sizeof(ov_string) == 24, "ov_string is 24 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_string, size) == 0, "ov_string.size");
OV_CAPI_STATIC_ASSERT(offsetof(ov_string, reserved) == 4, "ov_string.reserved");
OV_CAPI_STATIC_ASSERT(offsetof(ov_string, data) == 8, "ov_string.data");
OV_CAPI_STATIC_ASSERT(offsetof(ov_string, length) == 16, "ov_string.length");

/* Parameter types of ov_param_desc.type. */
#define OV_PARAM_TOGGLE 0u
#define OV_PARAM_NUMBER 1u
#define OV_PARAM_CHOICE 2u
#define OV_PARAM_TRIGGER_TIME 3u

/* One parameter table row, filled by ov_param_descriptor. The caller sets
 * size (at least 112; it is not rewritten). Every text pointer is non-NULL,
 * NUL-terminated and valid, unchanged, until the process ends. */
typedef struct ov_param_desc {
  uint32_t size;
  uint32_t id;       /* the parameter's index in the table */
  uint32_t type;     /* OV_PARAM_* */
  uint32_t reserved; /* written 0 */
  const char* key;
  const char* label;
  const char* control_label;
  const char* modulation_target_label;
  const char* group;
  const char* hint;
  const char* activation_hint; /* empty when the control is always active */
  double default_value;
  double lower_bound;
  double upper_bound;
  const char* const* options; /* choice labels in order; NULL when none */
  uint64_t option_count;      /* 0 when options is NULL */
} ov_param_desc;

OV_CAPI_STATIC_ASSERT(sizeof(ov_param_desc) == 112, "ov_param_desc is 112 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, size) == 0, "ov_param_desc.size");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, id) == 4, "ov_param_desc.id");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, type) == 8, "ov_param_desc.type");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, reserved) == 12, "ov_param_desc.reserved");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, key) == 16, "ov_param_desc.key");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, label) == 24, "ov_param_desc.label");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, control_label) == 32, "ov_param_desc.control_label");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, modulation_target_label) == 40,
                      "ov_param_desc.modulation_target_label");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, group) == 48, "ov_param_desc.group");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, hint) == 56, "ov_param_desc.hint");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, activation_hint) == 64, "ov_param_desc.activation_hint");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, default_value) == 72, "ov_param_desc.default_value");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, lower_bound) == 80, "ov_param_desc.lower_bound");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, upper_bound) == 88, "ov_param_desc.upper_bound");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, options) == 96, "ov_param_desc.options");
OV_CAPI_STATIC_ASSERT(offsetof(ov_param_desc, option_count) == 104, "ov_param_desc.option_count");

/* ---- Version, last error, strings ---- */

/* The interface version: OV_CAPI_VERSION. */
OV_CAPI_EXPORT uint32_t ov_capi_version(void);

/* The full length in bytes of the calling thread's last error (0 when none).
 * With a buffer and a size above 0, copies the first min(size - 1, length)
 * bytes and a NUL. */
OV_CAPI_EXPORT size_t ov_last_error(char* buffer, size_t size);

/* Releases a returned text; a record whose data is NULL is ignored. */
OV_CAPI_EXPORT void ov_string_free(ov_string text);

/* ---- Parameter table and look conversions ---- */

/* OV_PARAM_COUNT. Never fails. */
OV_CAPI_EXPORT uint64_t ov_param_count(void);

/* Fills out with the row at index (0 to OV_PARAM_COUNT - 1). */
OV_CAPI_EXPORT ov_status ov_param_descriptor(uint64_t index, ov_param_desc* out);

/* The look JSON text of a value array. */
OV_CAPI_EXPORT ov_string ov_look_json_from_values(const double* values, uint64_t count);

/* Reads look JSON (defaults for keys it does not hold) into out. text may be
 * NULL only with length 0. out must not overlap the text. */
OV_CAPI_EXPORT ov_status ov_look_values_from_json(const char* text, uint64_t length, double* out,
                                                  uint64_t out_count);

/* out = base with the macro amounts applied. out may be base itself (in
 * place); any other overlap with base or the amounts is refused. */
OV_CAPI_EXPORT ov_status ov_apply_macros_into(const double* amounts, uint64_t amount_count,
                                              const double* base, uint64_t count, double* out);

/* The home amount of every macro (indexed by macro) for a look. */
OV_CAPI_EXPORT ov_status ov_halden_home_into(const double* values, uint64_t count, double* out,
                                             uint64_t out_count);

/* A random look; the same seed always gives the same values. */
OV_CAPI_EXPORT ov_status ov_surprise_values(uint64_t seed, double* out, uint64_t out_count);

/* A variation of base by seed and amount. out may be base itself (in place);
 * a partial overlap is refused. */
OV_CAPI_EXPORT ov_status ov_mutate_values(const double* base, uint64_t count, uint64_t seed,
                                          double* out, double amount);

/* ---- Inactive controls ---- */

/* One byte per parameter: 1 when the control has no effect in the look, else
 * 0. global_modulation_values (may be NULL) supplies the session's global
 * modulators. out holds count bytes and must not overlap any input. */
OV_CAPI_EXPORT ov_status ov_inactive_indices(const double* values, uint64_t count,
                                             const double* global_modulation_values, uint8_t* out);

/* ---- Documents ---- */

/* Macros, stage families and layouts, modulation destinations: one compact
 * JSON object. */
OV_CAPI_EXPORT ov_string ov_schema_info_json(void);

/* The built-in looks with their values and catalogue data: one compact JSON
 * array. */
OV_CAPI_EXPORT ov_string ov_presets_json(void);

/* ---- Idle card and channel raster ---- */

/* Which key of the idle card has the focus. */
#define OV_IDLE_FOCUS_NONE 0u
#define OV_IDLE_FOCUS_OPEN_FILE 1u
#define OV_IDLE_FOCUS_LIVE_INPUT 2u
#define OV_IDLE_FOCUS_INSTALL_PLUGINS 3u

/* One step of the idle card's animation. */
typedef struct ov_idle_card_state {
  uint32_t size;  /* at least 20 */
  uint8_t blink;  /* 1 in the "on" phase: the clock shows, the focused key has its cursor */
  uint8_t reserved0[3];
  uint32_t focus;    /* OV_IDLE_FOCUS_* */
  uint8_t pressed;   /* 1 draws the focused key pressed */
  uint8_t no_glitch; /* 1 draws no tear, whatever glitch says */
  uint8_t reserved1[2];
  uint32_t glitch; /* 0 no tear, 1 to 4 a tear frame; above 4 counts as 4 */
} ov_idle_card_state;

OV_CAPI_STATIC_ASSERT(sizeof(ov_idle_card_state) == 20, "ov_idle_card_state is 20 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_idle_card_state, size) == 0, "ov_idle_card_state.size");
OV_CAPI_STATIC_ASSERT(offsetof(ov_idle_card_state, blink) == 4, "ov_idle_card_state.blink");
OV_CAPI_STATIC_ASSERT(offsetof(ov_idle_card_state, focus) == 8, "ov_idle_card_state.focus");
OV_CAPI_STATIC_ASSERT(offsetof(ov_idle_card_state, pressed) == 12, "ov_idle_card_state.pressed");
OV_CAPI_STATIC_ASSERT(offsetof(ov_idle_card_state, no_glitch) == 13, "ov_idle_card_state.no_glitch");
OV_CAPI_STATIC_ASSERT(offsetof(ov_idle_card_state, glitch) == 16, "ov_idle_card_state.glitch");

/* The caption of a monitor channel ("CH 07" over the name in capitals) as
 * width x height x 4 bytes of RGBA, rows from the top, not premultiplied.
 * name is UTF-8 (NULL only with length 0). The caller sets out_raster->size
 * (at least 24); on success the record holds the bytes (release them with
 * ov_string_free) and the outs hold the size; on failure nothing is written.
 * Main thread. */
OV_CAPI_EXPORT ov_status ov_monitor_channel_raster(uint32_t channel, const char* name, uint64_t name_length,
                                                   uint32_t* out_width, uint32_t* out_height, ov_string* out_raster);

/* ---- Feedback sounds, haptics and support roots ---- */

/* Plays a short sound of the control surface: count mono 32-bit float
 * samples at 48000 Hz, copied during the call. Up to ten sounds overlap; an
 * eleventh cuts off the one that would have ended first. A count of 0 does
 * nothing. OV_STATUS_UNAVAILABLE when no sound output can be started (it is
 * tried again with the next sound). Main thread. */
OV_CAPI_EXPORT ov_status ov_feedback_play_pcm(const float* samples, uint64_t count, double sample_rate);

/* Haptic patterns. This system has no haptic device: a known pattern
 * succeeds and does nothing. */
#define OV_HAPTIC_GENERIC 0u
#define OV_HAPTIC_ALIGNMENT 1u
#define OV_HAPTIC_LEVEL_CHANGE 2u
OV_CAPI_EXPORT ov_status ov_feedback_haptic(uint32_t pattern);

/* The engine's support paths as one JSON object, keys in ascending order:
 * "looks_core" (the looks folder) and "plugin_refresh_lock" (the plug-ins'
 * refresh lock file). Any thread. */
OV_CAPI_EXPORT ov_string ov_support_roots_json(void);

/* ---- Virtual camera installation ---- */

/* Asks the process's camera installer to install (remove false) or remove
 * the virtual camera. Always OV_STATUS_OK: the installer ignores a request
 * while the camera is unavailable or a request is in flight, and an install
 * while approval is awaited; the outcome shows later in the state document.
 * Main thread. */
OV_CAPI_EXPORT ov_status ov_camera_install(bool remove);

/* The installation state: a JSON string ("Unavailable", "NotInstalled",
 * "Installing", "NeedsApproval", "MoveToApplications", "Installed"), or
 * {"Failed": text} after a failed request. Main thread. */
OV_CAPI_EXPORT ov_string ov_camera_install_state_json(void);

/* ---- Host and preview view ---- */

/* One preview renderer and what the application registered on it. (Not
 * named ov_host: C++ code of the application uses that as a namespace.) */
typedef struct ov_host_handle ov_host_handle;

/* The GPU the host renders on. */
#define OV_GPU_BACKEND_DEFAULT 0u /* the first GPU, else the software one; the only backend here */

typedef struct ov_gpu_device {
  uint32_t size;    /* at least 16 */
  uint32_t backend; /* OV_GPU_BACKEND_DEFAULT */
  void* device;     /* NULL */
} ov_gpu_device;

OV_CAPI_STATIC_ASSERT(sizeof(ov_gpu_device) == 16, "ov_gpu_device is 16 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_gpu_device, size) == 0, "ov_gpu_device.size");
OV_CAPI_STATIC_ASSERT(offsetof(ov_gpu_device, backend) == 4, "ov_gpu_device.backend");
OV_CAPI_STATIC_ASSERT(offsetof(ov_gpu_device, device) == 8, "ov_gpu_device.device");

/* NULL in place of a configuration stands for size 32, the default backend
 * and no test hooks. */
typedef struct ov_host_config {
  uint32_t size; /* at least 32 */
  uint32_t reserved;
  ov_gpu_device gpu;
  uint8_t enable_test_hooks; /* 1 asks for the test hooks, which only builds with them offer */
  uint8_t padding[7];
} ov_host_config;

OV_CAPI_STATIC_ASSERT(sizeof(ov_host_config) == 32, "ov_host_config is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_host_config, size) == 0, "ov_host_config.size");
OV_CAPI_STATIC_ASSERT(offsetof(ov_host_config, reserved) == 4, "ov_host_config.reserved");
OV_CAPI_STATIC_ASSERT(offsetof(ov_host_config, gpu) == 8, "ov_host_config.gpu");
OV_CAPI_STATIC_ASSERT(offsetof(ov_host_config, enable_test_hooks) == 24, "ov_host_config.enable_test_hooks");

/* A rectangle in a view's points, origin at the top left. */
typedef struct ov_rect {
  double x;
  double y;
  double width;
  double height;
} ov_rect;

OV_CAPI_STATIC_ASSERT(sizeof(ov_rect) == 32, "ov_rect is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_rect, height) == 24, "ov_rect.height");

#define OV_COLOR_SPACE_SRGB 0u
#define OV_COLOR_SPACE_REC709 1u

/* One finished preview picture, valid only during the call that hands it
 * over. */
typedef struct ov_preview_picture {
  uint32_t size;        /* 32 */
  uint32_t color_space; /* OV_COLOR_SPACE_*: what the values mean */
  uint32_t width;       /* pixels */
  uint32_t height;
  const uint8_t* bgra;    /* blue, green, red, alpha (255) a pixel, rows from the top */
  uint64_t bytes_per_row;
} ov_preview_picture;

OV_CAPI_STATIC_ASSERT(sizeof(ov_preview_picture) == 32, "ov_preview_picture is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_preview_picture, color_space) == 4, "ov_preview_picture.color_space");
OV_CAPI_STATIC_ASSERT(offsetof(ov_preview_picture, width) == 8, "ov_preview_picture.width");
OV_CAPI_STATIC_ASSERT(offsetof(ov_preview_picture, height) == 12, "ov_preview_picture.height");
OV_CAPI_STATIC_ASSERT(offsetof(ov_preview_picture, bgra) == 16, "ov_preview_picture.bgra");
OV_CAPI_STATIC_ASSERT(offsetof(ov_preview_picture, bytes_per_row) == 24, "ov_preview_picture.bytes_per_row");

/* Bits of ov_view_ops.window_state. */
#define OV_WINDOW_PRESENT 1u /* the view is in a window */
#define OV_WINDOW_VISIBLE 2u /* that window is not minimised and at least partly exposed */

typedef void (*ov_window_changed_fn)(void* ctx);

/* How the host reaches the views of the application's toolkit. The preview
 * view the toolkit makes holds the picture over a background of the
 * surround colour; it fills its superview, follows its size, lies below the
 * sibling view and lets every pointer event through to the views below it.
 * Every function is called on the main thread; none may be NULL. */
typedef struct ov_view_ops {
  uint32_t size; /* at least sizeof(ov_view_ops) */
  uint32_t reserved;
  void* (*superview)(void* view);    /* the view's parent, or NULL */
  uint32_t (*window_state)(void* view); /* OV_WINDOW_* bits */
  /* The rectangle given in from_view's points, in to_view's. */
  ov_rect (*convert_rect)(void* from_view, void* to_view, ov_rect rect);
  /* A new preview view, in no superview yet; NULL when it cannot be made. */
  void* (*create_preview)(void* superview);
  /* Moves the preview view into superview, directly below sibling_above. */
  void (*place_preview)(void* preview, void* superview, void* sibling_above);
  /* Takes the preview view out of its superview. */
  void (*remove_preview)(void* preview);
  /* Where the picture lies inside the preview view, and its pixels a point. */
  void (*set_picture_frame)(void* preview, ov_rect frame, double scale);
  void (*set_picture_hidden)(void* preview, uint8_t hidden);
  void (*set_surround)(void* preview, double red, double green, double blue);
  /* Shows a finished picture in place of the last one. */
  void (*present)(void* preview, const ov_preview_picture* picture);
  /* Calls changed(ctx) whenever the preview's window is shown, hidden,
   * minimised or covered; NULL stops it. */
  void (*watch_window)(void* preview, ov_window_changed_fn changed, void* ctx);
  void (*destroy_preview)(void* preview);
} ov_view_ops;

OV_CAPI_STATIC_ASSERT(sizeof(ov_view_ops) == 104, "ov_view_ops is 104 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_view_ops, superview) == 8, "ov_view_ops.superview");
OV_CAPI_STATIC_ASSERT(offsetof(ov_view_ops, create_preview) == 32, "ov_view_ops.create_preview");
OV_CAPI_STATIC_ASSERT(offsetof(ov_view_ops, present) == 80, "ov_view_ops.present");
OV_CAPI_STATIC_ASSERT(offsetof(ov_view_ops, destroy_preview) == 96, "ov_view_ops.destroy_preview");

/* One view of the toolkit, with the toolkit's functions. */
typedef struct ov_toolkit_view {
  uint32_t size; /* at least 24 */
  uint32_t reserved;
  const ov_view_ops* ops;
  void* view;
} ov_toolkit_view;

OV_CAPI_STATIC_ASSERT(sizeof(ov_toolkit_view) == 24, "ov_toolkit_view is 24 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_toolkit_view, ops) == 8, "ov_toolkit_view.ops");
OV_CAPI_STATIC_ASSERT(offsetof(ov_toolkit_view, view) == 16, "ov_toolkit_view.view");

#define OV_NATIVE_VIEW_TOOLKIT 2u

/* A view handed to ov_host_attach and ov_host_move_to_window, by value;
 * borrowed for the call. */
typedef struct ov_native_view {
  uint32_t size; /* at least 16 */
  uint32_t kind; /* OV_NATIVE_VIEW_TOOLKIT */
  const void* view; /* an ov_toolkit_view */
} ov_native_view;

OV_CAPI_STATIC_ASSERT(sizeof(ov_native_view) == 16, "ov_native_view is 16 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_native_view, kind) == 4, "ov_native_view.kind");
OV_CAPI_STATIC_ASSERT(offsetof(ov_native_view, view) == 8, "ov_native_view.view");

/* Creates the preview renderer and its host. out_host is set to NULL first
 * and to the host on success. */
OV_CAPI_EXPORT ov_status ov_host_create(const ov_host_config* config, ov_host_handle** out_host);

/* Tears the host down: listeners not cancelled are gone, the evaluator is
 * released, the preview leaves its view. NULL is ignored. */
OV_CAPI_EXPORT void ov_host_destroy(ov_host_handle* host);

/* Places the preview inside superview, directly below sibling_above (a child
 * of superview in a window). Attaching again to the same pair changes
 * nothing; another pair while attached is OV_STATUS_BUSY. */
OV_CAPI_EXPORT ov_status ov_host_attach(ov_host_handle* host, ov_native_view superview, ov_native_view sibling_above);

/* Moves an attached preview to another pair (OV_STATUS_NOT_FOUND while
 * detached). */
OV_CAPI_EXPORT ov_status ov_host_move_to_window(ov_host_handle* host, ov_native_view superview,
                                                ov_native_view sibling_above);

/* Takes the preview out of its superview; frame, visibility and colour stay
 * for the next attachment. */
OV_CAPI_EXPORT ov_status ov_host_detach(ov_host_handle* host);

/* The picture's frame in sibling_above's points (origin top left), snapped
 * outwards to whole pixels of scale. Kept while detached. */
OV_CAPI_EXPORT ov_status ov_host_set_preview_frame(ov_host_handle* host, double x, double y, double width, double height,
                                                   double scale);

/* The preview shows while this is set and its window can be seen. */
OV_CAPI_EXPORT ov_status ov_host_set_preview_visible(ov_host_handle* host, bool visible);

/* The colour around the picture, sRGB components 0 to 1. */
OV_CAPI_EXPORT ov_status ov_host_set_surround_color(ov_host_handle* host, double red, double green, double blue);

/* Between a begin and its end (they nest) the preview presents in step with
 * the window's layout. */
OV_CAPI_EXPORT ov_status ov_host_begin_layout_drag(ov_host_handle* host);
OV_CAPI_EXPORT ov_status ov_host_end_layout_drag(ov_host_handle* host);

/* Test hooks, for hosts created with enable_test_hooks in builds that have
 * them; OV_STATUS_UNSUPPORTED otherwise. A fixed drawable size in pixels
 * (0 x 0 leaves the view's own), and a clock that stills and live sources
 * do not advance. */
OV_CAPI_EXPORT ov_status ov_host_set_preview_size(ov_host_handle* host, double width, double height);
OV_CAPI_EXPORT ov_status ov_host_set_freezes_clock(ov_host_handle* host, bool freezes);
/* Test hook as above: the newest preview picture that reached the view, as
 * PNG bytes in *out (size at least 24; release with ov_string_free);
 * OV_STATUS_NOT_FOUND while there is none. Otherwise out is untouched. */
OV_CAPI_EXPORT ov_status ov_host_capture_presented_frame(ov_host_handle* host, ov_string* out);

/* ---- Listeners, evaluation events and the evaluator ---- */

typedef struct ov_listener ov_listener;

/* Called on the main thread with a record that begins with its size and is
 * valid only during the call. */
typedef void (*ov_listener_fn)(void* ctx, const void* record);

/* ov_frame_timed.flags: the frame shows the parameters last set (nothing
 * set since is still on its way), and the frame was planned with fewer
 * lines or samples than its look asks for, to stay within the live
 * picture's memory budget. */
#define OV_FRAME_LATEST 1u
#define OV_FRAME_DRAWN_SMALLER 2u

/* The GPU time of a preview frame. */
typedef struct ov_frame_timed {
  uint32_t size; /* 16 */
  uint32_t flags; /* OV_FRAME_* */
  double gpu_milliseconds;
} ov_frame_timed;

OV_CAPI_STATIC_ASSERT(sizeof(ov_frame_timed) == 16, "ov_frame_timed is 16 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_frame_timed, gpu_milliseconds) == 8, "ov_frame_timed.gpu_milliseconds");

#define OV_EVAL_EVENT_KIND 1u

/* Written by the evaluator, passed through to the evaluation listeners. An
 * event whose key equals the key of the event offered just before it is
 * dropped. */
typedef struct ov_eval_event {
  uint32_t size; /* 32 */
  uint32_t kind; /* OV_EVAL_EVENT_KIND */
  uint64_t key;
  double before_seconds;
  double after_seconds;
} ov_eval_event;

OV_CAPI_STATIC_ASSERT(sizeof(ov_eval_event) == 32, "ov_eval_event is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_event, kind) == 4, "ov_eval_event.kind");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_event, key) == 8, "ov_eval_event.key");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_event, before_seconds) == 16, "ov_eval_event.before_seconds");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_event, after_seconds) == 24, "ov_eval_event.after_seconds");

/* One evaluation, valid during the call. The arrays keep what the evaluator
 * wrote there between calls. */
typedef struct ov_eval_request {
  uint32_t size; /* 72 */
  uint32_t reserved;
  double time;        /* seconds of the frame being prepared */
  double* values;     /* count values: the look at time */
  double* parameters; /* count values: a new preview bank */
  double* program;    /* count values: a new program bank */
  uint64_t count;     /* OV_PARAM_COUNT */
  ov_eval_event* events;   /* room for event_capacity events, the first sized */
  uint64_t event_capacity; /* 1 */
  uint64_t event_count;    /* 0 on entry; how many events were written */
} ov_eval_request;

OV_CAPI_STATIC_ASSERT(sizeof(ov_eval_request) == 72, "ov_eval_request is 72 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_request, time) == 8, "ov_eval_request.time");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_request, values) == 16, "ov_eval_request.values");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_request, parameters) == 24, "ov_eval_request.parameters");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_request, program) == 32, "ov_eval_request.program");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_request, count) == 40, "ov_eval_request.count");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_request, events) == 48, "ov_eval_request.events");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_request, event_capacity) == 56, "ov_eval_request.event_capacity");
OV_CAPI_STATIC_ASSERT(offsetof(ov_eval_request, event_count) == 64, "ov_eval_request.event_count");

/* Result flags of an evaluation. */
#define OV_EVAL_VALUES 1 /* values holds the look for this frame */
#define OV_EVAL_BANKS 2  /* parameters and program hold new banks */

typedef int (*ov_eval_fn)(void* ctx, ov_eval_request* request);
typedef void (*ov_release_fn)(void* ctx);

/* release (may be NULL) is called exactly once, when the evaluator is
 * replaced, cleared or its host destroyed. */
typedef struct ov_evaluator {
  uint32_t size; /* at least 32 */
  uint32_t reserved;
  ov_eval_fn fn; /* NULL clears the evaluator */
  void* ctx;
  ov_release_fn release;
} ov_evaluator;

OV_CAPI_STATIC_ASSERT(sizeof(ov_evaluator) == 32, "ov_evaluator is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_evaluator, fn) == 8, "ov_evaluator.fn");
OV_CAPI_STATIC_ASSERT(offsetof(ov_evaluator, ctx) == 16, "ov_evaluator.ctx");
OV_CAPI_STATIC_ASSERT(offsetof(ov_evaluator, release) == 24, "ov_evaluator.release");

typedef struct ov_zoom_state {
  uint32_t size; /* in: at least 32; written 32 */
  uint32_t reserved;
  double zoom;     /* 1 to 32 */
  double center_x; /* the picture point at the middle of the view, 0 to 1 */
  double center_y; /* from the top */
} ov_zoom_state;

OV_CAPI_STATIC_ASSERT(sizeof(ov_zoom_state) == 32, "ov_zoom_state is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_zoom_state, zoom) == 8, "ov_zoom_state.zoom");
OV_CAPI_STATIC_ASSERT(offsetof(ov_zoom_state, center_x) == 16, "ov_zoom_state.center_x");
OV_CAPI_STATIC_ASSERT(offsetof(ov_zoom_state, center_y) == 24, "ov_zoom_state.center_y");

/* Registrations return a handle, or NULL with the last error set. Records:
 * media events, ov_eval_event, ov_frame_timed. A listener registered during
 * a delivery is called from the next record on. */
OV_CAPI_EXPORT ov_listener* ov_host_on_media_event(ov_host_handle* host, ov_listener_fn fn, void* ctx);
OV_CAPI_EXPORT ov_listener* ov_host_on_eval_event(ov_host_handle* host, ov_listener_fn fn, void* ctx);
OV_CAPI_EXPORT ov_listener* ov_host_on_frame_timed(ov_host_handle* host, ov_listener_fn fn, void* ctx);
/* Test hook, for hosts with test hooks in builds that have them (else
 * NULL): called with NULL as record when the first picture after
 * ov_host_stats_start went to the view. */
OV_CAPI_EXPORT ov_listener* ov_host_on_first_drawable(ov_host_handle* host, ov_listener_fn fn, void* ctx);

/* Ends a registration, also from inside its own callback. Cancel before the
 * host is destroyed, which ends the rest. NULL is ignored. */
OV_CAPI_EXPORT void ov_listener_cancel(ov_listener* listener);

/* Installs, replaces or (NULL) clears the evaluator. */
OV_CAPI_EXPORT ov_status ov_host_set_evaluator(ov_host_handle* host, const ov_evaluator* evaluator);

/* The banks: the preview's, the outputs' (program) and the compare look of
 * the wipe (NULL with count 0 clears it); the global modulation laid over
 * each. count is OV_PARAM_COUNT. */
OV_CAPI_EXPORT ov_status ov_host_set_parameter_values(ov_host_handle* host, const double* values, uint64_t count);
OV_CAPI_EXPORT ov_status ov_host_set_program_parameter_values(ov_host_handle* host, const double* values, uint64_t count);
OV_CAPI_EXPORT ov_status ov_host_set_compare_parameter_values(ov_host_handle* host, const double* values, uint64_t count);
OV_CAPI_EXPORT ov_status ov_host_set_global_modulation_values(ov_host_handle* host, const double* values, uint64_t count);

/* -1 turns the wipe off, 0 to 1 places it across the picture. */
OV_CAPI_EXPORT ov_status ov_host_set_wipe_position(ov_host_handle* host, double position);
OV_CAPI_EXPORT ov_status ov_host_reset_feedback(ov_host_handle* host);
OV_CAPI_EXPORT ov_status ov_host_clock_seconds(ov_host_handle* host, double* out_seconds);
/* The preview's kernels made so far and, of those, the ones still compiling:
 * a software device compiles each kernel as a picture first needs it, so a
 * start that shows nothing yet can be told from one that stopped. */
OV_CAPI_EXPORT ov_status ov_host_kernel_builds(ov_host_handle* host, uint64_t* out_made, uint64_t* out_building);

/* Zoom 1 to 32 about a centre in picture units; zoom by a factor keeping the
 * picture point under a view point; pan by a pointer delta in view points. */
OV_CAPI_EXPORT ov_status ov_host_set_zoom(ov_host_handle* host, double zoom, double center_x, double center_y);
OV_CAPI_EXPORT ov_status ov_host_zoom_by(ov_host_handle* host, double factor, double x, double y);
OV_CAPI_EXPORT ov_status ov_host_pan_by(ov_host_handle* host, double dx, double dy);
OV_CAPI_EXPORT ov_status ov_host_zoom_state(ov_host_handle* host, ov_zoom_state* out);

/* Delivers pending evaluation events now and renders the next frame anew. */
OV_CAPI_EXPORT ov_status ov_host_invalidate_preview(ov_host_handle* host);

/* Test hooks, for hosts with test hooks in builds that have them; else
 * OV_STATUS_UNSUPPORTED (the failure record) and out untouched. The
 * presentation statistics as one JSON object, readable at any time; and
 * their (re)start, which writes the start's host time in nanoseconds. */
OV_CAPI_EXPORT ov_string ov_host_stats_json(ov_host_handle* host);
OV_CAPI_EXPORT ov_status ov_host_stats_start(ov_host_handle* host, uint64_t* out);

/* ---- Media loading and the movie transport ---- */

/* Media kinds of ov_media_info.kind. */
#define OV_MEDIA_NONE 0u
#define OV_MEDIA_STILL 1u
#define OV_MEDIA_MOVIE 2u

/* What is loaded in the preview. */
typedef struct ov_media_info {
  uint32_t size;   /* in: at least 48; written 48 */
  uint32_t kind;   /* OV_MEDIA_* */
  uint32_t width;  /* the source picture in pixels; 0 while there is none */
  uint32_t height;
  uint8_t hdr; /* 1 when the movie carries HDR video (shown converted to SDR) */
  uint8_t padding[7];
  double duration;     /* movie seconds; 0 until known and for stills */
  double frame_rate;   /* nominal rate of the movie's first video track; 0 until known */
  uint64_t generation; /* a new number for every load, never repeated */
} ov_media_info;

OV_CAPI_STATIC_ASSERT(sizeof(ov_media_info) == 48, "ov_media_info is 48 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_info, kind) == 4, "ov_media_info.kind");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_info, width) == 8, "ov_media_info.width");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_info, height) == 12, "ov_media_info.height");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_info, hdr) == 16, "ov_media_info.hdr");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_info, duration) == 24, "ov_media_info.duration");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_info, frame_rate) == 32, "ov_media_info.frame_rate");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_info, generation) == 40, "ov_media_info.generation");

/* Kinds of ov_media_event.kind. */
#define OV_MEDIA_EVENT_LOADED 1u       /* the movie's duration and tracks are known */
#define OV_MEDIA_EVENT_READY 2u        /* the first picture is there (once a load; a movie's after its LOADED) */
#define OV_MEDIA_EVENT_ENDED 3u        /* the movie played to its end */
#define OV_MEDIA_EVENT_SEEKED 4u       /* a transport seek settled */
#define OV_MEDIA_EVENT_RATE_CHANGED 5u /* play, pause, the end */
#define OV_MEDIA_EVENT_TICK 6u         /* every 0.25 s of movie time while playing, and on jumps */

/* The record of the media-event listeners. */
typedef struct ov_media_event {
  uint32_t size; /* 72 */
  uint32_t kind; /* OV_MEDIA_EVENT_* */
  ov_media_info info;
  double time;     /* the movie's time in seconds, never below 0; 0 for a still */
  uint8_t playing; /* 1 while the movie plays */
  uint8_t seeking; /* 1 while a transport seek is under way */
  uint8_t finished; /* 1 on the OV_MEDIA_EVENT_SEEKED that completes a seek */
  uint8_t padding[5];
} ov_media_event;

OV_CAPI_STATIC_ASSERT(sizeof(ov_media_event) == 72, "ov_media_event is 72 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_event, kind) == 4, "ov_media_event.kind");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_event, info) == 8, "ov_media_event.info");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_event, time) == 56, "ov_media_event.time");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_event, playing) == 64, "ov_media_event.playing");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_event, seeking) == 65, "ov_media_event.seeking");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_event, finished) == 66, "ov_media_event.finished");

typedef struct ov_transport_state {
  uint32_t size; /* in: at least 32; written 32 */
  uint8_t playing;
  uint8_t seeking;
  uint8_t padding[2];
  double time; /* seconds, never below 0 */
  double duration;
  double frame_rate;
} ov_transport_state;

OV_CAPI_STATIC_ASSERT(sizeof(ov_transport_state) == 32, "ov_transport_state is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_transport_state, playing) == 4, "ov_transport_state.playing");
OV_CAPI_STATIC_ASSERT(offsetof(ov_transport_state, seeking) == 5, "ov_transport_state.seeking");
OV_CAPI_STATIC_ASSERT(offsetof(ov_transport_state, time) == 8, "ov_transport_state.time");
OV_CAPI_STATIC_ASSERT(offsetof(ov_transport_state, duration) == 16, "ov_transport_state.duration");
OV_CAPI_STATIC_ASSERT(offsetof(ov_transport_state, frame_rate) == 24, "ov_transport_state.frame_rate");

/* Loads a still picture or a movie (path: UTF-8 bytes, no NUL). A missing
 * file is OV_STATUS_NOT_FOUND; a file the renderer refuses is
 * OV_STATUS_UNAVAILABLE when it is recognisably a picture or movie, else
 * OV_STATUS_UNSUPPORTED. A failed load leaves the current media loaded.
 * Media events of the new media follow. */
OV_CAPI_EXPORT ov_status ov_host_load_media(ov_host_handle* host, const char* path, uint64_t length);
OV_CAPI_EXPORT ov_status ov_host_media_info(ov_host_handle* host, ov_media_info* out);
/* Unloads the media; the preview shows nothing until the next picture. */
OV_CAPI_EXPORT ov_status ov_host_clear_media(ov_host_handle* host);
/* Whether a file a session refers to exists and can be used (as sound when
 * audio is set), with the same statuses as loading. */
OV_CAPI_EXPORT ov_status ov_host_validate_session_asset(ov_host_handle* host, const char* path, uint64_t length,
                                                        bool audio);

/* Shows the unprocessed picture in the preview while set. */
OV_CAPI_EXPORT ov_status ov_host_set_shows_original(ov_host_handle* host, bool shows);
/* Writes the processed still or live picture at its full size to path as a
 * 16-bit RGBA PNG. An existing file is replaced only with overwrite, an
 * input file never. OV_STATUS_UNSUPPORTED with a movie loaded,
 * OV_STATUS_NOT_FOUND without a picture, OV_STATUS_UNAVAILABLE with the
 * reason when writing fails. On success *flags (when given) holds
 * OV_EXPORT_DRAWN_SMALLER when the look was drawn at lower detail to keep
 * the process within its memory. */
OV_CAPI_EXPORT ov_status ov_host_export_still(ov_host_handle* host, const char* path, uint64_t length,
                                              bool overwrite, uint32_t* flags);

/* The keyer's second picture: a still or a looping movie (path: UTF-8
 * bytes, no NUL). A refused file is OV_STATUS_UNAVAILABLE when it is
 * recognisably a picture or movie, else OV_STATUS_UNSUPPORTED; a missing file
 * is refused the same way. A failed load keeps the current Source B. */
OV_CAPI_EXPORT ov_status ov_host_load_source_b(ov_host_handle* host, const char* path, uint64_t length);
OV_CAPI_EXPORT ov_status ov_host_clear_source_b(ov_host_handle* host);
/* The song played against the movie, with the statuses of Source B. */
OV_CAPI_EXPORT ov_status ov_host_load_audio_file(ov_host_handle* host, const char* path, uint64_t length);
/* The analysed sound: 0 off, 1 the movie's soundtrack, 2 the live input (the
 * facade's chosen device, else the default), 3 the song. Above 3 is
 * OV_STATUS_INVALID_ARGUMENT; a source the system refuses is
 * OV_STATUS_UNAVAILABLE with its reason. */
OV_CAPI_EXPORT ov_status ov_host_set_audio_source(ov_host_handle* host, uint32_t source);
OV_CAPI_EXPORT ov_status ov_host_set_audio_file_playing(ov_host_handle* host, bool playing);
/* The song's in and out points in its own time, where it starts on the
 * movie's time line (may be negative), and whether exports carry it. All
 * finite, in and out not negative. */
OV_CAPI_EXPORT ov_status ov_host_set_song_placement(ov_host_handle* host, double in, double out, double offset,
                                                    bool in_render);
/* Seconds of song time, finite and not negative; used while no movie is
 * loaded. */
OV_CAPI_EXPORT ov_status ov_host_seek_audio_file(ov_host_handle* host, double seconds);

/* The loaded movie's transport; OV_STATUS_NOT_FOUND without a movie. A seek
 * goes to the frame at the time (clamped to the movie), settles the effect's
 * feedback and ends with OV_MEDIA_EVENT_SEEKED; while one is under way only
 * the newest target is sought. A step pauses first; negative steps go back. */
OV_CAPI_EXPORT ov_status ov_host_transport_play(ov_host_handle* host);
OV_CAPI_EXPORT ov_status ov_host_transport_pause(ov_host_handle* host);
OV_CAPI_EXPORT ov_status ov_host_transport_seek(ov_host_handle* host, double seconds);
OV_CAPI_EXPORT ov_status ov_host_transport_step(ov_host_handle* host, int32_t frames);
OV_CAPI_EXPORT ov_status ov_host_transport_state(ov_host_handle* host, ov_transport_state* out);

/* ---- Media facade ---- */

/* The host's second handle: its sound analysis, live sources, outputs and
 * recording, whose state is pushed to subscribers as JSON documents. One
 * facade per host at a time. Every ov_media_ function and every callback is
 * on the main thread. */
typedef struct ov_media ov_media;
typedef struct ov_media_subscription ov_media_subscription;

/* Kinds of ov_media_notification.kind. */
#define OV_MEDIA_NOTIFICATION_AUDIO 0u
#define OV_MEDIA_NOTIFICATION_LIVE 1u
#define OV_MEDIA_NOTIFICATION_OUTPUT 2u
#define OV_MEDIA_NOTIFICATION_RECORDING 3u
#define OV_MEDIA_NOTIFICATION_SCREEN_SOURCES 4u

/* Valid only during the callback. The document's bytes (UTF-8 JSON, not
 * NUL-terminated) belong to the interface: copy them to keep them. */
typedef struct ov_media_notification {
  uint32_t size; /* 32 */
  uint32_t kind; /* OV_MEDIA_NOTIFICATION_* */
  ov_string document;
} ov_media_notification;

OV_CAPI_STATIC_ASSERT(sizeof(ov_media_notification) == 32, "ov_media_notification is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_notification, kind) == 4, "ov_media_notification.kind");
OV_CAPI_STATIC_ASSERT(offsetof(ov_media_notification, document) == 8, "ov_media_notification.document");

typedef void (*ov_media_notification_fn)(void* ctx, const ov_media_notification* notification);

/* OV_STATUS_BUSY while the host has a facade; after ov_media_destroy a new
 * one can be made. out is set to NULL first. */
OV_CAPI_EXPORT ov_status ov_media_create(ov_host_handle* host, ov_media** out);
/* NULL is ignored. Subscriptions end; their handles stay to be cancelled. */
OV_CAPI_EXPORT void ov_media_destroy(ov_media* media);
/* Audio notifications arrive 30 (fast: 120) times a second, live, output
 * and recording ones at most four times a second and on every change. */
OV_CAPI_EXPORT ov_status ov_media_subscribe(ov_media* media, ov_media_notification_fn fn, void* ctx,
                                            ov_media_subscription** out);
/* Ends and releases a subscription, also from its own callback and after
 * its facade or host is gone. */
OV_CAPI_EXPORT ov_status ov_media_cancel(ov_media_subscription* subscription);

/* ---- Live sources ---- */

/* Kinds: 0 camera, 1 display, 2 window, 3 frame-share server. Slots: 0 the
 * main input, 1 Source B. Documents are JSON; live changes are pushed as
 * OV_MEDIA_NOTIFICATION_LIVE, screen fetches as
 * OV_MEDIA_NOTIFICATION_SCREEN_SOURCES. */
OV_CAPI_EXPORT bool ov_media_screen_capture_access(void);
OV_CAPI_EXPORT ov_status ov_media_start_discovery(ov_media* media);
/* Displays and windows are those of the last successful screen fetch. */
OV_CAPI_EXPORT ov_string ov_media_live_sources_json(ov_media* media, uint32_t kind);
OV_CAPI_EXPORT ov_status ov_media_fetch_screen_sources(ov_media* media);
/* The id is UTF-8 without a terminator. A camera whose access is still to be
 * asked for starts later, unless the slot is started or stopped meanwhile. */
OV_CAPI_EXPORT ov_status ov_media_start_live(ov_media* media, uint32_t slot, uint32_t kind, const char* id,
                                             uint64_t length);
OV_CAPI_EXPORT ov_status ov_media_stop_live(ov_media* media, uint32_t slot);
OV_CAPI_EXPORT ov_status ov_media_set_live_orientation(ov_media* media, bool flip, bool mirror);
OV_CAPI_EXPORT ov_string ov_media_live_state_json(ov_media* media);

/* ---- Sound ---- */

typedef struct ov_audio_analysis_config {
  uint32_t size; /* at least 48 */
  uint32_t reserved0;
  double sensitivity;
  double minimum_gap; /* seconds, not below 0 */
  uint8_t baseline;     /* 1: restart hit detection once */
  uint8_t fast_refresh; /* 1: audio notifications 120 times a second */
  uint8_t reserved1[6];
  const double* values; /* the look's values, ov_param_count() of them */
  uint64_t value_count;
} ov_audio_analysis_config;

OV_CAPI_STATIC_ASSERT(sizeof(ov_audio_analysis_config) == 48, "ov_audio_analysis_config is 48 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_audio_analysis_config, values) == 32, "ov_audio_analysis_config.values");
OV_CAPI_STATIC_ASSERT(offsetof(ov_audio_analysis_config, value_count) == 40,
                      "ov_audio_analysis_config.value_count");

OV_CAPI_EXPORT ov_string ov_media_audio_state_json(ov_media* media);
OV_CAPI_EXPORT ov_string ov_media_audio_devices_json(ov_media* media);
/* An empty UID chooses no particular device. */
OV_CAPI_EXPORT ov_status ov_media_set_audio_device(ov_media* media, const char* uid, uint64_t length);
OV_CAPI_EXPORT ov_status ov_media_configure_audio_analysis(ov_media* media, const ov_audio_analysis_config* config);
/* With song_file the song's level curve, else that of the analysed sound. */
OV_CAPI_EXPORT ov_string ov_media_audio_waveform_json(ov_media* media, bool song_file);
OV_CAPI_EXPORT ov_string ov_media_file_hits_json(ov_media* media, double sensitivity, double minimum_gap);
OV_CAPI_EXPORT ov_status ov_media_restart_song(ov_media* media);
OV_CAPI_EXPORT ov_status ov_media_clear_audition_history(ov_media* media);
/* bpm 0 only while stopped. */
OV_CAPI_EXPORT ov_status ov_media_set_midi_clock(ov_media* media, double bpm, double beat, bool running);

/* ---- Outputs ---- */

/* Kinds of ov_output_config.kind. */
#define OV_OUTPUT_FRAME_SHARE 0u
#define OV_OUTPUT_NDI 1u
#define OV_OUTPUT_VIRTUAL_CAMERA 2u
#define OV_OUTPUT_DISPLAY 3u

/* Fits of ov_output_config.fit. */
#define OV_OUTPUT_FIT 0u
#define OV_OUTPUT_FILL 1u
#define OV_OUTPUT_STRETCH 2u

/* One output switched on or off with its settings. Texts are UTF-8 without
 * a terminator; a NULL text is allowed with length 0. The screen is a
 * display identifier as decimal text (empty: none) and is checked for every
 * kind; the name is used by network video only, the fit by the display and
 * the virtual camera. */
typedef struct ov_output_config {
  uint32_t size; /* at least 56 */
  uint32_t kind; /* OV_OUTPUT_* */
  uint8_t enabled; /* 0 or 1 */
  uint8_t reserved[7];
  const char* screen_id;
  uint64_t screen_id_length;
  uint32_t fit; /* OV_OUTPUT_FIT … OV_OUTPUT_STRETCH */
  uint32_t reserved2;
  const char* name;
  uint64_t name_length;
} ov_output_config;

OV_CAPI_STATIC_ASSERT(sizeof(ov_output_config) == 56, "ov_output_config is 56 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_output_config, kind) == 4, "ov_output_config.kind");
OV_CAPI_STATIC_ASSERT(offsetof(ov_output_config, enabled) == 8, "ov_output_config.enabled");
OV_CAPI_STATIC_ASSERT(offsetof(ov_output_config, screen_id) == 16, "ov_output_config.screen_id");
OV_CAPI_STATIC_ASSERT(offsetof(ov_output_config, screen_id_length) == 24, "ov_output_config.screen_id_length");
OV_CAPI_STATIC_ASSERT(offsetof(ov_output_config, fit) == 32, "ov_output_config.fit");
OV_CAPI_STATIC_ASSERT(offsetof(ov_output_config, name) == 40, "ov_output_config.name");
OV_CAPI_STATIC_ASSERT(offsetof(ov_output_config, name_length) == 48, "ov_output_config.name_length");

/* [{"kind", "available"}] for FrameShare, Ndi, VirtualCamera and Display, in
 * this order. */
OV_CAPI_EXPORT ov_string ov_media_output_capabilities_json(ov_media* media);
/* The computer's screens: [{"id" (decimal text), "name", "is_main", "x", "y",
 * "width", "height", "scale"}], frames in points with the origin at the
 * lower left of the primary screen and y upwards. */
OV_CAPI_EXPORT ov_string ov_media_screens_json(ov_media* media);
/* {"frame_share", "display", "ndi", "camera", "height",
 * "background_rendering"}; screen identifiers are decimal text, "0" for
 * none. */
OV_CAPI_EXPORT ov_string ov_media_output_state_json(ov_media* media);
/* Switches one output and sends an output notification. Refused: a bad
 * record, text or screen identifier (OV_STATUS_INVALID_ARGUMENT), network
 * video switched on without its runtime (OV_STATUS_NOT_FOUND), the virtual
 * camera switched on without the camera process in this build
 * (OV_STATUS_UNSUPPORTED); a refusal changes nothing. Turning the camera on
 * asks the camera installer to install it. */
OV_CAPI_EXPORT ov_status ov_media_configure_output(ov_media* media, const ov_output_config* config);
/* 0 is the picture's own height. */
OV_CAPI_EXPORT ov_status ov_media_set_output_height(ov_media* media, uint32_t height);
/* Whether the outputs keep rendering while the preview is hidden. */
OV_CAPI_EXPORT ov_status ov_media_set_background_rendering(ov_media* media, bool on);
/* Shows which screen the display output means. */
OV_CAPI_EXPORT ov_status ov_media_identify_display(ov_media* media);
/* The computer's name, "This Computer" when it has none. Any thread. */
OV_CAPI_EXPORT ov_string ov_media_computer_name(void);

/* ---- Live recording ---- */

/* "Orvelune yyyy-MM-dd HHmmss.mov" in UTC: a name for a new recording, no
 * folder. Any thread. */
OV_CAPI_EXPORT ov_string ov_media_recording_filename(void);
/* Shows the file in the desktop's file manager, or opens its folder. The
 * file need not exist. */
OV_CAPI_EXPORT ov_status ov_media_reveal_recording(const char* path, uint64_t length);
/* Records the program picture into a new movie file at path (an existing
 * file is never replaced). OV_STATUS_BUSY while a recording runs or
 * finishes; OV_STATUS_UNAVAILABLE with the reason when it cannot start. */
OV_CAPI_EXPORT ov_status ov_media_start_recording(ov_media* media, const char* path, uint64_t length);
/* Ends the recording; the finished file arrives as a recording
 * notification. OV_STATUS_BUSY while finishing, OV_STATUS_NOT_FOUND when
 * nothing records. */
OV_CAPI_EXPORT ov_status ov_media_stop_recording(ov_media* media);
/* {"recording", "finishing", "seconds", "space_warning", "error", "path",
 * "dropped_frames"}; missing texts are null. */
OV_CAPI_EXPORT ov_string ov_media_recording_state_json(ov_media* media);

/* ---- The preview's idle card ---- */

/* Shows the idle card of the state (see ov_idle_card_state) as the preview's
 * picture: 1920 x 1080, drawn at half size and enlarged without smoothing.
 * Succeeds without drawing while a live source runs. */
OV_CAPI_EXPORT ov_status ov_host_show_idle_card(ov_host_handle* host, const ov_idle_card_state* state);

/* ---- Thumbnails and representative frames ---- */

/* One thumbnail as PNG bytes, or data NULL and length 0 for a look that gave
 * no picture. Valid only during the callback. */
typedef struct ov_thumbnail_image {
  uint32_t size; /* 24 */
  uint32_t reserved;
  const uint8_t* data;
  uint64_t length;
} ov_thumbnail_image;

OV_CAPI_STATIC_ASSERT(sizeof(ov_thumbnail_image) == 24, "ov_thumbnail_image is 24 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_thumbnail_image, data) == 8, "ov_thumbnail_image.data");
OV_CAPI_STATIC_ASSERT(offsetof(ov_thumbnail_image, length) == 16, "ov_thumbnail_image.length");

typedef struct ov_thumbnail_request ov_thumbnail_request;
typedef struct ov_representative_request ov_representative_request;

/* Called once on the main thread: status 0 with one entry per value set, or
 * OV_STATUS_CANCELLED with no entries when the job was cancelled. */
typedef void (*ov_thumbnail_fn)(void* ctx, ov_status status, const ov_thumbnail_image* images, uint64_t count);
/* Called once on the main thread: status 0 (found says whether a picture of
 * the movie became the thumbnail source), or OV_STATUS_CANCELLED when the
 * pick was overtaken and changed nothing. */
typedef void (*ov_representative_fn)(void* ctx, ov_status status, bool found);

/* Renders set_count looks (values_per_set = OV_PARAM_COUNT values each, set
 * after set) at width x height pixels (8 to 4096) over the thumbnail
 * source picture, else the current frame, one after another. 1 to 4096 sets;
 * one non-finite value refuses the whole request. Starting another such job
 * or changing the thumbnail source cancels this one. On success *out holds a
 * handle to destroy, also after the callback ran. */
OV_CAPI_EXPORT ov_status ov_host_render_thumbnails(ov_host_handle* host, const double* values, uint64_t set_count,
                                                   uint64_t values_per_set, uint32_t width, uint32_t height,
                                                   ov_thumbnail_fn fn, void* ctx, ov_thumbnail_request** out);
/* The same over the current frame with its Source B; cancels nothing. */
OV_CAPI_EXPORT ov_status ov_host_render_current_frame(ov_host_handle* host, const double* values, uint64_t set_count,
                                                      uint64_t values_per_set, uint32_t width, uint32_t height,
                                                      ov_thumbnail_fn fn, void* ctx, ov_thumbnail_request** out);
/* Cancels the job; no callback follows. Also from inside the callback. NULL
 * is ignored. */
OV_CAPI_EXPORT void ov_thumbnail_request_destroy(ov_thumbnail_request* request);

/* PNG bytes (copied) become the picture that thumbnails render over. */
OV_CAPI_EXPORT ov_status ov_host_set_thumbnail_source_png(ov_host_handle* host, const uint8_t* bytes, uint64_t length);
/* Thumbnails render over the current frame from now on. */
OV_CAPI_EXPORT ov_status ov_host_use_current_thumbnail_frame(ov_host_handle* host);
/* Looks through the loaded movie in the background for a telling frame and
 * makes it the thumbnail source. A newer pick, a thumbnail source change, a
 * load, a clear or the host's end overtake it. */
OV_CAPI_EXPORT ov_status ov_host_pick_thumbnail_source(ov_host_handle* host, ov_representative_fn fn, void* ctx,
                                                       ov_representative_request** out);
/* No callback follows. NULL is ignored. */
OV_CAPI_EXPORT void ov_representative_request_destroy(ov_representative_request* request);

/* ---- Export sessions ---- */

typedef struct ov_export ov_export;

#define OV_EXPORT_PRORES_422_HQ 0u /* QuickTime movie */
#define OV_EXPORT_PRORES_4444 1u   /* QuickTime movie */
#define OV_EXPORT_H264 2u          /* MPEG-4 file */
#define OV_EXPORT_HEVC 3u          /* MPEG-4 file */

typedef struct ov_export_config {
  uint32_t size; /* at least 80 */
  uint32_t reserved;
  ov_string destination; /* the movie to write */
  uint32_t codec;        /* OV_EXPORT_* */
  uint8_t overwrite;     /* non-zero: an existing file may be replaced */
  uint8_t reserved1[3];
  double feedback_warmup_seconds; /* 0 to 2 */
  double loop_blend_seconds;      /* 0 to 2 */
  const ov_string* protected_inputs; /* files never to overwrite; NULL only with count 0 */
  uint64_t protected_input_count;
  uint8_t paused;     /* starts paused */
  uint8_t background; /* runs as background work */
  uint8_t preview;    /* exactly 1: preview pictures are delivered */
  uint8_t reserved2[5];
} ov_export_config;

OV_CAPI_STATIC_ASSERT(sizeof(ov_export_config) == 80, "ov_export_config is 80 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, destination) == 8, "ov_export_config.destination");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, codec) == 32, "ov_export_config.codec");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, overwrite) == 36, "ov_export_config.overwrite");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, feedback_warmup_seconds) == 40,
                      "ov_export_config.feedback_warmup_seconds");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, loop_blend_seconds) == 48, "ov_export_config.loop_blend_seconds");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, protected_inputs) == 56, "ov_export_config.protected_inputs");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, protected_input_count) == 64,
                      "ov_export_config.protected_input_count");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, paused) == 72, "ov_export_config.paused");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, background) == 73, "ov_export_config.background");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_config, preview) == 74, "ov_export_config.preview");

/* Writes count (OV_PARAM_COUNT) values of the look at a movie time and
 * returns true, or returns false for the look the export was prepared with.
 * Called on the export's own thread, never the main thread. */
typedef bool (*ov_export_eval_fn)(void* ctx, double* values, uint64_t count, double seconds);

typedef struct ov_export_evaluator {
  uint32_t size; /* at least 32 */
  uint32_t reserved;
  ov_export_eval_fn fn;  /* NULL (then ctx and release NULL too): no evaluator */
  void* ctx;
  ov_release_fn release; /* called once, when the export no longer needs it */
} ov_export_evaluator;

OV_CAPI_STATIC_ASSERT(sizeof(ov_export_evaluator) == 32, "ov_export_evaluator is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_evaluator, fn) == 8, "ov_export_evaluator.fn");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_evaluator, ctx) == 16, "ov_export_evaluator.ctx");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_evaluator, release) == 24, "ov_export_evaluator.release");

typedef struct ov_export_state {
  uint32_t size; /* written 32 */
  uint8_t started;
  uint8_t finished;
  uint8_t paused;
  uint8_t background;
  double progress;          /* 0 to 1 */
  double frames_per_second; /* current rendering speed */
  double duration;          /* seconds of movie to export */
} ov_export_state;

OV_CAPI_STATIC_ASSERT(sizeof(ov_export_state) == 32, "ov_export_state is 32 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_state, started) == 4, "ov_export_state.started");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_state, background) == 7, "ov_export_state.background");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_state, progress) == 8, "ov_export_state.progress");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_state, frames_per_second) == 16, "ov_export_state.frames_per_second");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_state, duration) == 24, "ov_export_state.duration");

#define OV_EXPORT_EVENT_STATE 1u
#define OV_EXPORT_EVENT_PREVIEW 2u
#define OV_EXPORT_EVENT_FINISHED 3u

/* ov_export_event.flags, finished: the look was planned with fewer lines or
 * samples than it asks for on some frames, to stay within the export's
 * memory budget. */
#define OV_EXPORT_DRAWN_SMALLER 1u

/* Valid only during the callback. */
typedef struct ov_export_event {
  uint32_t size;   /* 88 */
  uint32_t kind;   /* OV_EXPORT_EVENT_* */
  uint32_t status; /* finished: 0 done, OV_STATUS_CANCELLED, OV_STATUS_UNAVAILABLE failed; else 0 */
  uint32_t flags;  /* OV_EXPORT_DRAWN_SMALLER */
  ov_export_state state;
  double time; /* preview: movie seconds of the picture */
  /* finished: why it failed; after success, what the movie lacks although it
   * was written (Source B, the song, the sound), one line each. UTF-8, no
   * terminator; NULL when there is nothing to say. */
  const char* message;
  uint64_t message_length;
  const uint8_t* picture; /* preview: PNG bytes, NULL when encoding failed */
  uint64_t picture_length;
} ov_export_event;

OV_CAPI_STATIC_ASSERT(sizeof(ov_export_event) == 88, "ov_export_event is 88 bytes");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_event, kind) == 4, "ov_export_event.kind");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_event, status) == 8, "ov_export_event.status");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_event, state) == 16, "ov_export_event.state");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_event, time) == 48, "ov_export_event.time");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_event, message) == 56, "ov_export_event.message");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_event, message_length) == 64, "ov_export_event.message_length");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_event, picture) == 72, "ov_export_event.picture");
OV_CAPI_STATIC_ASSERT(offsetof(ov_export_event, picture_length) == 80, "ov_export_event.picture_length");

/* Progress, preview pictures (at most one per 0.1 s of movie time) and
 * exactly one finished event, on the main thread, until the export is
 * destroyed. */
typedef void (*ov_export_event_fn)(void* ctx, const ov_export_event* event);

/* Prepares an export of the host's loaded movie with its current look
 * (evaluator may be NULL; fn may be NULL for no events). Not started. The
 * evaluator's release is the export's once this succeeds. */
OV_CAPI_EXPORT ov_status ov_export_create(ov_host_handle* host, const ov_export_config* config,
                                          const ov_export_evaluator* evaluator, ov_export_event_fn fn, void* ctx,
                                          ov_export** out);
/* The same for another movie file with a look of its own (count =
 * OV_PARAM_COUNT), run as background work. */
OV_CAPI_EXPORT ov_status ov_export_create_for_source(ov_host_handle* host, const char* source, uint64_t source_length,
                                                     const double* values, uint64_t count,
                                                     const ov_export_config* config,
                                                     const ov_export_evaluator* evaluator, ov_export_event_fn fn,
                                                     void* ctx, ov_export** out);
/* Once. Failures of the export arrive as its finished event; a destination
 * it can't write is also refused here, before anything renders
 * (OV_STATUS_UNAVAILABLE with the same text). */
OV_CAPI_EXPORT ov_status ov_export_start(ov_export* export_session);
/* After start: the export ends with a finished event of OV_STATUS_CANCELLED. */
OV_CAPI_EXPORT ov_status ov_export_cancel(ov_export* export_session);
OV_CAPI_EXPORT ov_status ov_export_set_paused(ov_export* export_session, bool paused);
OV_CAPI_EXPORT ov_status ov_export_set_background(ov_export* export_session, bool background);
OV_CAPI_EXPORT ov_status ov_export_get_state(ov_export* export_session, ov_export_state* out);
/* No event is delivered from now on; a running export is cancelled. NULL is
 * ignored. */
OV_CAPI_EXPORT void ov_export_destroy(ov_export* export_session);
/* 0 when the movie can be exported, OV_STATUS_UNAVAILABLE with the reason
 * otherwise. */
OV_CAPI_EXPORT ov_status ov_export_validate_source(const char* path, uint64_t length);

#ifdef __cplusplus
}
#endif

#endif /* ORVELUNE_OV_CAPI_H */
