/*
 * Converts between After Effects parameter definitions and the Halden control record, one slot at
 * a time. readHaldenControls starts from blankControls and walks the slot list in order, handing
 * each parameter it reads to setHaldenControl, or to haldenTextOf for the two text slots. The
 * order matters: a group's Custom slot has to come before its Setting slots, because it creates
 * the vector they fill. readValue and writeValue are the matching pair for a single look
 * parameter, chosen by its descriptor type.
 */
#include "halden_params.h"

#include <algorithm>
#include <cmath>

#include "host_suites.h"

namespace orvelune::ae {

namespace {

double finiteOr0(double value) { return std::isfinite(value) ? value : 0.0; }

// Popup values and rounded sliders as 32-bit integers, saturating.
std::int32_t roundedInt(double value) {
  // Infinities give 0 too, so only finite values saturate. A NaN would pass through std::clamp and
  // make the cast undefined.
  if (!std::isfinite(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

}  // namespace

ParamAccessor paramsArray(PF_ParamDef* params[]) {
  // The lambda keeps the pointer, not a copy of the array, so the accessor must not outlive the
  // array. A null array gives null for every slot.
  return [params](std::size_t i) { return params ? params[i + 1] : nullptr; };
}

HaldenControls blankControls() {
  HaldenControls controls;
  controls.feedback = haldenFeedbackDefaults();
  return controls;
}

ParamId slotParam(const HaldenSlot& slot) {
  if (slot.kind == HaldenSlotKind::Feedback) return haldenFeedbackParams()[slot.feedback];
  return haldenGroupParams(slot.group)[slot.item];
}

double readValue(ParamId id, const PF_ParamDef& param) {
  switch (descriptor(id).type) {
    case ParamType::Toggle:
      return param.u.bd.value != 0 ? 1.0 : 0.0;
    case ParamType::Number:
    case ParamType::TriggerTime:
      return finiteOr0(param.u.fs_d.value);
    case ParamType::Choice:
      // Host popups count from 1 and look values from 0, so the third item, 3, reads as 2.0.
      return static_cast<double>(param.u.pd.value) - 1.0;
  }
  return 0.0;
}

void writeValue(ParamId id, PF_ParamDef& param, double value) {
  switch (descriptor(id).type) {
    case ParamType::Toggle:
      param.u.bd.value = value != 0.0 ? 1 : 0;
      break;
    case ParamType::Number:
    case ParamType::TriggerTime:
      param.u.fs_d.value = value;
      break;
    case ParamType::Choice:
      // The cap leaves room for the + 1, which would overflow at 2147483647. A value of 2.0
      // becomes item 3.
      param.u.pd.value = std::min(roundedInt(value), 2147483646) + 1;
      break;
  }
  param.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
}

bool readsSlot(HaldenSlotKind kind) {
  switch (kind) {
    // setHaldenControl has no case for this kind, so the menu position itself never enters the
    // record.
    case HaldenSlotKind::LookMenu:
    case HaldenSlotKind::Variation:
    case HaldenSlotKind::Amount:
    case HaldenSlotKind::Knob:
    case HaldenSlotKind::FlatScreen:
    case HaldenSlotKind::Mix:
    case HaldenSlotKind::BendChoice:
    case HaldenSlotKind::Custom:
    case HaldenSlotKind::Setting:
    case HaldenSlotKind::Feedback:
    case HaldenSlotKind::EarlierLook:
    case HaldenSlotKind::LookName:
    case HaldenSlotKind::LookSettings:
      return true;
    default:
      return false;
  }
}

void setHaldenControl(HaldenControls& controls, const HaldenSlot& slot, const PF_ParamDef& param) {
  switch (slot.kind) {
    case HaldenSlotKind::Variation:
      controls.variation = std::clamp(roundedInt(param.u.fs_d.value), 0, 99);
      break;
    case HaldenSlotKind::Amount:
      controls.amount = finiteOr0(param.u.fs_d.value);
      break;
    case HaldenSlotKind::Knob:
      if (slot.knob < controls.knobs.size()) {
        // Knob sliders are in percent: 35 becomes 0.35.
        controls.knobs[slot.knob] = static_cast<float>(finiteOr0(param.u.fs_d.value) / 100.0);
      }
      break;
    case HaldenSlotKind::FlatScreen:
      controls.flatScreen = param.u.bd.value != 0;
      break;
    case HaldenSlotKind::Mix:
      controls.mix = finiteOr0(param.u.fs_d.value);
      break;
    case HaldenSlotKind::BendChoice:
      // Clamping before the subtraction keeps the result within 0 to 4.
      controls.bend = std::clamp(param.u.pd.value, 1, 5) - 1;
      break;
    case HaldenSlotKind::Custom: {
      auto& values = controls.groups[static_cast<std::size_t>(slot.group)];
      if (param.u.bd.value != 0) {
        // A ticked Custom gives the group a vector of zeros for its Setting slots to overwrite; an
        // unticked one leaves the group without a vector.
        values = std::vector<double>(haldenGroupParams(slot.group).size(), 0.0);
      } else {
        values.reset();
      }
      break;
    }
    case HaldenSlotKind::Setting: {
      auto& values = controls.groups[static_cast<std::size_t>(slot.group)];
      // Without the vector, Custom is off and the slider's value is ignored.
      if (values && slot.item < values->size()) (*values)[slot.item] = readValue(slotParam(slot), param);
      break;
    }
    case HaldenSlotKind::Feedback:
      if (slot.feedback < controls.feedback.size()) controls.feedback[slot.feedback] = readValue(slotParam(slot), param);
      break;
    case HaldenSlotKind::EarlierLook:
      // The lower limit keeps the - 1 from overflowing; popup value 1 becomes look 0.
      controls.lookIndex = std::max(param.u.pd.value, A_long{-2147483647}) - 1;
      break;
    default:
      break;
  }
}

std::string haldenTextOf(const PF_InData* in, const PF_ParamDef& param) {
  const HandleSuite suite = handleSuite(in);
  return suite ? textOfHandle(*suite, param.u.arb_d.value) : std::string();
}

HaldenControls readHaldenControls(const PF_InData* in, const ParamAccessor& params) {
  HaldenControls controls = blankControls();
  const auto slots = haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const HaldenSlot& slot = slots[i];
    if (!readsSlot(slot.kind)) continue;
    const PF_ParamDef* param = params(i);
    // A missing parameter leaves the blank record's value in place.
    if (!param) continue;
    if (slot.kind == HaldenSlotKind::LookName) {
      controls.lookName = haldenTextOf(in, *param);
    } else if (slot.kind == HaldenSlotKind::LookSettings) {
      controls.lookSettings = haldenTextOf(in, *param);
    } else {
      setHaldenControl(controls, slot, *param);
    }
  }
  return controls;
}

}  // namespace orvelune::ae
