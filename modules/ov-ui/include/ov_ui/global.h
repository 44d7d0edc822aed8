// An application-wide value that views read and observe (the platform
// services, the finish …). UI thread only.
#pragma once

#include <optional>
#include <utility>

#include "ov_ui/update.h"

namespace ov_ui {

// Stops the program: reading a global nobody installed is a programming error.
[[noreturn]] void missing_global(const char* type_name);

template <class T>
class Global {
 public:
  // `type_name` names the type in the report of a read before set().
  explicit Global(const char* type_name) : type_name_(type_name) {}

  // Queues a notification to the observers, then stores the value, dropping
  // the one stored before.
  void set(T value) {
    changed_.send();
    value_ = std::move(value);
  }
  const T& get() const {
    if (!value_) missing_global(type_name_);
    return *value_;
  }
  const T* try_get() const { return value_ ? &*value_ : nullptr; }
  Subscription observe(std::function<void()> observer) { return changed_.subscribe(std::move(observer)); }

 private:
  const char* type_name_;
  std::optional<T> value_;
  EventEmitter<> changed_;
};

}  // namespace ov_ui
