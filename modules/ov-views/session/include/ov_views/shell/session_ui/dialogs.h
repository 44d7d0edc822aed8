// The prompts and file panels the session, export and render-queue flows
// hold with the user. Each answers once, later, through its callback on the
// UI thread; an answer never arrives when the dialog could not be shown.
// The application uses Qt's dialogs; tests install their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ov_views::shell::session_ui {

// An allowed kind of file: a type identifier ("public.image",
// "public.movie", "public.audio") or a file-name extension without the dot.
struct ContentType {
  enum class Kind : std::uint8_t { Identifier, Extension };
  Kind kind = Kind::Extension;
  std::string text;
  bool operator==(const ContentType&) const = default;
};

// A chosen path, no path (cancelled) or the panel's error text.
struct PanelAnswer {
  std::optional<std::string> path;
  std::optional<std::string> error;
  bool operator==(const PanelAnswer&) const = default;
};

// How the one who asked takes a question back once what it asked about has
// gone: `answer_now` is set while the question is up and gives it the
// answer it stands for, as if that button had been pressed.
struct PromptWithdrawal {
  std::function<void(int)> answer_now;
};

struct Prompt {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  // the answer is the index
  std::shared_ptr<PromptWithdrawal> withdrawal = nullptr;  // none: only the person answers
};

// The movie save panel's choice.
struct MovieChoice {
  std::string destination;
  std::uint32_t codec = 0;
  double loop_seam = 0;
  double warm_up = 0;
};
struct MovieRequest {
  std::string default_name;
  std::string message;
  std::uint32_t codec = 0;
  double loop_seam = 0;
  double warm_up = 0;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A question on the deck's own sheet over `window`; no answer without a
  // window, or when the window goes or the sheet closes without a button.
  virtual void ask(QWidget* window, const Prompt& prompt, std::function<void(std::optional<int>)> answer) = 0;
  // One existing file.
  virtual void open_file(const std::optional<std::string>& message, const std::vector<ContentType>& types,
                         std::function<void(PanelAnswer)> answer) = 0;
  // A new or existing path, the folder and name filled in.
  virtual void save_file(const std::string& message, const std::vector<ContentType>& types, const std::string& folder,
                         const std::string& default_name, std::function<void(PanelAnswer)> answer) = 0;
  // Several movies (empty: cancelled).
  virtual void open_movies(const std::string& message, std::function<void(std::vector<std::string>)> answer) = 0;
  // A folder, new ones allowed; none when cancelled.
  virtual void choose_folder(const std::string& message,
                             std::function<void(std::optional<std::string>)> answer) = 0;
  // The movie save panel over `window`; an error text when it cannot be
  // shown, else the choice or none (cancelled) later.
  virtual std::optional<std::string> save_movie(QWidget* window, const MovieRequest& request,
                                                std::function<void(std::optional<MovieChoice>)> answer) = 0;
};

// The dialogs in use: the installed ones, else Qt's.
Dialogs& dialogs();
// Null goes back to Qt's.
void set_dialogs(std::shared_ptr<Dialogs> replacement);

// The four movie formats, in codec order.
inline constexpr const char* kCodecTexts[4] = {
    "ProRes 422 HQ (.mov) — for grading and editing",
    "ProRes 4444 (.mov) — highest quality",
    "H.264 (.mp4) — post anywhere",
    "HEVC (.mp4) — smaller files",
};

}  // namespace ov_views::shell::session_ui
