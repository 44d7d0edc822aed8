// What counts as changed: a control against the current look's stored
// values and against neutral, and what that lights in the chain.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ov_views/shell/inspector/navigation.h"

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::inspector {

// The list filter, stored as one byte.
enum class InspectorFilter : std::uint8_t { All = 0, FromNeutral = 1, FromLook = 2, Pinned = 3 };
inline constexpr const char* kFilterLabels[] = {"All", "From Neutral", "From Look", "Pinned"};

using Model = ov_model::model::Model;
using ov_schema::ParamId;

// More than 1e-6 from the current look's stored value.
bool differs_from_look(const Model& model, ParamId id);
// 1e-6 or more from neutral; a difference that is not a number differs.
bool differs_from_neutral(const Model& model, ParamId id);
bool is_trigger(const Model& model, ParamId id);
bool is_inactive(const Model& model, ParamId id);
// A control that lights its stage: not a trigger, not inactive, off neutral.
bool counts_as_changed(const Model& model, ParamId id);

// The stage key's lamp and its mark.
bool category_lit(const Model& model, const navigation::Category& category);
bool category_marked(const Model& model, const navigation::Category& category);

// The keys that count as changed for the comparison lists: against neutral
// for that filter, else against the current look; trigger times left out.
std::set<std::string> comparison_keys(const Model& model, InspectorFilter filter);

// The stage shown when the view is made: the first category past General
// and Modulation with a control off neutral, else the first category.
std::string initial_stage(const Model& model, const std::vector<navigation::Category>& categories);

// Whether a family's key shows it collapsed.
struct CollapseInputs {
  bool stored_collapsed = false;  // in the collapsed-families preference
  bool expanded_by_user = false;  // opened while the view lives
  bool filtering = false;         // a filter other than All, or a search
  bool holds_selected = false;
  bool any_changed = false;  // off neutral (counted) or off the look
};
bool family_collapsed(const CollapseInputs& inputs);

}  // namespace ov_views::shell::inspector
