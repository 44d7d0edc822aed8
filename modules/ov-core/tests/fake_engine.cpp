/*
 * Provides an engine function table for tests. Its functions answer from the installed FakeEngine,
 * with scripted text or failures, or forward to the real engine. UseFake puts the FakeEngine into
 * a global, because plain C functions carry no context, so it must be in place before the table is
 * called. Strings handed out and released are counted, which lets a test notice one that was not
 * freed.
 */
#include "fake_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace ov_core::test_support {
namespace {

FakeEngine* g_engine = nullptr;
// The fake's own failure message, shown instead of the real engine's.
thread_local std::optional<std::string> g_error;
// Holds the addresses of strings allocated here; the set compares pointers, not contents.
std::set<const char*> g_fake_texts;

// Null texts are not counted, matching fake_string_free, which ignores them. The counter therefore
// returns to zero once each real string is released.
ov_string track(ov_string text) {
  if (text.data != nullptr) ++g_engine->outstanding;
  return text;
}

ov_string fake_text(const std::string& text) {
  auto* data = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(data, text.c_str(), text.size() + 1);
  g_fake_texts.insert(data);
  return track(ov_string{sizeof(ov_string), 0, data, text.size()});
}

// Returns the null text that callers take as failure and leaves the message for fake_last_error.
ov_string failed(const std::string& message) {
  g_error = message;
  return ov_string{sizeof(ov_string), 0, nullptr, 0};
}

std::uint32_t fake_version() { return g_engine->version; }
std::uint64_t fake_count() { return g_engine->count; }

// Returns the full length even when the buffer is null or too small, as the two-step reading in
// last_error needs. For "abc" the first call gives 3, and a 4-byte buffer then receives the three
// letters and a NUL.
std::size_t fake_last_error(char* buffer, std::size_t size) {
  if (!g_error) return ov_last_error(buffer, size);
  const std::string& text = *g_error;
  if (buffer != nullptr && size != 0) {
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return text.size();
}

void fake_string_free(ov_string text) {
  if (text.data == nullptr) return;
  --g_engine->outstanding;
  ++g_engine->released;
  // A string must go back to the allocator it came from: erase finds those made with malloc here,
  // and the rest belong to the real engine. The address is removed before free, as malloc may hand
  // it out again.
  if (g_fake_texts.erase(text.data) != 0) {
    std::free(const_cast<char*>(text.data));
  } else {
    ov_string_free(text);
  }
}

ov_status fake_descriptor(std::uint64_t index, ov_param_desc* out) {
  if (g_engine->fail_descriptor) {
    g_error = *g_engine->fail_descriptor;
    return OV_STATUS_INVALID_ARGUMENT;
  }
  // Clears any earlier scripted message, so that a refusal by the real engine is reported in its
  // own words.
  g_error.reset();
  const ov_status status = ov_param_descriptor(index, out);
  // The edit runs on a record the real engine has already filled, so a test changes only the field
  // it cares about.
  if (status == OV_STATUS_OK && g_engine->edit_descriptor) g_engine->edit_descriptor(index, *out);
  return status;
}

ov_string fake_presets() {
  // A scripted failure takes precedence over a scripted document.
  if (g_engine->fail_presets) return failed(*g_engine->fail_presets);
  return g_engine->presets ? fake_text(*g_engine->presets) : track(ov_presets_json());
}

ov_string fake_schema() {
  if (g_engine->fail_schema) return failed(*g_engine->fail_schema);
  return g_engine->schema ? fake_text(*g_engine->schema) : track(ov_schema_info_json());
}

ov_string fake_look_json(const double* values, std::uint64_t count) {
  g_error.reset();
  if (g_engine->look_json) return fake_text(*g_engine->look_json);
  return track(ov_look_json_from_values(values, count));
}

// The look operations read the real engine's last error.
ov_status fake_inactive(const double* v, std::uint64_t n, const double* g, std::uint8_t* out) {
  g_error.reset();
  return ov_inactive_indices(v, n, g, out);
}
ov_status fake_macros(const double* a, std::uint64_t an, const double* b, std::uint64_t n, double* out) {
  g_error.reset();
  return ov_apply_macros_into(a, an, b, n, out);
}
ov_status fake_values_from_json(const char* t, std::uint64_t l, double* out, std::uint64_t n) {
  g_error.reset();
  return ov_look_values_from_json(t, l, out, n);
}
ov_status fake_surprise(std::uint64_t seed, double* out, std::uint64_t n) {
  g_error.reset();
  return ov_surprise_values(seed, out, n);
}
ov_status fake_mutate(const double* b, std::uint64_t n, std::uint64_t seed, double* out, double amount) {
  g_error.reset();
  return ov_mutate_values(b, n, seed, out, amount);
}
ov_status fake_home(const double* v, std::uint64_t n, double* out, std::uint64_t on) {
  g_error.reset();
  return ov_halden_home_into(v, n, out, on);
}

}  // namespace

EngineApi FakeEngine::api() const {
  // The order must follow the members of EngineApi. fake_presets and fake_schema have the same
  // type, so swapping them would still compile.
  return EngineApi{fake_version,     fake_last_error, fake_string_free, fake_count,
                   fake_descriptor,  fake_presets,    fake_schema,      fake_inactive,
                   fake_macros,      fake_look_json,  fake_values_from_json, fake_surprise,
                   fake_mutate,      fake_home};
}

UseFake::UseFake(FakeEngine& engine) {
  g_engine = &engine;
  g_error.reset();
}

UseFake::~UseFake() {
  // Resets to null and does not restore an earlier engine, so UseFake objects must not be nested.
  g_engine = nullptr;
  g_error.reset();
}

}  // namespace ov_core::test_support
