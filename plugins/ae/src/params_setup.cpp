// Params setup: the input layer, then one host parameter per Halden slot.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "arbitrary.h"
#include "commands.h"
#include "host_suites.h"
#include "orvelune/ae/halden_slots.h"
#include "orvelune/plugin/look_menus.h"

namespace orvelune::ae {

namespace {

// Values the whole list starts from.
struct Starts {
  // Home positions are fractions of the knob's travel; describe multiplies them by 100 for the
  // slider, so a home of 0.35 appears as 35.
  std::array<float, kHaldenKnobCount> homes;
  // Visible Setting slots and their hidden SavedSetting twins both start from this record, so the
  // two agree until something changes them.
  CRTParameters record;
  std::array<double, kHaldenFeedbackCount> feedback;
};

// Items are separated by bars, so "A|B|C" has two bars and three items. The empty menu is handled
// apart because it would otherwise count as one item.
A_short itemCount(const std::string& menu) {
  return static_cast<A_short>(menu.empty() ? 0 : std::count(menu.begin(), menu.end(), '|') + 1);
}

// The value is one-based, as host popups count from 1. The definition holds just a pointer into
// the item text, so that string has to live until the host has read the definition in paramsSetup.
void popup(PF_ParamDef& def, const std::string& items, A_short count, A_long value, PF_ParamFlags flags) {
  def.param_type = PF_Param_POPUP;
  def.flags = flags;
  def.u.pd.num_choices = count;
  def.u.pd.dephault = static_cast<A_short>(value);
  def.u.pd.value = value;
  def.u.pd.namesptr = items.c_str();
}

// The typed range and the drag range are set to the same limits, so a user cannot type a value
// that the slider itself could not reach.
void slider(PF_ParamDef& def, double low, double high, A_short precision, double value, PF_ParamFlags flags) {
  def.param_type = PF_Param_FLOAT_SLIDER;
  def.flags = flags;
  def.u.fs_d.valid_min = def.u.fs_d.slider_min = static_cast<float>(low);
  def.u.fs_d.valid_max = def.u.fs_d.slider_max = static_cast<float>(high);
  def.u.fs_d.precision = precision;
  def.u.fs_d.value = value;
  def.u.fs_d.dephault = static_cast<float>(value);
}

void checkbox(PF_ParamDef& def, bool value, PF_ParamFlags flags) {
  def.param_type = PF_Param_CHECKBOX;
  def.flags = flags;
  def.u.bd.value = value ? 1 : 0;
  def.u.bd.dephault = value ? 1 : 0;
  def.u.bd.nameptr = "";
}

// Supervision is what makes the host report a click as a parameter change; a button has no value
// to keyframe.
void button(PF_ParamDef& def, const char* text) {
  def.param_type = PF_Param_BUTTON;
  def.flags = PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY;
  def.u.button_d.namesptr = text;
}

// Turns a zero-based choice into the host's one-based popup value: 2.4 rounds to 2 and becomes 3.
// The upper clamp leaves room for the added 1 within 32 bits, and anything below -1 ends as 0.
A_long popupValue(double value) {
  return static_cast<A_long>(std::clamp(std::round(value), -1.0, 2147483646.0)) + 1;
}

// A Setting or Feedback slot, typed after its look parameter.
void lookSetting(PF_ParamDef& def, ParamId id, double value) {
  const ParamDescriptor& d = descriptor(id);
  switch (d.type) {
    case ParamType::Toggle:
      checkbox(def, value != 0.0, PF_ParamFlag_SUPERVISE);
      break;
    case ParamType::Choice:
      // The feedback style is the one choice here that cannot be keyframed; the others may vary
      // over time.
      popup(def, choiceMenu(id), static_cast<A_short>(choiceOptions(id).size()), popupValue(value),
            id == ParamId::feedbackStyle ? PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY
                                         : PF_ParamFlag_SUPERVISE);
      break;
    case ParamType::Number:
    case ParamType::TriggerTime:
      slider(def, d.minimum, d.maximum, 3, value, PF_ParamFlag_SUPERVISE);
      break;
  }
}

void describe(PF_ParamDef& def, const HaldenSlot& slot, const Starts& starts) {
  switch (slot.kind) {
    case HaldenSlotKind::LookMenu: {
      // The menu index counts from zero and the popup from one, hence the added 1.
      const A_long start = haldenLookMenuIndex(haldenStart()) + 1;
      popup(def, haldenLookMenuText(), itemCount(haldenLookMenuText()), start,
            PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY);
      break;
    }
    case HaldenSlotKind::Variation: slider(def, 0, 99, 0, 0, PF_ParamFlag_SUPERVISE); break;
    case HaldenSlotKind::Amount: slider(def, 0, 1.5, 2, 1, PF_ParamFlag_SUPERVISE); break;
    case HaldenSlotKind::Topic:
      def.param_type = PF_Param_GROUP_START;
      def.flags = slot.open ? 0 : PF_ParamFlag_START_COLLAPSED;
      break;
    case HaldenSlotKind::Knob:
      slider(def, 0, 100, 0, 100.0 * starts.homes[slot.knob], PF_ParamFlag_SUPERVISE);
      break;
    case HaldenSlotKind::TopicEnd: def.param_type = PF_Param_GROUP_END; break;
    case HaldenSlotKind::FlatScreen: checkbox(def, false, 0); break;
    case HaldenSlotKind::Mix: slider(def, 0, 1, 2, 1, PF_ParamFlag_SUPERVISE); break;
    case HaldenSlotKind::ResetKnobs: button(def, "Reset Knobs"); break;
    case HaldenSlotKind::SaveLook: button(def, "Save Look..."); break;
    case HaldenSlotKind::BendChoice:
      popup(def, haldenBendMenu(), 5, 1, PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY);
      break;
    case HaldenSlotKind::Custom: checkbox(def, false, PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY); break;
    case HaldenSlotKind::Setting: {
      const ParamId id = haldenGroupParams(slot.group)[slot.item];
      lookSetting(def, id, getValue(starts.record, id));
      break;
    }
    case HaldenSlotKind::Feedback:
      lookSetting(def, haldenFeedbackParams()[slot.feedback], starts.feedback[slot.feedback]);
      break;
    case HaldenSlotKind::SavedFlag:
      // Not supervised and not shown: the flag is stored with the effect's other parameters, but
      // the user has no control to change it.
      checkbox(def, false, PF_ParamFlag_CANNOT_TIME_VARY);
      def.ui_flags = PF_PUI_INVISIBLE;
      break;
    case HaldenSlotKind::SavedSetting: {
      const ParamId id = haldenGroupParams(slot.group)[slot.item];
      // Saved values are plain numbers whatever the setting's type, so a choice stays zero-based
      // here: choice 2 is kept as 2, while its visible popup holds 3. Code that copies between the
      // two must convert.
      slider(def, descriptor(id).minimum, descriptor(id).maximum, 3, getValue(starts.record, id),
             PF_ParamFlag_CANNOT_TIME_VARY);
      def.ui_flags = PF_PUI_INVISIBLE;
      break;
    }
    case HaldenSlotKind::EarlierLook:
      popup(def, haldenEarlierLookMenuText(), kHaldenLookCount, 1, PF_ParamFlag_CANNOT_TIME_VARY);
      def.ui_flags = PF_PUI_INVISIBLE;
      break;
    case HaldenSlotKind::LookName:
    case HaldenSlotKind::LookSettings:
      // The default text handle is not set here, since making one takes the host's handle suite;
      // paramsSetup adds it after this returns.
      def.param_type = PF_Param_ARBITRARY_DATA;
      def.flags = PF_ParamFlag_CANNOT_TIME_VARY;
      def.ui_flags = PF_PUI_INVISIBLE | PF_PUI_NO_ECW_UI;
      def.u.arb_d.id = kHaldenTextArbId;
      break;
  }
}

}  // namespace

PF_Err paramsSetup(PF_InData* in, PF_OutData* out) {
  const Starts starts{haldenHome(haldenLookParameters(0), 0), haldenParameters(haldenStart()),
                      haldenFeedbackDefaults()};
  const auto slots = haldenSlots();
  for (const HaldenSlot& slot : slots) {
    // A new zeroed definition per slot keeps union fields of one parameter type from leaking into
    // the next.
    PF_ParamDef def{};
    std::snprintf(def.name, sizeof def.name, "%s", slot.label.c_str());
    // After Effects matches saved values to parameters by this id, so it comes from the slot and
    // not from the position in the list.
    def.uu.id = static_cast<A_long>(slot.id);
    describe(def, slot, starts);
    if (slot.kind == HaldenSlotKind::LookName || slot.kind == HaldenSlotKind::LookSettings) {
      const HandleSuite suite = handleSuite(in);
      if (!suite) return PF_Err_BAD_CALLBACK_PARAM;
      def.u.arb_d.dephault = newTextHandle(*suite, "");
    }
    // An index of -1 appends, so the order of haldenSlots becomes the parameter order. Slot i
    // lands at index i + 1, which the pre-render counts on when it checks out slots.
    if (const PF_Err err = in->inter.add_param(in->effect_ref, -1, &def); err != PF_Err_NONE) return err;
  }
  // The extra 1 is the input layer, which the host supplies itself at index 0.
  out->num_params = static_cast<A_long>(slots.size()) + 1;
  return PF_Err_NONE;
}

}  // namespace orvelune::ae
