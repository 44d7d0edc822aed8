// A bounded history of the newest values, always readable as one contiguous
// run (oldest first). Storage is twice the bound so that dropping the oldest
// costs one block move per `bound` appends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace orvelune::detail {

template <typename T>
class BoundedHistory {
 public:
  explicit BoundedHistory(std::size_t bound) : bound_(bound) { data_.reserve(2 * bound); }

  void push(T value) {
    if (data_.size() == 2 * bound_) {
      std::copy(data_.end() - static_cast<std::ptrdiff_t>(bound_ - 1), data_.end(), data_.begin());
      data_.resize(bound_ - 1);
      begin_ = 0;
    }
    data_.push_back(value);
    if (data_.size() - begin_ > bound_) ++begin_;
  }

  std::span<const T> values() const { return {data_.data() + begin_, data_.size() - begin_}; }
  std::size_t size() const { return data_.size() - begin_; }
  bool empty() const { return size() == 0; }

 private:
  std::size_t bound_;
  std::size_t begin_ = 0;
  std::vector<T> data_;
};

}  // namespace orvelune::detail
