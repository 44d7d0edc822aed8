// A question the deck asks stands in front of the detached Modulation panel:
// the panel floats above the deck as its own, and would cover a question
// the deck asks where the two overlap. Without a window manager the X
// server's stacking order is what a person sees; a window manager keeps a
// floating window above its owner unless it lets go of it. While a question
// stands the agent is told the program is busy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "interface_person.hpp"
#include "program_under_test.hpp"

namespace ov::program_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class QuestionInFront : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!run("command -v xdotool") || !run("command -v xwininfo")) GTEST_SKIP() << "needs xdotool and xwininfo";
  }
  // `movie`: with a movie open, which an export needs.
  void start(bool movie) {
    folder = fs::path(std::getenv("HOME")) / "question-in-front";
    fs::create_directories(folder);
    // The earlier case's program ends killed with unsaved work, which a new
    // start would first offer to recover.
    fs::remove_all(fs::path(std::getenv("XDG_DATA_HOME")) / "Quillfen/Orvelune/Recovery");
    const fs::path config = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen";
    fs::create_directories(config);
    // The panel over the top of the deck, clear of its dock and the menus
    // that open from it.
    std::ofstream(config / "studio.quillfen.orvelune.json")
        << R"({"outputHeight": 120, "panelWindowFrames.v1": ["280,0,1000,300"]})";
    ::setenv("ORVELUNE_QA_UI_DUMP", (folder / "ui.json").c_str(), 1);
    std::vector<std::string> args{"--window-frame", "0,0,1280,800", "--preview-size", "64x48",
                                  "--mcp-test",     mcp_port()};
    if (movie) {
      ASSERT_TRUE(make_clip(folder / "clip.mp4", 20));
      args.insert(args.end(), {"--open", (folder / "clip.mp4").string()});
    }
    program = std::make_unique<Program>(folder, args, "question");
    person = std::make_unique<Person>(*program, folder);
    program->wait_for_deck_window();
    ASSERT_EQ(poll([&] { return shown("perform/record-take"); }, is("shown"), kPatience), "shown") << program->err();
  }

  static std::function<bool(const std::string&)> is(std::string want) {
    return [want](const std::string& now) { return now == want; };
  }
  std::string shown(const std::string& id, const std::string& title = kDeck) {
    const auto ui = person->look();
    const json* window = ui ? ui->window(title) : nullptr;
    if (!window) return "no window";
    return by_id(*window, id) ? "shown" : "absent";
  }
  std::string stacking(const std::string& other = kPanel) {
    const auto other_above = person->above(other, kDeck);
    return !other_above ? "unknown" : *other_above ? "panel in front" : "deck in front";
  }
  // Clicks the deck's element as it lies, without bringing the deck forward
  // first: the click itself must not be what puts it in front.
  bool click_in_place(const std::string& id) {
    const auto ui = person->look();
    const json* window = ui ? ui->window(kDeck) : nullptr;
    const json* node = window ? by_id(*window, id) : nullptr;
    return node && person->click(json(*window), json(*node));
  }
  // Opens the pad's context menu and chooses `item` in it.
  bool choose_on_pad(const std::string& item) {
    person->context_click(kDeck, [](const json& n) {
      return n["id"].get<std::string>().starts_with("perform/set-strip/pads") &&
             n["name"].get<std::string>().starts_with("Session look 1,");
    });
    return poll([&] { return shown(item); }, is("shown"), kPatience) == "shown" && click_in_place(item);
  }

  std::string mcp_port() {
    if (mcp_port_.empty()) mcp_port_ = ov::program_test::free_port();
    return mcp_port_;
  }
  std::string mcp_port_;
  std::string call(const std::string& tool, const json& arguments) {
    return agent_call(folder, mcp_port(), tool, arguments);
  }
  // A session look to rename, and a take held for review to discard.
  void record_take() {
    ASSERT_EQ(person->choose(kDeck, "Perform › Add Current Look to Session"), "");
    const auto pad = [&] {
      const auto ui = person->look();
      const json* window = ui ? ui->window(kDeck) : nullptr;
      const bool found = window && find(*window, [](const json& n) {
        return n["name"].get<std::string>().starts_with("Session look 1,");
      });
      return std::string(found ? "shown" : "absent");
    };
    ASSERT_EQ(poll(pad, is("shown"), kPatience), "shown");
    ASSERT_TRUE(person->click(kDeck, "perform/record-take"));
    ASSERT_EQ(poll([&] { return shown("perform/start-take"); }, is("shown"), kPatience), "shown");
    ASSERT_TRUE(person->click(kDeck, "perform/start-take"));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(person->click(kDeck, "perform/record-take"));
    ASSERT_EQ(poll([&] { return shown("perform/discard-take"); }, is("shown"), kPatience), "shown");
  }

  fs::path folder;
  std::unique_ptr<Program> program;
  std::unique_ptr<Person> person;
};

TEST_F(QuestionInFront, TheDetachedPanelStepsBehindWhileTheDeckAsks) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  ASSERT_NO_FATAL_FAILURE(record_take());

  ASSERT_TRUE(person->press(kDeck, "ctrl+alt+o"));
  ASSERT_EQ(poll([&] { return shown("panel-window", kPanel); }, is("shown"), kPatience), "shown");

  struct Case {
    const char* name;
    std::function<bool()> ask;
    std::string question;  // its element, shown while it asks
    std::string answer;    // the element that answers it without change
  };
  const Case cases[] = {
      {"the rename", [&] { return choose_on_pad("perform/set-strip/menu/rename"); }, "perform/rename-dialog",
       "perform/rename-cancel"},
      {"the discard confirmation", [&] { return click_in_place("perform/discard-take"); },
       "perform/discard-confirmation", "perform/cancel-discard"},
      // The session has changed: a new one asks to save it first.
      {"the prompt", [&] { return person->press(kDeck, "ctrl+n"); }, "session/prompt", "session/prompt/2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(person->raise(kPanel));
    ASSERT_EQ(poll([&] { return stacking(); }, is("panel in front"), kPatience), "panel in front");
    ASSERT_TRUE(c.ask());
    ASSERT_EQ(poll([&] { return shown(c.question); }, is("shown"), kPatience), "shown") << program->err();
    EXPECT_EQ(poll([&] { return stacking(); }, is("deck in front"), kPatience), "deck in front");
    ASSERT_TRUE(click_in_place(c.answer));
    ASSERT_EQ(poll([&] { return shown(c.question); }, is("absent"), kPatience), "absent");
    EXPECT_EQ(poll([&] { return stacking(); }, is("panel in front"), kPatience), "panel in front")
        << "the panel comes forward again once answered";
  }
  ASSERT_TRUE(program->running()) << program->err();
}

// A sheet or a question the deck shows, asked in the deck or from a side
// window whose keys reach the deck, comes in front of every window of the
// program with the keyboard, so that Escape reaches it; once answered, the
// keyboard goes back to the window it was asked from.
TEST_F(QuestionInFront, SheetsAndQuestionsAskedFromEveryWindowComeForwardWithTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  // Unsaved work, for the quit to ask about.
  ASSERT_EQ(person->choose(kDeck, "Perform › Add Current Look to Session"), "");
  ASSERT_TRUE(person->press(kDeck, "ctrl+alt+o"));
  ASSERT_EQ(poll([&] { return shown("panel-window", kPanel); }, is("shown"), kPatience), "shown");
  // The panel covers the middle of the deck's bar; its own bar has the items.
  ASSERT_TRUE(person->press(kDeck, "ctrl+comma"));
  ASSERT_EQ(person->choose(kPanel, "Help › Workflow Guide…"), "");
  const auto guide = [&] {
    const auto ui = person->look();
    return std::string(ui && ui->window(kWorkflow) && ui->window(kSetup) ? "shown" : "absent");
  };
  ASSERT_EQ(poll(guide, is("shown"), kPatience), "shown");

  struct Case {
    std::string from;  // the window the keys are pressed in
    std::string keys;
    std::string asks;  // the element that shows while it asks
  };
  const Case cases[] = {
      {kDeck, "ctrl+r", "export/review-sheet"},
      {kSetup, "ctrl+r", "export/review-sheet"},
      {kPanel, "ctrl+r", "export/review-sheet"},
      {kWorkflow, "ctrl+q", "session/prompt"},
      {kPanel, "ctrl+q", "session/prompt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " " + c.keys);
    ASSERT_TRUE(person->raise(c.from));
    ASSERT_TRUE(person->press(c.from, c.keys));
    ASSERT_EQ(poll([&] { return shown(c.asks); }, is("shown"), kPatience), "shown") << program->err();
    for (const std::string& other : {kPanel, kSetup, kWorkflow})
      EXPECT_EQ(poll([&] { return stacking(other); }, is("deck in front"), kPatience), "deck in front") << other;
    EXPECT_EQ(poll([&] { return person->focused(); }, is(kDeck), kPatience), kDeck);
    ASSERT_TRUE(person->press_here("Escape"));
    ASSERT_EQ(poll([&] { return shown(c.asks); }, is("absent"), kPatience), "absent") << "Escape did not reach it";
    EXPECT_EQ(poll([&] { return person->focused(); }, is(c.from), kPatience), c.from) << "the keyboard stays away";
  }

  // The pad's menu opens up from the dock into the panel moved down over
  // it: the menu is a window in front of both, so none of its items is cut
  // and the panel stays where it was.
  ASSERT_TRUE(person->move(kPanel, 200, 380));
  ASSERT_TRUE(person->raise(kPanel));
  ASSERT_EQ(poll([&] { return stacking(); }, is("panel in front"), kPatience), "panel in front");
  person->context_click(kDeck, [](const json& n) {
    return n["id"].get<std::string>().starts_with("perform/set-strip/pads") &&
           n["name"].get<std::string>().starts_with("Session look 1,");
  });
  ASSERT_EQ(poll([&] { return shown("perform/set-strip/menu/rename"); }, is("shown"), kPatience), "shown");
  EXPECT_EQ(stacking(), "panel in front");
  {
    const auto ui = person->look();
    ASSERT_TRUE(ui);
    const json* deck = ui->window(kDeck);
    const json* menu = deck ? by_id(*deck, "perform/set-strip/menu") : nullptr;
    ASSERT_NE(menu, nullptr);
    std::vector<const json*> items;
    const std::function<void(const json&)> gather = [&](const json& n) {
      if (n["role"] == "menu item") items.push_back(&n);
      for (const auto& child : n["children"]) gather(child);
    };
    gather(*menu);
    ASSERT_GE(items.size(), 6u);
    int under_panel = 0;
    for (const json* item : items) {
      const json& n = *item;
      const int x = (*deck)["rect"]["x"].get<int>() + n["rect"]["x"].get<int>() + n["rect"]["width"].get<int>() / 2;
      const int y = (*deck)["rect"]["y"].get<int>() + n["rect"]["y"].get<int>() + n["rect"]["height"].get<int>() / 2;
      if (person->shows_at(kPanel, x, y)) {
        ++under_panel;
        ADD_FAILURE() << n["name"].get<std::string>() << " lies under the panel";
      }
    }
    EXPECT_EQ(under_panel, 0);
  }
  ASSERT_TRUE(person->press_here("Escape"));
  ASSERT_EQ(poll([&] { return shown("perform/set-strip/menu/rename"); }, is("absent"), kPatience), "absent");
  EXPECT_EQ(poll([&] { return stacking(); }, is("panel in front"), kPatience), "panel in front");
  ASSERT_TRUE(program->running()) << program->err();
}

// The take's options, a popover, open up from the dock into the detached
// panel moved over them: the popover is a window in front of both, so it
// shows whole while the panel stays in front of the deck, and it keeps its
// keys: Tab stays inside, Escape closes it and gives the keyboard back to
// where it was.
TEST_F(QuestionInFront, APopoverOverThePanelShowsWholeInFrontOfItAndKeepsItsKeys) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  ASSERT_TRUE(person->press(kDeck, "ctrl+alt+o"));
  ASSERT_EQ(poll([&] { return shown("panel-window", kPanel); }, is("shown"), kPatience), "shown");
  const std::string popover = "perform/record-options";
  const auto focused_id = [&] {
    const auto ui = person->look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    const json* found = deck ? find(*deck, [](const json& n) { return has_state(n, "focused"); }) : nullptr;
    return found ? found->value("id", std::string("(unnamed)")) : std::string("nothing");
  };
  // Where the popover opens, on the screen, read with the panel clear of it.
  const auto screen_rect = [&](const std::string& id) -> std::optional<std::array<int, 4>> {
    const auto ui = person->look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    const json* node = deck ? by_id(*deck, id) : nullptr;
    if (!node) return std::nullopt;
    return std::array<int, 4>{(*deck)["rect"]["x"].get<int>() + (*node)["rect"]["x"].get<int>(),
                              (*deck)["rect"]["y"].get<int>() + (*node)["rect"]["y"].get<int>(),
                              (*node)["rect"]["width"].get<int>(), (*node)["rect"]["height"].get<int>()};
  };
  ASSERT_TRUE(person->click(kDeck, "perform/record-take"));
  ASSERT_EQ(poll([&] { return shown(popover); }, is("shown"), kPatience), "shown");
  const auto opened = screen_rect(popover);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(person->press_here("Escape"));
  ASSERT_EQ(poll([&] { return shown(popover); }, is("absent"), kPatience), "absent");
  const std::string had_keyboard = poll(focused_id, [](const std::string& id) { return id != "nothing"; }, kPatience);
  const auto [x, y, width, height] = *opened;
  // Over the popover's upper right, clear of the key below it.
  const auto panel = person->look();
  const json* panel_window = panel ? panel->window(kPanel) : nullptr;
  ASSERT_NE(panel_window, nullptr);
  ASSERT_TRUE(person->move(kPanel, x + width / 2, std::max(0, y + height / 2 - (*panel_window)["rect"]["height"].get<int>())));
  ASSERT_TRUE(person->raise(kPanel));
  ASSERT_EQ(poll([&] { return stacking(); }, is("panel in front"), kPatience), "panel in front");
  ASSERT_TRUE(person->shows_at(kPanel, x + width - 4, y + 4)) << "the panel covers the popover's corner: popover " << x << "," << y << " " << width << "x" << height
      << ", panel " << (*panel_window)["rect"].dump();

  ASSERT_TRUE(click_in_place("perform/record-take"));
  ASSERT_EQ(poll([&] { return shown(popover); }, is("shown"), kPatience), "shown") << program->err();
  // Time for the panel to step back, if it were to.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(stacking(), "panel in front") << "the panel stays where it was";
  for (const auto& [px, py] : {std::pair{x + 4, y + 4}, std::pair{x + width - 4, y + height - 4},
                               std::pair{x + width / 2, y + height / 2}, std::pair{x + width - 4, y + 4}})
    EXPECT_FALSE(person->shows_at(kPanel, px, py)) << px << "," << py << " lies under the panel";
  EXPECT_EQ(poll(focused_id, is(popover), kPatience), popover) << "the popover takes the keyboard";
  ASSERT_TRUE(person->press_here("Tab"));
  EXPECT_EQ(poll(focused_id, is("perform/start-take"), kPatience), "perform/start-take");
  ASSERT_TRUE(person->press_here("Tab"));
  EXPECT_EQ(poll(focused_id, is("perform/start-take"), kPatience), "perform/start-take") << "Tab stays inside";
  ASSERT_TRUE(person->press_here("Escape"));
  ASSERT_EQ(poll([&] { return shown(popover); }, is("absent"), kPatience), "absent") << "Escape did not reach it";
  EXPECT_EQ(poll(focused_id, is(had_keyboard), kPatience), had_keyboard) << "the keyboard goes back where it was";
  EXPECT_EQ(stacking(), "panel in front");
  ASSERT_TRUE(program->running()) << program->err();
}

// The take's questions hold the program as every other question does: the
// agent is told the program is busy, and acts again once they are answered.
TEST_F(QuestionInFront, TheAgentWaitsBehindTheTakesQuestions) {
  if (!run("command -v curl")) GTEST_SKIP() << "needs curl for the agent";
  ASSERT_NO_FATAL_FAILURE(start(false));
  ASSERT_NO_FATAL_FAILURE(record_take());
  const std::string busy = "Orvelune is busy with a dialog. Dismiss it and try again.";
  struct Case {
    const char* name;
    std::function<bool()> ask;
    std::string question;  // an element shown while it asks
    std::string answer;    // the element that answers it without change
  };
  const Case cases[] = {
      {"the discard confirmation", [&] { return click_in_place("perform/discard-take"); },
       "perform/discard-confirmation", "perform/cancel-discard"},
      {"the replace question",
       [&] {
         return person->click(kDeck, "perform/record-take") &&
                poll([&] { return shown("perform/start-take"); }, is("shown"), kPatience) == "shown" &&
                click_in_place("perform/start-take");
       },
       "perform/replace-heading", "perform/cancel-replace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.ask());
    ASSERT_EQ(poll([&] { return shown(c.question); }, is("shown"), kPatience), "shown") << program->err();
    EXPECT_EQ(call("apply_look", {{"name", "VHS Tape"}}), busy);
    ASSERT_TRUE(click_in_place(c.answer));
    ASSERT_EQ(poll([&] { return shown(c.question); }, is("absent"), kPatience), "absent");
    EXPECT_EQ(call("apply_look", {{"name", "Clean Slate"}}), "Applied Clean Slate.");
  }
}

}  // namespace
}  // namespace ov::program_test
