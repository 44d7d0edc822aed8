/*
 * Responds to parameter edits by bringing the other host parameters into step, and greys out
 * controls that have no effect. userChangedParam settles the look texts and the look menu first,
 * then moves sliders home, saves or restores a group, or writes a look file, depending on the slot
 * that changed. The helpers read the control record afresh from the parameter array, so each sees
 * what earlier steps wrote and the order of calls counts. Changed values are flagged so that the
 * host takes them up.
 */
#include "param_changes.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "halden_params.h"
#include "host_suites.h"
#include "orvelune/ae/halden_slots.h"
#include "orvelune/host_requirements.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/plugin/plugin_ui.h"
#include "orvelune/user_looks.h"
#include "pre_render.h"

namespace orvelune::ae {

namespace {

using ParamUtils = HostSuite<PF_ParamUtilsSuite3>;

ParamUtils paramUtils(const PF_InData* in) { return {in, kPFParamUtilsSuite, kPFParamUtilsSuiteVersion}; }

// Without the suite nothing counts as keyframed.
bool hasKeyframes(const PF_InData* in, const ParamUtils& utils, int index) {
  if (!utils || !utils->PF_GetKeyframeCount) return false;
  PF_KeyIndex count = 0;
  // A failed query also counts as no keyframes.
  return utils->PF_GetKeyframeCount(in->effect_ref, index, &count) == PF_Err_NONE && count > 0;
}

void knobReset(PF_InData* in, PF_ParamDef* params[]) {
  const HaldenControls controls = readHaldenControls(in, paramsArray(params));
  // The home positions depend on both the look and the bend, so a new look's texts must already be
  // in the parameters.
  const auto homes = haldenHome(haldenLook(controls), controls.bend);
  const ParamUtils utils = paramUtils(in);
  const auto slots = haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind != HaldenSlotKind::Knob || slots[i].knob >= homes.size()) continue;
    const int index = static_cast<int>(i) + 1;
    // Keyframed knobs are left alone, since setting a value would change the animation.
    if (hasKeyframes(in, utils, index)) continue;
    // The reverse of the division in setHaldenControl: a home of 0.35 puts the slider at 35.
    params[index]->u.fs_d.value = 100.0 * homes[slots[i].knob];
    params[index]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
  }
}

void nonCustomGroupsHome(PF_InData* in, PF_ParamDef* params[]) {
  for (HaldenGroup group : kHaldenGroups) {
    // Groups with Custom ticked hold the user's own values and do not follow the look.
    if (params[haldenCustomIndex(group)]->u.bd.value == 0) putGroupHome(in, params, group);
  }
}

void saveLook(PF_InData* in, PF_OutData* out, PF_ParamDef* params[]) {
  const CRTParameters look = timelineFeedbackParameters(haldenParameters(readHaldenControls(in, paramsArray(params))));
  const std::filesystem::path looks = userLooksDirectory();
  std::error_code ignored;
  // Failing to create the folder does not end the save, as the dialog may still return another
  // place.
  if (!looks.empty()) std::filesystem::create_directories(looks, ignored);
  const auto chosen = plugin::pluginUi().chooseLookFile("My Look", looks);
  if (!chosen) return;
  const std::filesystem::path path(*chosen);
  const std::string name = path.stem().string();
  const std::filesystem::path folder = path.parent_path();
  const Status saved = saveUserLook(folder, name, look);
  std::string message;
  if (saved.failed) {
    // Compares the paths as text after tidying them, so "a/./Looks" matches "a/Looks"; links are
    // not resolved.
    message = "Orvelune couldn't save the look: " + saved.message;
  } else if (!looks.empty() && folder.lexically_normal() == looks.lexically_normal()) {
    const bool premiere = in->appl_id == PF_APPL_ID_PREMIERE;
    message = "Saved \"" + name +
              "\". It's in your looks now (the Orvelune app and every plugin), and at the top of ORVELUNE's Look "
              "menu, under My Looks, next time you open " +
              (premiere ? "Premiere" : "After Effects") + ".";
  } else {
    message = "Saved \"" + name +
              "\". To have it in the Look menu, save it in the Looks folder (the one the dialog opens on).";
  }
  if (!out) return;
  // The message is passed as an argument, not as the format, so a % in the look's name stays plain
  // text. snprintf cuts it to the size of return_msg.
  std::snprintf(out->return_msg, sizeof out->return_msg, "%s", message.c_str());
  // This flag makes the host show return_msg, so it is set for a successful save too.
  out->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

}  // namespace

void setHaldenText(PF_InData* in, PF_ParamDef& param, std::string_view text) {
  const HandleSuite suite = handleSuite(in);
  if (!suite) return;
  // The new handle is made before the old one is disposed of, so the parameter keeps its old text
  // if the host cannot make one.
  PF_Handle handle = newTextHandle(*suite, text);
  if (!handle) return;
  if (param.u.arb_d.value) suite->host_dispose_handle(param.u.arb_d.value);
  param.u.arb_d.value = handle;
  param.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
}

void reconcileHaldenLook(PF_InData* in, PF_ParamDef* params[]) {
  std::int32_t i = haldenLookMenuIndex(readHaldenControls(in, paramsArray(params)));
  // One past the last look is the fixed final item of the menu text. With 40 looks, i is 40 and
  // the popup value 41.
  if (i < 0) i = static_cast<std::int32_t>(haldenLookMenu().size());
  PF_ParamDef& menu = *params[haldenIndexOf(HaldenSlotKind::LookMenu)];
  // An unchanged menu is not flagged as changed.
  if (menu.u.pd.value == i + 1) return;
  menu.u.pd.value = i + 1;
  menu.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
}

void putGroupHome(PF_InData* in, PF_ParamDef* params[], HaldenGroup group) {
  HaldenControls controls = readHaldenControls(in, paramsArray(params));
  // Dropping the group's custom values makes haldenParameters work out what the look itself gives,
  // not what the sliders hold.
  controls.groups[static_cast<std::size_t>(group)].reset();
  const std::vector<double> homes = haldenGroupValues(group, haldenParameters(controls), frameClockOf(*in).rate);
  const auto settings = haldenGroupParams(group);
  // The settings come straight after the Custom slot: if that is parameter 12, setting 0 is
  // parameter 13.
  const int first = haldenCustomIndex(group) + 1;
  const ParamUtils utils = paramUtils(in);
  for (std::size_t k = 0; k < settings.size() && k < homes.size(); ++k) {
    PF_ParamDef& param = *params[first + static_cast<int>(k)];
    if (readValue(settings[k], param) == homes[k]) continue;
    if (hasKeyframes(in, utils, first + static_cast<int>(k))) continue;
    writeValue(settings[k], param, homes[k]);
  }
}

void saveGroup(PF_InData* in, PF_ParamDef* params[], HaldenGroup group) {
  const auto settings = haldenGroupParams(group);
  const int first = haldenCustomIndex(group) + 1;
  const int saved = haldenSavedIndex(group);
  for (std::size_t k = 0; k < settings.size(); ++k) {
    PF_ParamDef& copy = *params[saved + 1 + static_cast<int>(k)];
    // Copies are held as plain slider numbers whatever the setting's type. A popup at item 3 is
    // saved as 2.0, and writeValue turns it back into item 3 on restoring.
    copy.u.fs_d.value = readValue(settings[k], *params[first + static_cast<int>(k)]);
    copy.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
  }
  params[saved]->u.bd.value = 1;
  params[saved]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
  // Has to come last, because it overwrites the sliders that were just copied.
  putGroupHome(in, params, group);
}

void restoreGroup(PF_InData* in, PF_ParamDef* params[], HaldenGroup group) {
  const int saved = haldenSavedIndex(group);
  // Nothing has been saved for this group yet, so its custom values start from the look's own.
  if (params[saved]->u.bd.value == 0) {
    putGroupHome(in, params, group);
    return;
  }
  const auto settings = haldenGroupParams(group);
  const int first = haldenCustomIndex(group) + 1;
  const ParamUtils utils = paramUtils(in);
  for (std::size_t k = 0; k < settings.size(); ++k) {
    const int index = first + static_cast<int>(k);
    const double value = params[saved + 1 + static_cast<int>(k)]->u.fs_d.value;
    // Keyframed settings and saved values that are not finite leave the slider as it is.
    if (hasKeyframes(in, utils, index) || !std::isfinite(value)) continue;
    writeValue(settings[k], *params[index], value);
  }
}

PF_Err userChangedParam(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], const PF_UserChangedParamExtra* extra) {
  const auto slots = haldenSlots();
  // Index 0 is the input layer, so valid slots run from 1 to slots.size().
  if (!extra || !params || extra->param_index < 1 || extra->param_index > static_cast<PF_ParamIndex>(slots.size())) {
    return PF_Err_NONE;
  }
  const HaldenSlot& slot = slots[static_cast<std::size_t>(extra->param_index) - 1];

  if (slot.kind == HaldenSlotKind::LookMenu) {
    const auto& menu = haldenLookMenu();
    // Widened first, so the subtraction cannot overflow. On the menu's final item n equals
    // menu.size(): the texts stay as they are, and the reconcile below sets the menu to match
    // them.
    const std::int64_t n = std::int64_t{params[extra->param_index]->u.pd.value} - 1;
    if (n >= 0 && n < static_cast<std::int64_t>(menu.size())) {
      const LookEntry& entry = menu[static_cast<std::size_t>(n)];
      setHaldenText(in, *params[haldenIndexOf(HaldenSlotKind::LookName)], entry.name);
      setHaldenText(in, *params[haldenIndexOf(HaldenSlotKind::LookSettings)], haldenLookSettings(entry));
    }
  }
  // Must follow the text updates above, or the menu would be matched against the previous look and
  // set back.
  reconcileHaldenLook(in, params);

  switch (slot.kind) {
    case HaldenSlotKind::LookMenu:
    case HaldenSlotKind::ResetKnobs:
      // Knobs go first, because the groups' home values are worked out from the record that
      // includes them.
      knobReset(in, params);
      nonCustomGroupsHome(in, params);
      break;
    case HaldenSlotKind::Variation:
    case HaldenSlotKind::Amount:
    case HaldenSlotKind::Knob:
    case HaldenSlotKind::FlatScreen:
    case HaldenSlotKind::Mix:
    case HaldenSlotKind::BendChoice:
      nonCustomGroupsHome(in, params);
      break;
    case HaldenSlotKind::Custom:
      // The checkbox already holds its new state here: ticked means it was just turned on.
      if (params[extra->param_index]->u.bd.value != 0) {
        restoreGroup(in, params, slot.group);
      } else {
        saveGroup(in, params, slot.group);
      }
      break;
    case HaldenSlotKind::Setting:
      // With Custom off, a moved slider returns to the look's value unless it is keyframed.
      if (params[haldenCustomIndex(slot.group)]->u.bd.value == 0) putGroupHome(in, params, slot.group);
      break;
    case HaldenSlotKind::SaveLook:
      saveLook(in, out, params);
      break;
    default:
      break;
  }
  return PF_Err_NONE;
}

PF_Err updateParamsUi(PF_InData* in, PF_ParamDef* params[]) {
  const ParamUtils utils = paramUtils(in);
  if (!utils || !utils->PF_UpdateParamUI || !params) return PF_Err_NONE;
  const HaldenControls controls = readHaldenControls(in, paramsArray(params));
  const auto slots = haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    switch (slots[i].kind) {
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
        break;
      default:
        // Continues the for loop, skipping topics, buttons, and saved and text slots; the break
        // above only leaves the switch.
        continue;
    }
    const int index = static_cast<int>(i) + 1;
    const bool active = haldenSlotIsActive(slots[i], controls);
    const bool disabled = (params[index]->ui_flags & PF_PUI_DISABLED) != 0;
    // Already in the right state, so the host is not called: a disabled, inactive slot compares
    // true with true.
    if (disabled == !active) continue;
    // The flag is changed on a copy, which leaves the host's array as it was.
    PF_ParamDef copy = *params[index];
    copy.ui_flags = active ? copy.ui_flags & ~PF_PUI_DISABLED : copy.ui_flags | PF_PUI_DISABLED;
    // The first error ends the pass, and later slots keep their present state.
    if (const PF_Err err = utils->PF_UpdateParamUI(in->effect_ref, index, &copy); err != PF_Err_NONE) return err;
  }
  return PF_Err_NONE;
}

}  // namespace orvelune::ae
