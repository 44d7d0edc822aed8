// One visitor from a set of lambdas, one per alternative.
#pragma once

namespace ov_model::model {

template <class... Arms>
struct Overloaded : Arms... {
  using Arms::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang before 17).
template <class... Arms>
Overloaded(Arms...) -> Overloaded<Arms...>;

}  // namespace ov_model::model
