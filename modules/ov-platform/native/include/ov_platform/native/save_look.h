// The two questions of saving a look, asked in alerts of the system's own
// kind rather than in the deck: the look's name, and whether to replace a
// look of that name. The alert comes up from the event loop right after the
// call returns; the answer arrives later, exactly once. Closing the parent
// window, quitting and dropping the handle all cancel. UI thread only: a
// call from another thread stops the program with "ov-platform runs on the
// UI thread".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ov_platform/native/answer.h"

class QDialog;
class QWidget;

namespace ov_platform::native::save_look {

// The typed name or the confirmed name; none when cancelled either way.
using LookAnswer = std::optional<std::string>;

class Presentation;

// Dropping it cancels the presentation.
class NativeLookPrompt {
 public:
  explicit NativeLookPrompt(std::shared_ptr<Presentation> presentation) : presentation_(std::move(presentation)) {}
  NativeLookPrompt(NativeLookPrompt&&) noexcept = default;
  NativeLookPrompt& operator=(NativeLookPrompt&& other) noexcept;
  NativeLookPrompt(const NativeLookPrompt&) = delete;
  NativeLookPrompt& operator=(const NativeLookPrompt&) = delete;
  ~NativeLookPrompt();

  Presentation& presentation() const { return *presentation_; }

 private:
  std::shared_ptr<Presentation> presentation_;
};

using Prompt = std::pair<NativeLookPrompt, AnswerReceiver<LookAnswer>>;

// "Save Look" with a name field; the answer is the field's text (possibly
// empty) when "Save" ends it. None, and nothing shown, when `parent` has no
// window on screen.
std::optional<Prompt> prompt_look_name(QWidget* parent);
// "Replace the look “name”?"; the answer is `name` when "Replace" ends it.
std::optional<Prompt> prompt_replace_look(QWidget* parent, std::string_view name);

// One presented alert: created, then started (on screen), then completed
// (answered). A cancellation before the start answers at once and the alert
// never shows; after it, the alert is taken down and answers nothing.
class Presentation : public std::enable_shared_from_this<Presentation> {
 public:
  ~Presentation();
  Presentation(const Presentation&) = delete;
  Presentation& operator=(const Presentation&) = delete;

  void cancel();
  // Sends the answer unless one was sent.
  void complete(LookAnswer answer);
  // Takes the alert down when it is the modal dialog in front.
  void dismiss_if_current();

  bool started() const { return started_; }
  bool cancelled() const { return cancelled_; }
  bool completed() const { return completed_; }
  // The alert; its buttons and field carry element ids.
  QDialog* alert() const;

 private:
  struct Links;
  friend std::optional<Prompt> prompt_look_name(QWidget* parent);
  friend std::optional<Prompt> prompt_replace_look(QWidget* parent, std::string_view name);

  Presentation() = default;
  static std::optional<Prompt> present(QWidget* parent, std::unique_ptr<QDialog> alert,
                                       std::optional<std::string> confirmed);
  void start();

  std::unique_ptr<QDialog> alert_;
  std::optional<AnswerSender<LookAnswer>> sender_;
  std::unique_ptr<Links> links_;
  // The replace prompt's answer; the name prompt reads its field.
  std::optional<std::string> confirmed_;
  bool started_ = false;
  bool cancelled_ = false;
  bool completed_ = false;
};

// The alerts as they are built, for the prompts and their tests.
std::unique_ptr<QDialog> look_name_alert();
std::unique_ptr<QDialog> replace_look_alert(std::string_view name);

}  // namespace ov_platform::native::save_look
