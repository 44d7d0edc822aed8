// A real model behind a model host over the model's fake engine host, the
// shell's registry with stand-in views, and dialogs that the test answers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/session_ui/dialogs.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "shell_fixture.h"

namespace ov_views::shell::session_ui::testing {

// Every prompt and panel is written down with its callback; the test
// answers them.
class ScriptedDialogs final : public Dialogs {
 public:
  // `answer` turns null once used, which is how a second answer is noticed.
  struct Asked {
    QWidget* window;
    Prompt prompt;
    std::function<void(std::optional<int>)> answer;
  };
  struct Panel {
    std::string kind;  // "open" or "save"
    std::optional<std::string> message;
    std::vector<ContentType> types;
    std::string folder;
    std::string name;
    std::function<void(PanelAnswer)> answer;
  };

  // A prompt without a window is dropped: it is neither recorded nor answered.
  void ask(QWidget* window, const Prompt& prompt, std::function<void(std::optional<int>)> answer) override {
    if (window == nullptr) return;
    asked.push_back({window, prompt, std::move(answer)});
    if (prompt.withdrawal) {
      // Holds the position and not a reference, because later prompts may reallocate `asked`.
      // Whichever of this and answer() comes first takes the callback, so it runs once.
      prompt.withdrawal->answer_now = [this, at = asked.size() - 1](int chosen) {
        if (auto run = std::exchange(asked[at].answer, nullptr)) run(chosen);
      };
    }
  }
  // Open panels offer no folder or name, so those fields stay empty.
  void open_file(const std::optional<std::string>& message, const std::vector<ContentType>& types,
                 std::function<void(PanelAnswer)> answer) override {
    panels.push_back({"open", message, types, {}, {}, std::move(answer)});
  }
  void save_file(const std::string& message, const std::vector<ContentType>& types, const std::string& folder,
                 const std::string& name, std::function<void(PanelAnswer)> answer) override {
    panels.push_back({"save", message, types, folder, name, std::move(answer)});
  }
  // Kept apart from `panels` because the answer has another type. Tests call these callbacks
  // directly, by index.
  void open_movies(const std::string& message, std::function<void(std::vector<std::string>)> answer) override {
    movie_panels.push_back({message, std::move(answer)});
  }
  void choose_folder(const std::string& message, std::function<void(std::optional<std::string>)> answer) override {
    folder_panels.push_back({message, std::move(answer)});
  }
  // With movie_error set, the error is returned at once and the callback is never kept or run. No
  // value returned means the request was recorded and awaits its answer.
  std::optional<std::string> save_movie(QWidget* window, const MovieRequest& request,
                                        std::function<void(std::optional<MovieChoice>)> answer) override {
    if (movie_error) return movie_error;
    movie_saves.push_back({window, request, std::move(answer)});
    return std::nullopt;
  }

  // The titles of the prompts so far.
  std::vector<std::string> titles() const {
    std::vector<std::string> result;
    for (const auto& a : asked) result.push_back(a.prompt.title);
    return result;
  }
  // Answers the latest prompt (each is answered once).
  void answer(std::optional<int> chosen) {
    ASSERT_FALSE(asked.empty());
    auto run = std::exchange(asked.back().answer, nullptr);
    ASSERT_TRUE(run) << "answered twice";
    run(chosen);
  }
  // The same for the latest open or save panel; an empty PanelAnswer plays a cancelled one.
  void choose(PanelAnswer answer) {
    ASSERT_FALSE(panels.empty());
    auto run = std::exchange(panels.back().answer, nullptr);
    ASSERT_TRUE(run) << "answered twice";
    run(std::move(answer));
  }

  std::vector<Asked> asked;
  std::vector<Panel> panels;
  std::vector<std::pair<std::string, std::function<void(std::vector<std::string>)>>> movie_panels;
  std::vector<std::pair<std::string, std::function<void(std::optional<std::string>)>>> folder_panels;
  struct MovieSave {
    QWidget* window;
    MovieRequest request;
    std::function<void(std::optional<MovieChoice>)> answer;
  };
  std::vector<MovieSave> movie_saves;
  std::optional<std::string> movie_error;
};

// Sets up one host, one active window and the scripted dialogs for each test.
class SessionTest : public model_host::testing::ModelHostTest {
 protected:
  // The scripted dialogs are in place before the host is made, so no question can reach a real
  // dialog. If the host cannot be made, the ASSERT ends the setup with session_host still null.
  void SetUp() override {
    ModelHostTest::SetUp();
    ov_ui_testing::kit();
    set_dialogs(scripted);
    auto made = try_make();
    ASSERT_TRUE(made) << made.error();
    session_host = std::shared_ptr<model_host::ModelHost>(std::move(*made));
    // Shown and made active so that prompts have a window to attach to; ask() would drop them
    // otherwise.
    window = std::make_unique<QWidget>();
    window->show();
    ov_ui_testing::show_active(window.get());
  }
  // The window and the host are let go before the base takes down what it set up for them.
  void TearDown() override {
    set_dialogs(nullptr);
    window.reset();
    session_host.reset();
    ModelHostTest::TearDown();
  }

  // Drops the const of the host's model so tests can plant state directly. Such a write dispatches
  // no intent, so a view needs an event afterwards to show it.
  ov_model::model::Model& m() { return const_cast<ov_model::model::Model&>(session_host->model()); }
  std::optional<std::string> problem() { return m().status.problem; }
  // An empty path stands for a session that has no file.
  std::filesystem::path saved_path() {
    const auto& path = m().state.session_path;
    return path ? *path : std::filesystem::path();
  }

  std::shared_ptr<ScriptedDialogs> scripted = std::make_shared<ScriptedDialogs>();
  std::shared_ptr<model_host::ModelHost> session_host;
  std::unique_ptr<QWidget> window;
};

}  // namespace ov_views::shell::session_ui::testing
