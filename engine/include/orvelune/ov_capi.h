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
 *
 * This header compiles as C11 and as C++; it assumes a 64-bit target. */
#ifndef ORVELUNE_OV_CAPI_H
#define ORVELUNE_OV_CAPI_H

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

#ifdef __cplusplus
}
#endif

#endif /* ORVELUNE_OV_CAPI_H */
