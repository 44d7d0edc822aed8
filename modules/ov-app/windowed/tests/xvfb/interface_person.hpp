// A person in front of the running program: they see what the interface
// dump shows (a test build writes every shown window, open menus included,
// on SIGUSR1) and act with the pointer and the keyboard through xdotool on
// the test's own X server. On a bare server nothing but the program and the
// person give windows the focus; under a window manager the person asks it
// to, as a click on a window's frame does.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_under_test.hpp"

namespace ov::program_test {

using nlohmann::json;

// The windows' titles, as they read.
inline const std::string kDeck = "Orvelune";
inline const std::string kSetup = "ORVELUNE Setup";
inline const std::string kViewer = "Orvelune Picture Only";
inline const std::string kQueue = "ORVELUNE Render Queue";
inline const std::string kPanel = "ORVELUNE Modulation";
inline const std::string kWorkflow = "ORVELUNE · Workflow guide";
inline const std::string kReference = "ORVELUNE · Reference guide";

// The answer's text of one agent tool call to the program's agent server on
// `port`, through curl; the exchange is kept in `folder`.
std::string agent_call(const std::filesystem::path& folder, const std::string& port, const std::string& tool,
                       const json& arguments);

const json* find(const json& node, const std::function<bool(const json&)>& matches);
const json* by_id(const json& node, const std::string& id);
bool has_state(const json& node, const std::string& state);
// A menu item's label: its name without the shortcut after the tab.
std::string label_of(const json& item);

struct Ui {
  json dump;

  // A shown window other than a menu, by title.
  const json* window(const std::string& title) const;
  // The open menus, the last opened last.
  std::vector<const json*> menus() const;
  // The titles of the shown windows other than menus, sorted.
  std::vector<std::string> titles() const;
  // The title of the window whose sheet asks `question`; empty when none does.
  std::string asking(const std::string& question) const;
};

class Person {
 public:
  Person(Program& program, std::filesystem::path folder) : program_(program), folder_(std::move(folder)) {}

  // What the interface shows now.
  std::optional<Ui> look(int attempts = 3);
  // Gives the keyboard to the window titled `title`.
  bool focus(const std::string& title);
  // Brings the window titled `title` above the others, as a click on it
  // does where a window manager runs: windows overlap here, and a click
  // lands on the window on top.
  bool raise(const std::string& title);
  // Moves the window titled `title` to `x`, `y` on the screen, as a drag of
  // its title bar does.
  bool move(const std::string& title, int x, int y);
  // Whether the point `x`, `y` of the screen shows the window titled
  // `title`: the pointer goes there, and the window on top under it is read.
  bool shows_at(const std::string& title, int x, int y);
  // Whether the window titled `upper` lies above the window titled `lower`
  // in the stacking order (the window manager's, else the X server's); none
  // when either is not shown.
  std::optional<bool> above(const std::string& upper, const std::string& lower);
  // The title of the window that has the keyboard; empty when none of the
  // program's has it.
  std::string focused();
  // Presses `keys` (xdotool key names, separated by spaces) in the window
  // that has the keyboard, wherever it is.
  bool press_here(const std::string& keys);
  // Presses `keys` (xdotool key names, separated by spaces) in that window.
  bool press(const std::string& title, const std::string& keys);
  bool type(const std::string& title, const std::string& text);
  // Clicks the middle of `node` of `window`, both from a dump.
  bool click(const json& window, const json& node);
  // Clicks the element `id` of the window titled `title`.
  bool click(const std::string& title, const std::string& id);
  // Clicks the element `id` of the window titled `title` until `done`
  // holds. A busy machine can hold the interface for seconds, and a movie
  // that starts playing as it loads undoes a pause: what a click did not
  // bring about within half a minute is clicked again, as a person would.
  bool click_until(const std::string& title, const std::string& id, const std::function<bool()>& done);
  // Answers `question`, asked in the window titled `title`, with a click on
  // its element `id`; true once the question has gone (or the program with
  // it).
  bool answer(const std::string& title, const std::string& question, const std::string& id);
  // Clicks the button named `name` in the window titled `title`.
  bool click_button(const std::string& title, const std::string& name);
  // Right-clicks the first element of the window titled `title` that
  // `matches`, for its context menu.
  bool context_click(const std::string& title, const std::function<bool(const json&)>& matches);

  // Opens `menu` of the bar of the window `title`; the open menu, else why not.
  std::optional<Ui> open_menu(const std::string& title, const std::string& menu, std::string& why);
  // Chooses the item at `path` ("File › Open Recent Session › Show.orvelune";
  // "Play|Pause" takes either label) in the bar of the window `title`. Empty
  // when chosen, else why not.
  // `settled`, when given, receives the interface as the menus closed.
  std::string choose(const std::string& title, const std::string& path, std::optional<Ui>* settled = nullptr);
  // How the item at `path` reads in the bar: "on", "off" (a check mark),
  // "plain", "disabled" or "absent". The menu is closed again.
  std::string item_state(const std::string& title, const std::string& path);
  // The items of `menu` in the bar of the window `title`, each with its
  // state; the menu is closed again.
  std::string items(const std::string& title, const std::string& menu);
  // Closes the open menus; `open` when the caller saw one open.
  bool close_menus(bool open = false);

 private:
  // The window titled `title` and its first element that `matches`, from
  // two dumps in a row that agree where both are: a busy machine lays a
  // window out late, and a click aimed by an earlier layout misses.
  std::optional<std::pair<json, json>> resting(const std::string& title,
                                               const std::function<bool(const json&)>& matches);
  // The X window of the window titled `title`; empty when none is shown.
  std::string window_id(const std::string& title);
  // The output of a shell command, its last line break taken off.
  std::string output_of(const std::string& command);

  Program& program_;
  std::filesystem::path folder_;
  // Where each heading of each window's bar is: windows do not move here.
  std::map<std::pair<std::string, std::string>, std::pair<json, json>> headings_;
};

// Polls `reading` until `done` holds for it or `limit` passes; its last value.
std::string poll(const std::function<std::string()>& reading, const std::function<bool(const std::string&)>& done,
                 std::chrono::seconds limit);

}  // namespace ov::program_test
