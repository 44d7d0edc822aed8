// Defines an effect's parameters and adds each to its one page, "Controls",
// in definition order.
#pragma once

#include <string_view>

#include "support/params.h"

namespace orvelune::ofx {

class PageBuilder {
 public:
  explicit PageBuilder(ParamSet& params) : params_(params), page_(params.definePage("Controls")) {}

  // `onPage` false: a hidden parameter that only carries state. A parameter
  // the host left out is not put on the page.
  ParamDefinition define(const char* type, std::string_view name, std::string_view parent, bool onPage = true) {
    ParamDefinition definition = params_.define(type, name);
    if (!definition.defined()) return definition;
    if (!parent.empty() && !params_.absent().contains(parent)) definition.parent(parent);
    if (onPage) page_.add(name);
    return definition;
  }

  // Groups are collapsed unless opened.
  void group(std::string_view name, std::string_view label, std::string_view parent, bool open = false) {
    define(kOfxParamTypeGroup, name, parent).labels(label).open(open);
  }

  void button(std::string_view name, std::string_view label, std::string_view hint, std::string_view parent) {
    define(kOfxParamTypePushButton, name, parent).labels(label).hint(hint);
  }

 private:
  ParamSet& params_;
  PageDefinition page_;
};

}  // namespace orvelune::ofx
