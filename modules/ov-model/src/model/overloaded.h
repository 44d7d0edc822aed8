// One visitor from a set of lambdas, one per alternative.
#pragma once

namespace ov_model::model {

template <class... Arms>
struct Overloaded : Arms... {
  using Arms::operator()...;
};

}  // namespace ov_model::model
