// Test doubles of the host, the clock and the preference store.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ov_host/clock.h"
#include "ov_host/host.h"
#include "ov_model/model/prefs.h"

namespace ov_model::testing {

class FakeClock : public ov_host::Clock {
 public:
  double now() const override { return time; }
  void advance(double seconds) { time += seconds; }
  double time = 100;
};

// Records the calls it gets; an operation named in `failures` fails with
// that error until it is removed.
class FakeHost : public ov_host::Host {
 public:
  using HostError = ov_host::HostError;
  template <class T>
  using HostResult = ov_host::HostResult<T>;

  HostResult<ov_host::MediaInfo> media_info() override {
    if (auto e = failing("media_info")) return ov_core::err(*e);
    return media;
  }
  HostResult<std::optional<ov_host::TransportState>> transport_state() override {
    if (auto e = failing("transport_state")) return ov_core::err(*e);
    return transport;
  }
  HostResult<ov_host::ZoomState> zoom_state() override {
    if (auto e = failing("zoom_state")) return ov_core::err(*e);
    return zoom;
  }
  HostResult<void> set_parameter_values(const ov_host::Values& values) override {
    preview = values;
    return done("set_parameter_values");
  }
  HostResult<void> set_program_parameter_values(const ov_host::Values& values) override {
    program = values;
    return done("set_program_parameter_values");
  }
  HostResult<void> set_compare_parameter_values(const ov_host::Values* values) override {
    compare = values ? std::optional(*values) : std::nullopt;
    return done("set_compare_parameter_values");
  }
  HostResult<void> set_wipe_position(double position) override {
    wipe_positions.push_back(position);
    return done("set_wipe_position");
  }
  HostResult<void> set_global_modulation_values(const ov_host::Values& values) override {
    global = values;
    return done("set_global_modulation_values");
  }
  HostResult<void> invalidate_preview() override { return done("invalidate_preview"); }
  HostResult<void> clear_audition_history() override { return done("clear_audition_history"); }
  HostResult<double> clock_seconds() override {
    if (auto e = failing("clock_seconds")) return ov_core::err(*e);
    return clock;
  }
  HostResult<ov_host::OutputState> output_state() override {
    if (auto e = failing("output_state")) return ov_core::err(*e);
    return output;
  }
  HostResult<ov_host::RecordingState> recording_state() override {
    if (auto e = failing("recording_state")) return ov_core::err(*e);
    return recording;
  }
  HostResult<void> set_audio_source(ov_host::AudioSource source) override {
    audio_source = source;
    return done("set_audio_source");
  }
  HostResult<void> configure_audio_analysis(double, double, bool hits_gated, bool wanted,
                                            const ov_host::Values&) override {
    analysis = {hits_gated, wanted};
    return done("configure_audio_analysis");
  }

  std::size_t count(const std::string& operation) const {
    std::size_t n = 0;
    for (const auto& call : calls) n += call == operation;
    return n;
  }

  ov_host::MediaInfo media;
  std::optional<ov_host::TransportState> transport;
  ov_host::ZoomState zoom;
  ov_host::OutputState output;
  ov_host::RecordingState recording;
  std::optional<ov_host::Values> preview, program, compare, global;
  std::vector<double> wipe_positions;
  double clock = 0;  // the effect clock
  std::optional<ov_host::AudioSource> audio_source;
  std::optional<std::pair<bool, bool>> analysis;  // hits gated, wanted
  std::map<std::string, HostError> failures;
  std::vector<std::string> calls;

 private:
  std::optional<HostError> failing(const std::string& operation) {
    calls.push_back(operation);
    const auto found = failures.find(operation);
    if (found == failures.end()) return std::nullopt;
    return found->second;
  }
  HostResult<void> done(const std::string& operation) {
    if (auto e = failing(operation)) return ov_core::err(*e);
    return {};
  }
};

inline prefs::PrefValue pv(bool v) { return prefs::PrefValue::of_bool(v); }
inline prefs::PrefValue pv(std::int64_t v) { return prefs::PrefValue::of_integer(v); }
inline prefs::PrefValue pv(double v) { return prefs::PrefValue::of_double(v); }
inline prefs::PrefValue pv(const char* v) { return prefs::PrefValue::of_string(v); }
inline prefs::PrefValue pv(std::string v) { return prefs::PrefValue::of_string(std::move(v)); }
inline prefs::PrefValue pv(prefs::StringArray v) { return prefs::PrefValue::of_string_array(std::move(v)); }

// In memory; refuses values of the wrong type as the real store does.
class FakePrefs : public prefs::Prefs {
 public:
  ov_core::Result<std::optional<prefs::PrefValue>, prefs::PrefError> get(prefs::Key key) override {
    const auto found = values.find(key);
    if (found == values.end()) return std::optional<prefs::PrefValue>();
    if (found->second.type() != prefs::pref_type(key)) return ov_core::err(prefs::PrefError::wrong_type(key));
    return std::optional(found->second);
  }
  ov_core::Result<void, prefs::PrefError> set(prefs::Key key, prefs::PrefValue value) override {
    if (failure) return ov_core::err(prefs::PrefError::message(*failure));
    if (value.type() != prefs::pref_type(key)) return ov_core::err(prefs::PrefError::wrong_type(key));
    values.insert_or_assign(key, std::move(value));
    ++writes;
    return {};
  }
  ov_core::Result<void, prefs::PrefError> remove(prefs::Key key) override {
    values.erase(key);
    return {};
  }

  std::map<prefs::Key, prefs::PrefValue> values;
  std::optional<std::string> failure;  // every write fails with this text
  int writes = 0;
};

}  // namespace ov_model::testing
