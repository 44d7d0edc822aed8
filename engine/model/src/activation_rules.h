// The activation rule table, in table order.
#pragma once

#include <vector>

#include "orvelune/activation.h"

namespace orvelune::detail {

// Built once on first use, kept until exit.
const std::vector<Rule>& activationRules();

}  // namespace orvelune::detail
