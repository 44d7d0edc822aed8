// The inspector's vocabulary: the categories the chain's stages are shown
// under, their families, their descriptions, and the merge of a few stages
// into one category.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ov_schema/param_id.h"

namespace ov_host::core {
class Core;
struct StageFamily;
}  // namespace ov_host::core

namespace ov_views::shell::inspector::navigation {

using ov_schema::ParamId;

struct Category {
  std::string id;     // stable: the order preference, element ids, drags
  std::string label;  // shown, and how the selected stage is remembered
  std::vector<ParamId> params;  // table order
  std::size_t family = 0;       // index among the schema's families
};

// The category a stage is shown under: Chroma joins Analog, Mask and
// Phosphor join Screen, Grain joins Camera.
std::string_view category_label(std::string_view stage);

// Families and stages in schema order; stages without parameters give none.
std::vector<Category> build_categories(const ov_host::core::Core& core);

// The hint texts of family and stage keys.
std::string family_description(const ov_host::core::StageFamily& family);
std::string category_description(std::string_view label);

// The title of a further stage's layout when it joins its category as a
// section.
std::string merged_section_title(std::string_view stage);

}  // namespace ov_views::shell::inspector::navigation
