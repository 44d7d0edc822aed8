/*
 * Wraps a table of engine C functions in typed C++ calls. NativeCore::create compares the engine's
 * version and parameter count with the compiled-in ones, then loads descriptors, presets and
 * schema, and the first mismatch or failure ends it with an error. After that the descriptors are
 * served from memory, while value operations hand whole arrays to the engine. Most failures come
 * back as a CoreError with the engine's text; inactive flags, macros and Halden home instead give
 * a neutral result and log the refusal once.
 */
#include "ov_core/native_core.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "ov_core/utf8.h"

namespace ov_core {
namespace {

using ov_host::core::InactiveFlags;
using ov_host::core::MacroAmounts;
using ov_host::core::ParamDesc;
using ov_host::core::ParamId;
using ov_host::core::ParamKind;
using ov_host::core::Values;

constexpr std::uint64_t kParamCount = ov_schema::kParamCount;  // 709
constexpr std::uint64_t kMacroCount = ov_schema::kMacroCount;  // 29

CoreError engine_error(const EngineApi& api) { return CoreError{last_error(api)}; }

// The operations that fall back silently still say once, on the error
// stream, that the engine refused them, so that a fault cannot hide.
void note_fallback(std::atomic<bool>& noted, const char* operation, const EngineApi& api) {
  // exchange returns the old value, so when several threads fail together only one goes on to
  // print; later failures return before the message is even fetched.
  if (noted.exchange(true)) return;
  const std::string message = last_error(api);
  std::fprintf(stderr, "orvelune: core: %s: %s\n", operation, message.c_str());
}

// There is one flag per operation, so a refused macro call does not mute a later inactive-controls
// message. The flags belong to the process and are shared by all NativeCore objects.
std::atomic<bool> g_inactive_noted{false};
std::atomic<bool> g_macros_noted{false};
std::atomic<bool> g_home_noted{false};

}  // namespace

// Calls the engine twice: a null buffer gets the length, then a buffer one byte longer takes the
// text and its terminator. A 5-byte message uses a 6-byte buffer, and the view drops the final
// NUL. Invalid bytes are replaced instead of failing, since this already runs on an error path.
std::string last_error(const EngineApi& api) {
  const std::size_t length = api.last_error(nullptr, 0);
  std::string buffer(length + 1, '\0');
  api.last_error(buffer.data(), buffer.size());
  return utf8::lossy(std::string_view(buffer.data(), length));
}

// Returns an owned copy, so the result does not depend on how long the engine keeps its string.
// The null test must come first, because building a string_view from a null pointer is undefined.
Result<std::string, CoreError> static_text(const char* text) {
  if (text == nullptr) return err(CoreError{"native descriptor has a NULL string"});
  const std::string_view bytes(text);
  if (!utf8::is_valid(bytes)) return err(CoreError{"native descriptor string is not UTF-8"});
  return std::string(bytes);
}

Result<ParamDesc, CoreError> descriptor(ParamId id, const EngineApi& api) {
  ov_param_desc record;
  // Clearing the record first means that a string the engine leaves unset reads as null, which
  // static_text reports. The size has to be set after this, or it would be wiped.
  std::memset(&record, 0, sizeof record);
  record.size = sizeof record;
  if (api.param_descriptor(id.value(), &record) != OV_STATUS_OK) return err(engine_error(api));

  ParamDesc desc;
  desc.id = id;
  auto key = static_text(record.key);
  if (!key) return err(key.error());
  // Both the index and the key must agree with ov_schema. A parameter count that matches would not
  // reveal two parameters that had swapped places.
  if (record.id != id.value() || *key != id.key()) {
    return err(CoreError{"native descriptor " + std::to_string(id.value()) + " is " + *key + " at index " +
                         std::to_string(record.id) + ", ov_schema says " + std::string(id.key())});
  }
  desc.key = std::move(key).value();

  // A null options array with a nonzero count yields a null entry here, so it ends as an error
  // from static_text and is not dereferenced.
  for (std::uint64_t i = 0; i < record.option_count; ++i) {
    auto option = static_text(record.options != nullptr ? record.options[i] : nullptr);
    if (!option) return err(option.error());
    desc.options.push_back(std::move(option).value());
  }

  // The raw number is checked before the cast, so kind never holds a value above TriggerTime. A
  // new kind added after TriggerTime needs this bound moved too.
  if (record.type > static_cast<std::uint32_t>(ParamKind::TriggerTime)) {
    return err(CoreError{"unknown native parameter type " + std::to_string(record.type)});
  }
  desc.kind = static_cast<ParamKind>(record.type);

  // Pairs each engine string with its destination so that one loop checks and copies them. Any
  // null among them rejects the descriptor; a text with nothing to say has to arrive as an empty
  // string.
  const struct {
    const char* text;
    std::string* field;
  } labels[] = {
      {record.label, &desc.label},
      {record.control_label, &desc.control_label},
      {record.modulation_target_label, &desc.target_label},
      {record.group, &desc.group},
      {record.hint, &desc.hint},
      {record.activation_hint, &desc.activation_hint},
  };
  for (const auto& label : labels) {
    auto text = static_text(label.text);
    if (!text) return err(text.error());
    *label.field = std::move(text).value();
  }

  desc.default_value = record.default_value;
  desc.minimum = record.lower_bound;
  desc.maximum = record.upper_bound;
  return desc;
}

Result<NativeCore, CoreError> NativeCore::create(const EngineApi& api) {
  const std::uint32_t version = api.capi_version();
  const std::uint64_t count = api.param_count();
  // The version is compared before any descriptor record is exchanged, because the layout of that
  // struct is part of the ABI being checked.
  if (version != OV_CAPI_VERSION) {
    return err(CoreError{"native C ABI version " + std::to_string(version) + ", bindings expect " +
                         std::to_string(OV_CAPI_VERSION)});
  }
  if (count != kParamCount) {
    return err(CoreError{"native schema has " + std::to_string(count) + " parameters, ov_schema has " +
                         std::to_string(kParamCount)});
  }

  std::vector<ParamDesc> descriptors;
  descriptors.reserve(kParamCount);
  // The position in this vector later serves as the lookup key, so all() has to yield the ids in
  // the order 0, 1, 2 and so on. The call is qualified because the member function descriptor
  // would otherwise hide the free one.
  for (const ParamId id : ParamId::all()) {
    auto desc = ov_core::descriptor(id, api);
    if (!desc) return err(desc.error());
    descriptors.push_back(std::move(desc).value());
  }

  auto built_in = ov_core::presets(api);
  if (!built_in) return err(built_in.error());

  const ov_string text = api.schema_info_json();
  if (text.data == nullptr) return err(engine_error(api));
  auto schema = read_schema(std::string_view(text.data, text.length));
  // The text is freed after parsing but before the result is checked, so a parse error releases it
  // as well.
  api.string_free(text);
  if (!schema) return err(schema.error());

  return NativeCore(api, std::move(descriptors), std::move(built_in).value(), std::move(schema).value());
}

NativeCore::NativeCore(const EngineApi& api, std::vector<ParamDesc> descriptors,
                       std::vector<ov_host::core::Preset> presets, ov_host::core::SchemaInfo schema)
    : api_(api), descriptors_(std::move(descriptors)), presets_(std::move(presets)), schema_(std::move(schema)) {}

// The id is used directly as an index with no range check, relying on create having stored one
// descriptor for each id in order.
const ParamDesc& NativeCore::descriptor(ParamId id) const { return descriptors_[id.value()]; }

void NativeCore::inactive_flags(const Values& values, const Values* global, InactiveFlags& out) const {
  const ov_status status =
      api_.inactive_indices(values.data(), kParamCount, global != nullptr ? global->data() : nullptr, out.data());
  // A refusal clears all flags, so nothing is reported inactive and anything the engine wrote
  // before failing is discarded.
  if (status != OV_STATUS_OK) {
    note_fallback(g_inactive_noted, "inactive controls", api_);
    out.fill(0);
  }
}

void NativeCore::apply_macros_into(const MacroAmounts& amounts, const Values& values, Values& out) const {
  const ov_status status =
      api_.apply_macros_into(amounts.data(), kMacroCount, values.data(), kParamCount, out.data());
  // On a refusal the macros have no effect: the unmodified values replace whatever the engine left
  // in out.
  if (status != OV_STATUS_OK) {
    note_fallback(g_macros_noted, "macros", api_);
    out = values;
  }
}

Result<std::string, CoreError> NativeCore::look_json(const Values& values) const {
  const ov_string text = api_.look_json_from_values(values.data(), kParamCount);
  if (text.data == nullptr) return err(engine_error(api_));
  const std::string_view bytes(text.data, text.length);
  // The view points into engine memory, so both the check and the copy must happen before
  // string_free. The verdict is kept in a flag so that invalid text is also released before the
  // error returns.
  const bool valid = utf8::is_valid(bytes);
  std::string copy = valid ? std::string(bytes) : std::string();
  api_.string_free(text);
  if (!valid) return err(CoreError{"native look JSON is not UTF-8"});
  return copy;
}

// The JSON goes over with its length because a string_view need not end in a NUL. On failure the
// local array is dropped, so callers never see a partly filled one.
Result<Values, CoreError> NativeCore::look_values(std::string_view json) const {
  Values out{};
  if (api_.look_values_from_json(json.data(), json.size(), out.data(), kParamCount) != OV_STATUS_OK) {
    return err(engine_error(api_));
  }
  return out;
}

Result<Values, CoreError> NativeCore::surprise(std::uint64_t seed) const {
  Values out{};
  if (api_.surprise_values(seed, out.data(), kParamCount) != OV_STATUS_OK) return err(engine_error(api_));
  return out;
}

Result<Values, CoreError> NativeCore::mutate(const Values& values, std::uint64_t seed, double amount) const {
  Values out{};
  // The engine takes amount last, after the output array, unlike this method's own parameter
  // order.
  if (api_.mutate_values(values.data(), kParamCount, seed, out.data(), amount) != OV_STATUS_OK) {
    return err(engine_error(api_));
  }
  return out;
}

MacroAmounts NativeCore::halden_home(const Values& values) const {
  MacroAmounts out;
  out.fill(0.5);
  if (api_.halden_home_into(values.data(), kParamCount, out.data(), kMacroCount) != OV_STATUS_OK) {
    note_fallback(g_home_noted, "Halden home", api_);
    // Filled again because the engine may have written some entries before refusing; every macro
    // then sits at 0.5.
    out.fill(0.5);
  }
  return out;
}

}  // namespace ov_core
