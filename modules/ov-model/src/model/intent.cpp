// The intents' copies, moves and destruction, compiled here once.
#include "ov_model/model/intent.h"

namespace ov_model {

namespace perform_controller {

// Taken by value and moved in, so a temporary variant is not copied.
Intent::Intent(IntentVariant value) : value(std::move(value)) {}
Intent::Intent(const Intent&) = default;
// noexcept lets a std::vector of intents move them when it grows instead of copying.
Intent::Intent(Intent&&) noexcept = default;
Intent& Intent::operator=(const Intent&) = default;
Intent& Intent::operator=(Intent&&) noexcept = default;
Intent::~Intent() = default;

// These three pass the number on as given, with no range check here.
Intent Intent::set_manual_tempo(double bpm) { return pi::SetManualTempo{bpm}; }
Intent Intent::set_hit_sensitivity(double value) { return pi::SetHitSensitivity{value}; }
Intent Intent::set_hit_gap(double seconds) { return pi::SetHitGap{seconds}; }
Intent Intent::clone() const { return *this; }

}  // namespace perform_controller

Intent::Intent(IntentVariant value) : value(std::move(value)) {}
// Only moves are defined for this type here, so hand an intent on with std::move.
Intent::Intent(Intent&&) noexcept = default;
Intent& Intent::operator=(Intent&&) noexcept = default;
Intent::~Intent() = default;

}  // namespace ov_model
