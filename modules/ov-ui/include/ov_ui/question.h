// A question asked inside a window that must be answered before the window
// is worked with again (a prompt, a confirmation, a rename, a sheet). The
// asking window comes in front of every window of the program and, while
// the program has the keyboard, takes it; once its last question is
// answered, the keyboard goes back to the window that had it when the first
// came (a side window a command was given in), if the asking window still
// has it. While a question stands, the
// floating windows the asking window owns (a detached panel) step behind
// it, so that none of them covers the question, a window manager's
// stacking included; once the last question of that window is answered
// they come forward again. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <utility>

namespace ov_ui {

class [[nodiscard]] Question {
 public:
  Question() = default;
  // `inside`: any widget of the asking window.
  explicit Question(QWidget* inside);
  Question(Question&& other) noexcept : window_(std::exchange(other.window_, nullptr)) {}
  Question& operator=(Question&& other) noexcept;
  Question(const Question&) = delete;
  Question& operator=(const Question&) = delete;
  ~Question() { answered(); }

  // The question is answered (or withdrawn); the same as dropping it.
  void answered();
  bool standing() const { return !window_.isNull(); }

 private:
  QPointer<QWidget> window_;
};

// Whether a question stands in `window`.
bool asking(const QWidget* window);

}  // namespace ov_ui
