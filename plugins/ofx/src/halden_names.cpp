/*
 * Builds parameter names from knob labels, group keys and parameter keys, so renaming one of those
 * renames the host parameter and loses touch with values saved in projects.
 */
#include "halden_names.h"

#include <cctype>

namespace orvelune::ofx {

namespace {
std::string capitalised(std::string_view key) {
  std::string text(key);
  // toupper is undefined for negative char values, hence the cast through unsigned char.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}
}  // namespace

std::string knobParam(int knobIndex) {
  switch (knobIndex) {
    case 6:
      return "haldenBendAmount";
    case 7:
      return "haldenBendTune";
    case 8:
      return "haldenBendShape";
    // knobIndex must be a valid index into haldenKnobs() here.
    default:
      return "halden" + std::string(haldenKnobs()[static_cast<std::size_t>(knobIndex)].label);
  }
}

std::string customParam(HaldenGroup group) { return "haldenCustom" + std::string(haldenGroupKey(group)); }
std::string savedFlagParam(HaldenGroup group) { return "haldenSaved" + std::string(haldenGroupKey(group)); }
std::string groupParam(HaldenGroup group) { return "halden" + std::string(haldenGroupKey(group)) + "Group"; }
std::string settingParam(ParamId id) { return "halden" + capitalised(descriptor(id).key); }
std::string savedCopyParam(ParamId id) { return "haldenSaved" + capitalised(descriptor(id).key); }

}  // namespace orvelune::ofx
