// The settings that made one walk's last look weigh gigabytes: a carrier
// that asks for 4096 samples a line, 1083 lines and history feedback eleven
// frames deep. Every one of them is within its setting's range.
#pragma once

#include "orvelune/look.h"
#include "orvelune/presets.h"

namespace orvelune {

inline CRTParameters heavyLook() {
  CRTParameters look = parametersFor("Living Room TV");
  look.scanlines = 1083.2f;
  look.carrier = 0.92f;
  look.carrierDirection = 0;
  look.carrierFrequency = 5.66f;
  look.carrierLumaFM = -2.08f;
  look.feedback = 0.41f;
  look.feedbackMode = 0;
  look.feedbackDepth = 11.0f;
  look.frameHold = 6.98f;
  return look;
}

}  // namespace orvelune
