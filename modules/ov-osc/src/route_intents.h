// Model intents built from the alternatives of their groups.
#pragma once

#include <cstdint>
#include <utility>

#include "ov_model/model/intent.h"

namespace ov_osc {

// TriggerPad's timing that keeps the session's launch setting.
inline constexpr std::uint8_t kSessionLaunch = 255;

template <class T>
ov_model::Intent general(T&& alternative) {
  return ov_model::intent::General{ov_model::ExtensionIntent(std::forward<T>(alternative))};
}

template <class T>
ov_model::Intent perform(T&& alternative) {
  return ov_model::intent::Perform{ov_model::perform_controller::Intent(std::forward<T>(alternative))};
}

template <class T>
ov_model::Intent services(T&& alternative) {
  return ov_model::intent::Services{ov_model::ServiceIntent(std::forward<T>(alternative))};
}

}  // namespace ov_osc
