#include "ov_ui/question.h"

#include <QApplication>
#include <algorithm>
#include <vector>

namespace ov_ui {
namespace {

// One entry for each question standing, by the window it is asked in.
std::vector<QPointer<QWidget>>& asked_in() {
  static std::vector<QPointer<QWidget>> asked;
  std::erase_if(asked, [](const QPointer<QWidget>& window) { return window.isNull(); });
  return asked;
}

// The shown windows that float over `window` as its own: a tool window kept
// above its owner would cover what the owner asks.
std::vector<QWidget*> floating_over(const QWidget* window) {
  std::vector<QWidget*> found;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != window && top->isVisible() && top->parentWidget() == window && top->windowType() == Qt::Tool)
      found.push_back(top);
  return found;
}

}  // namespace

Question::Question(QWidget* inside) {
  if (inside == nullptr) return;
  window_ = inside->window();
  asked_in().emplace_back(window_);
  for (QWidget* floating : floating_over(window_)) floating->lower();
}

Question& Question::operator=(Question&& other) noexcept {
  if (this != &other) {
    answered();
    window_ = std::exchange(other.window_, nullptr);
  }
  return *this;
}

void Question::answered() {
  QWidget* window = std::exchange(window_, nullptr);
  if (window == nullptr) return;
  auto& asked = asked_in();
  if (auto at = std::find(asked.begin(), asked.end(), window); at != asked.end()) asked.erase(at);
  if (asking(window)) return;
  for (QWidget* floating : floating_over(window)) floating->raise();
}

bool asking(const QWidget* window) {
  const auto& asked = asked_in();
  return std::any_of(asked.begin(), asked.end(), [window](const QPointer<QWidget>& w) { return w == window; });
}

}  // namespace ov_ui
