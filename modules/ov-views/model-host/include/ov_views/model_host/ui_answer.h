// An engine call's answer, handed to the UI thread exactly once. A call the
// engine drops unanswered answers none when its last copy goes; a call the
// host refused at once is disarmed, as nothing will come.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

namespace ov_views::model_host {

template <class T>
class UiAnswer {
 public:
  using Handler = std::function<void(std::optional<T>)>;
  explicit UiAnswer(Handler handler) : handler_(std::move(handler)) {}
  ~UiAnswer() {
    if (!done_) deliver(std::nullopt);
  }
  UiAnswer(const UiAnswer&) = delete;
  UiAnswer& operator=(const UiAnswer&) = delete;

  void answer(T value) {
    if (done_) return;
    done_ = true;
    deliver(std::move(value));
  }
  void disarm() { done_ = true; }

 private:
  void deliver(std::optional<T> value) {
    ov_ui::post([handler = handler_, value = std::move(value)]() mutable {
      ov_ui::update([&] { handler(std::move(value)); });
    });
  }

  Handler handler_;
  bool done_ = false;
};

}  // namespace ov_views::model_host
