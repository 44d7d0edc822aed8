// The JSON value of each session record, as the canonical writer takes it.
// Absent optional values are left out, never written as null.
#pragma once

#include "ov_canonical_json/value.h"
#include "ov_model/session/session.h"

namespace ov_model::session {

// One overload per record lets the argument's type pick the conversion, so a record that contains
// others, such as a take with its events, lanes and hits, can be built from the overloads of its
// parts. A new field in a record needs its line in the matching overload, or saving loses it.
ov_canonical_json::Value serialize(const Id& id);
ov_canonical_json::Value serialize(Signal signal);
ov_canonical_json::Value serialize(Timing timing);
ov_canonical_json::Value serialize(const OscLookTrigger& trigger);
ov_canonical_json::Value serialize(const Cue& cue);
ov_canonical_json::Value serialize(const Asset& asset);
ov_canonical_json::Value serialize(const GlobalModulation& modulation);
ov_canonical_json::Value serialize(const Point& point);
ov_canonical_json::Value serialize(const Lane& lane);
ov_canonical_json::Value serialize(const Hit& hit);
ov_canonical_json::Value serialize(const PerformSettings& settings);
ov_canonical_json::Value serialize(const PerformStep& step);
ov_canonical_json::Value serialize(const LookContinuation& continuation);
ov_canonical_json::Value serialize(const LookEvent& event);
ov_canonical_json::Value serialize(const PerformTakeAsset& asset);
ov_canonical_json::Value serialize(const PerformTakeSource& source);
ov_canonical_json::Value serialize(const PerformTake& take);
ov_canonical_json::Value serialize(const LoopRange& range);
ov_canonical_json::Value serialize(const PerformDocument& document);
// Returns a bare value with no way to report a failure, unlike Session::data, which validates and
// returns a Result.
ov_canonical_json::Value serialize(const Session& session);

}  // namespace ov_model::session
