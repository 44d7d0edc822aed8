// The Halden controls as After Effects parameters: reading a control record
// from the host's parameters, and moving one look-parameter value between a
// host parameter and a record.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "orvelune/ae/halden_slots.h"
#include "orvelune/ae/sdk.h"

namespace orvelune::ae {

// The host parameter of slot position i (0-based).
using ParamAccessor = std::function<PF_ParamDef*(std::size_t)>;
// Over the host's parameter array: entry i + 1 (entry 0 is the input layer).
ParamAccessor paramsArray(PF_ParamDef* params[]);

// The controls before any slot is read.
HaldenControls blankControls();

// Applies one slot's host value to `controls`; not-finite values count as 0.
void setHaldenControl(HaldenControls& controls, const HaldenSlot& slot, const PF_ParamDef& param);
// Whether readHaldenControls reads a slot of this kind.
bool readsSlot(HaldenSlotKind kind);

// The text of a Look Name or Look Settings parameter; empty without the
// handle suite or a readable handle.
std::string haldenTextOf(const PF_InData* in, const PF_ParamDef& param);

HaldenControls readHaldenControls(const PF_InData* in, const ParamAccessor& params);

// The look parameter behind a Setting, SavedSetting or Feedback slot.
ParamId slotParam(const HaldenSlot& slot);
// A look-parameter value as its host parameter holds it (checkbox 0 or 1,
// slider value, popup value − 1); not-finite values read as 0.
double readValue(ParamId id, const PF_ParamDef& param);
// Writes `value` into the host parameter after the parameter's type and
// marks it changed.
void writeValue(ParamId id, PF_ParamDef& param, double value);

}  // namespace orvelune::ae
