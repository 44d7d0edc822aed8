/*
 * Works a running program from outside: xdotool sends keys, clicks and window requests, and the
 * interface is read back as JSON that the program writes when it gets SIGUSR1. Person::look turns
 * one such dump into a Ui, and the lookups return pointers into it, which hold only while that Ui
 * lives. Actions named by a window title first resolve it to an X window id, then focus the window
 * and send input. Since the program reacts in its own time, callers look again until the wanted
 * state appears or a limit runs out. The helper files in folder_ are overwritten from call to
 * call, so calls must not overlap.
 */
#include "interface_person.hpp"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace ov::program_test {

namespace fs = std::filesystem;

// Makes one JSON-RPC tools/call over local HTTP and returns the text of the first content entry.
// Failures come back as text too, marked by the leading "(no answer) ", so a caller has to compare
// the string.
std::string agent_call(const fs::path& folder, const std::string& port, const std::string& tool,
                       const json& arguments) {
  const json body = {{"jsonrpc", "2.0"},
                     {"id", 1},
                     {"method", "tools/call"},
                     {"params", {{"name", tool}, {"arguments", arguments}}}};
  // The body goes through a file so that quotes in the arguments never meet the shell. The unnamed
  // stream closes at the end of this statement, so the file is complete before curl reads it.
  std::ofstream(folder / "call.json") << body.dump();
  run("curl -s -m 60 -X POST -H 'Content-Type: application/json' --data @'" + (folder / "call.json").string() +
      "' http://127.0.0.1:" + port + "/mcp -o '" + (folder / "answer.json").string() + "'");
  // The false argument makes parse return a discarded value instead of throwing. A reply that is
  // not JSON, or a JSON-RPC error without a result, then ends in the next branch.
  const json answer = json::parse(read(folder / "answer.json"), nullptr, false);
  if (answer.is_discarded() || !answer.contains("result")) return "(no answer) " + read(folder / "answer.json");
  return answer["result"]["content"][0]["text"];
}
using namespace std::chrono_literals;

// Depth first, a node before its children, so the outermost and earliest match wins. A node
// without a "children" key is passed over unmatched; a leaf must carry an empty array to be found.
const json* find(const json& node, const std::function<bool(const json&)>& matches) {
  if (!node.is_object() || !node.contains("children")) return nullptr;
  if (matches(node)) return &node;
  for (const auto& child : node["children"])
    if (const json* found = find(child, matches)) return found;
  return nullptr;
}

// The const operator[] needs its key to exist, so nodes that have children must also carry an id.
const json* by_id(const json& node, const std::string& id) {
  return find(node, [&](const json& n) { return n["id"] == id; });
}

bool has_state(const json& node, const std::string& state) {
  const auto& states = node["states"];
  return std::find(states.begin(), states.end(), state) != states.end();
}

// Cuts a menu item's name at the tab before its shortcut: "Undo\tCtrl+Z" gives "Undo". Without a
// tab, find returns npos and the whole name stays.
std::string label_of(const json& item) {
  const std::string name = item["name"];
  return name.substr(0, name.find('\t'));
}

// Open menus are listed among the windows, so they are skipped here lest one with the same name be
// taken for the window.
const json* Ui::window(const std::string& title) const {
  for (const auto& window : dump["windows"])
    if (window["role"] != "menu" && window["name"] == title) return &window;
  return nullptr;
}

// Keeps the order of the dump. The menu code takes the last entry as the one opened most recently.
std::vector<const json*> Ui::menus() const {
  std::vector<const json*> found;
  for (const auto& window : dump["windows"])
    if (window["role"] == "menu") found.push_back(&window);
  return found;
}

// Sorted, so a comparison does not depend on the order in which the dump lists the windows.
std::vector<std::string> Ui::titles() const {
  std::vector<std::string> found;
  for (const auto& window : dump["windows"])
    if (window["role"] != "menu") found.push_back(window["name"]);
  std::sort(found.begin(), found.end());
  return found;
}

// Gives the title of the first window whose prompt shows exactly this question, or an empty string
// when none does.
std::string Ui::asking(const std::string& question) const {
  for (const auto& window : dump["windows"]) {
    if (window["role"] == "menu") continue;
    const json* prompt = by_id(window, "session/prompt");
    if (prompt && (*prompt)["name"] == question) return window["name"];
  }
  return "";
}

// Returns the last reading whether or not it satisfied done, so a failed expectation can show what
// was there instead. There is at least one reading, and the limit is checked only between
// readings: a slow one can overrun it.
std::string poll(const std::function<std::string()>& reading, const std::function<bool(const std::string&)>& done,
                 std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string now = reading();
  while (!done(now) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    now = reading();
  }
  return now;
}

// Asks for a fresh dump and waits for it. A dump that is late or does not parse costs one attempt;
// nullopt means the attempts ran out or the program ended.
std::optional<Ui> Person::look(int attempts) {
  const fs::path path = folder_ / "ui.json";
  for (int attempt = 0; attempt < attempts && program_.running(); ++attempt) {
    // Removed before the signal, so that a file found afterwards answers this request and not an
    // earlier one.
    fs::remove(path);
    ::kill(program_.pid(), SIGUSR1);
    // The dump is written whole under its name, so it parses once it is
    // there; the interface thread writes it, which a busy machine can hold
    // for seconds.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(path) && program_.running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    auto dump = json::parse(read(path), nullptr, false);
    if (!dump.is_discarded()) return Ui{std::move(dump)};
  }
  return std::nullopt;
}

// Runs a shell command and returns its output without trailing newlines, so ids can be compared
// directly. Failure and empty output both give "". In a pipeline the status is that of the last
// command, so a sed at the end hides a failure before it.
std::string Person::output_of(const std::string& command) {
  const fs::path out = folder_ / "output.txt";
  if (std::system((command + " >'" + out.string() + "' 2>/dev/null").c_str()) != 0) return "";
  std::string text = read(out);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool Person::focus(const std::string& title) {
  const std::string chosen = window_id(title);
  if (chosen.empty()) return false;
  if (output_of("xdotool getwindowfocus") == chosen) return true;
  // A window manager takes the focus back from a window that takes it
  // unasked; it gives it as asked for.
  return run("xdotool " + std::string(window_manager().empty() ? "windowfocus" : "windowactivate") + " --sync " +
             chosen);
}

// Without a window manager this changes only the stacking and leaves the keyboard focus alone,
// which is why the click methods call focus as well.
bool Person::raise(const std::string& title) {
  const std::string chosen = window_id(title);
  if (chosen.empty()) return false;
  return run("xdotool " + std::string(window_manager().empty() ? "windowraise " : "windowactivate --sync ") + chosen);
}

bool Person::move(const std::string& title, int x, int y) {
  const std::string chosen = window_id(title);
  return !chosen.empty() &&
         run("xdotool windowmove --sync " + chosen + " " + std::to_string(x) + " " + std::to_string(y));
}

// Moves the real pointer to a screen position and tells whether the window under it is the named
// one or one of its frames.
bool Person::shows_at(const std::string& title, int x, int y) {
  const std::string chosen = window_id(title);
  const std::string at = output_of("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                                   " getmouselocation --shell | sed -n 's/^WINDOW=//p'");
  if (chosen.empty() || at.empty()) return false;
  // A window manager puts the window in frames of its own, and the pointer
  // reads the outermost.
  std::string id = chosen;
  // Tries the window itself and up to three ancestors, stopping before the root, which would match
  // no particular window.
  for (int depth = 0; depth < 4 && !id.empty(); ++depth) {
    if (id == at) return true;
    const std::string parent = output_of("xwininfo -children -id " + id + " | sed -n 's/^ *Parent window id: //p'");
    if (parent.rfind("0x", 0) != 0 || parent.find("(the root window)") != std::string::npos) break;
    // xwininfo prints ids in hex and xdotool in decimal, so 0x1400003 becomes "20971523" before
    // the next comparison. The conversion stops at the first character that is not a hex digit,
    // which drops the name after the id.
    id = std::to_string(std::stoul(parent, nullptr, 16));
  }
  return false;
}

// The focused window may belong to another program, as nothing here limits it to this one's
// process.
std::string Person::focused() {
  const std::string id = output_of("xdotool getwindowfocus");
  return id.empty() ? "" : output_of("xdotool getwindowname " + id);
}

// Sends keys to whatever holds the focus, without moving it first as press does.
bool Person::press_here(const std::string& keys) { return run("xdotool key --delay 300 " + keys); }

// Tells whether one window is stacked over the other; nullopt means that either could not be found
// or the stack could not be read.
std::optional<bool> Person::above(const std::string& upper, const std::string& lower) {
  const std::string high = window_id(upper), low = window_id(lower);
  if (high.empty() || low.empty()) return std::nullopt;
  if (!window_manager().empty()) {
    // The manager puts each window in a frame of its own and lists the
    // windows it stacks from the bottom up.
    const std::string stacking = output_of("xprop -root -notype _NET_CLIENT_LIST_STACKING");
    // xprop prints the ids after a '#'. When the property is not set there is none, and the order
    // stays unknown.
    const auto listed = stacking.find('#');
    if (listed == std::string::npos) return std::nullopt;
    std::istringstream ids(stacking.substr(listed + 1));
    int at = 0, high_at = -1, low_at = -1;
    for (std::string word; std::getline(ids, word, ',');) {
      const std::string id = std::to_string(std::stoul(word, nullptr, 16));
      if (id == high) high_at = at;
      if (id == low) low_at = at;
      ++at;
    }
    if (high_at < 0 || low_at < 0) return std::nullopt;
    // This list runs from the bottom up, so the later place is the higher one: in "# 0x10, 0x20"
    // the places are 0 and 1, and 0x20 lies above.
    return high_at > low_at;
  }
  // The root's children, listed from the top of the stack down.
  const fs::path listed = folder_ / "stack.txt";
  if (std::system(("xwininfo -root -children >'" + listed.string() + "' 2>/dev/null").c_str()) != 0)
    return std::nullopt;
  std::istringstream lines(read(listed));
  int at = 0, high_at = -1, low_at = -1;
  for (std::string line; std::getline(lines, line);) {
    const auto hex = line.find("0x");
    // Only lines that begin with an id, after blanks, are children. The heading lines mention ids
    // further in and must not be counted.
    if (hex == std::string::npos || line.find_first_not_of(' ') != hex) continue;
    const std::string id = std::to_string(std::stoul(line.substr(hex), nullptr, 16));
    if (id == high) high_at = at;
    if (id == low) low_at = at;
    ++at;
  }
  if (high_at < 0 || low_at < 0) return std::nullopt;
  // The comparison is reversed from the branch above because this list starts at the top.
  return high_at < low_at;
}

// Returns the decimal X id of the program's visible window with exactly this title, or "" when
// there is none. Other programs' windows are left out by process id.
std::string Person::window_id(const std::string& title) {
  const fs::path listed = folder_ / "windows.txt";
  const std::string command = "for w in $(xdotool search --onlyvisible --pid " + std::to_string(program_.pid()) +
                              " 2>/dev/null); do echo $w; xdotool getwindowname $w; done >'" + listed.string() +
                              "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return "";
  // The toolkit keeps a small unmapped-looking window of the same title
  // beside some windows: the window meant is the largest one so named.
  std::istringstream lines(read(listed));
  std::string chosen;
  // Starts below zero so that a window whose size could not be read, counted as area 0, can still
  // be chosen when it is the only one.
  long largest = -1;
  for (std::string id, name; std::getline(lines, id) && std::getline(lines, name);) {
    if (name != title) continue;
    const fs::path size = folder_ / "size.txt";
    run("xdotool getwindowgeometry --shell " + id + " >'" + size.string() + "'");
    std::istringstream fields(read(size));
    long width = 0, height = 0;
    for (std::string line; std::getline(fields, line);) {
      if (line.starts_with("WIDTH=")) width = std::atol(line.c_str() + 6);
      if (line.starts_with("HEIGHT=")) height = std::atol(line.c_str() + 7);
    }
    if (width * height > largest) {
      largest = width * height;
      chosen = id;
    }
  }
  return chosen;
}

bool Person::press(const std::string& title, const std::string& keys) {
  // Several keys a little apart, as fingers press them: further apart than
  // a tap's bounce.
  return focus(title) && run("xdotool key --delay 300 " + keys);
}

// The text is put between single quotes for the shell, so it may hold spaces but no single quote.
bool Person::type(const std::string& title, const std::string& text) {
  return focus(title) && run("xdotool type --delay 40 '" + text + "'");
}

// The node's place is relative to its window and the window's to the screen; both are added, plus
// half the size, to hit the centre. A window at x 100 with a node at 20 that is 40 wide gives 140.
bool Person::click(const json& window, const json& node) {
  const int x = window["rect"]["x"].get<int>() + node["rect"]["x"].get<int>() + node["rect"]["width"].get<int>() / 2;
  const int y = window["rect"]["y"].get<int>() + node["rect"]["y"].get<int>() + node["rect"]["height"].get<int>() / 2;
  // A bar ignores a click where the pointer already rested when its menu
  // closed, and a click sent with the move lands before the pointer has
  // been seen there: come from aside, then click.
  if (!run("xdotool mousemove --sync " + std::to_string(x + 3) + " " + std::to_string(y + 3))) return false;
  if (!run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y))) return false;
  std::this_thread::sleep_for(150ms);
  return run("xdotool click 1");
}

// Looks until window and node have the same rectangles twice running, so that a click does not aim
// at something still moving. If they never settle within 20 looks, the last place seen is
// returned; a node missing from any look ends it with nullopt.
std::optional<std::pair<json, json>> Person::resting(const std::string& title,
                                                     const std::function<bool(const json&)>& matches) {
  std::optional<std::pair<json, json>> before;
  for (int look_again = 0; look_again < 20; ++look_again) {
    const auto ui = look();
    const json* window = ui ? ui->window(title) : nullptr;
    const json* node = window ? find(*window, matches) : nullptr;
    if (!node) return std::nullopt;
    // Copied, because the pointers lead into a dump that is gone at the end of this turn.
    std::pair now{*window, *node};
    if (before && before->first["rect"] == now.first["rect"] && before->second["rect"] == now.second["rect"])
      return now;
    before = std::move(now);
  }
  return before;
}

bool Person::click(const std::string& title, const std::string& id) {
  const auto at = resting(title, [&](const json& n) { return n["id"] == id; });
  return at && raise(title) && focus(title) && click(at->first, at->second);
}

// Clicks up to three times, waiting up to about 30 seconds after each. The condition is checked
// before each click, so one that took effect late is not repeated. Whether a click could be sent
// is ignored: only done decides.
bool Person::click_until(const std::string& title, const std::string& id, const std::function<bool()>& done) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (done()) return true;
    click(title, id);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(200ms);
  }
  return done();
}

// The question counts as answered when this window no longer asks it, and also when no dump can be
// had, as after an answer that ends the program.
bool Person::answer(const std::string& title, const std::string& question, const std::string& id) {
  return click_until(title, id, [&] {
    const auto ui = look();
    return !ui || ui->asking(question) != title;
  });
}

bool Person::click_button(const std::string& title, const std::string& name) {
  const auto at = resting(title, [&](const json& n) { return n["role"] == "button" && n["name"] == name; });
  return at && raise(title) && focus(title) && click(at->first, at->second);
}

// The right-button counterpart of click, approaching from aside for the same reason. It focuses
// the window but does not ask for it to be raised.
bool Person::context_click(const std::string& title, const std::function<bool(const json&)>& matches) {
  const auto at = resting(title, matches);
  if (!at || !focus(title)) return false;
  const json& window = at->first;
  const json& node = at->second;
  const int x = window["rect"]["x"].get<int>() + node["rect"]["x"].get<int>() + node["rect"]["width"].get<int>() / 2;
  const int y = window["rect"]["y"].get<int>() + node["rect"]["y"].get<int>() + node["rect"]["height"].get<int>() / 2;
  if (!run("xdotool mousemove --sync " + std::to_string(x + 3) + " " + std::to_string(y + 3))) return false;
  if (!run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y))) return false;
  std::this_thread::sleep_for(150ms);
  return run("xdotool click 3");
}

// Clicks a heading in the menu bar and returns the first dump that shows an open menu. On failure
// it returns nullopt with the reason in why; the comma in those returns sets why and then yields
// the nullopt.
std::optional<Ui> Person::open_menu(const std::string& title, const std::string& menu, std::string& why) {
  const auto key = std::pair(title, menu);
  // A program still busy with its first pictures takes the click late.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // A heading found before is clicked from its remembered place, which saves a dump. If the
    // window has moved since, that click misses, and the next attempt reads the place anew.
    if (attempt > 0 || !headings_.contains(key)) {
      auto ui = look();
      if (!ui) return why = "no dump", std::nullopt;
      // A menu left open would take the coming click, so it is closed first; doing so uses up an
      // attempt.
      if (!ui->menus().empty()) {
        close_menus(true);
        continue;
      }
      const json* window = ui->window(title);
      if (!window) return why = "no window " + title, std::nullopt;
      const json* bar = by_id(*window, "menu-bar");
      if (!bar) return why = "no menu bar in " + title, std::nullopt;
      const json* heading = find(*bar, [&](const json& n) { return n["role"] == "menu item" && n["name"] == menu; });
      if (!heading) return why = "no menu " + menu + " in " + title, std::nullopt;
      headings_[key] = {*window, *heading};
    }
    const auto& [window, heading] = headings_[key];
    raise(title);
    focus(title);
    click(window, heading);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
      auto ui = look();
      if (ui && !ui->menus().empty()) return ui;
      std::this_thread::sleep_for(100ms);
    }
  }
  return why = "menu " + menu + " did not open in " + title, std::nullopt;
}

namespace {

// Always gives at least one part, even for empty text, so callers may use the first and last
// without checking.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// A label can name alternatives: "Play|Pause" finds whichever of the two the menu shows now. Each
// must equal the item's label in full, without the shortcut.
const json* item_in(const json& menu, const std::string& label) {
  const auto labels = split(label, "|");
  return find(menu, [&](const json& n) {
    return n["role"] == "menu item" && std::find(labels.begin(), labels.end(), label_of(n)) != labels.end();
  });
}

}  // namespace

// Follows a path such as "View › Zoom › In" from the menu bar down and returns "" once the last
// item was taken, else the reason. A missing or disabled item fails at once, while keys that had
// no visible effect are retried from the top. The path needs a heading and at least one item. On
// success, settled receives the dump in which the menus had closed.
std::string Person::choose(const std::string& title, const std::string& path, std::optional<Ui>* settled) {
  const auto parts = split(path, " › ");
  std::string why;
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto ui = open_menu(title, parts[0], why);
    if (!ui) return why;
    bool chosen = false;
    for (std::size_t depth = 1; depth < parts.size() && ui; ++depth) {
      // A copy that outlives ui, which is emptied below. The item is found in this same copy
      // because the step count compares addresses.
      const json menu = *ui->menus().back();
      const json* item = item_in(menu, parts[depth]);
      if (!item) {
        close_menus(true);
        return "no item " + parts[depth] + " in " + parts[0] + " of " + title;
      }
      if (has_state(*item, "disabled")) {
        close_menus(true);
        return path + " is off in " + title;
      }
      const std::size_t open = ui->menus().size();
      const bool last = depth + 1 == parts.size();
      // By the keyboard, as the pointer may find a menu still settling:
      // Down steps over separators and items that are off, a submenu opens
      // on its first item.
      int steps = depth == 1 ? 1 : 0;
      // Counts the presses of Down. In a top menu with Open, a separator, a disabled Save and
      // Close, reaching Close takes 1 + 1 = 2; in a submenu with the same items it takes 1.
      for (const auto& other : menu["children"]) {
        if (&other == item) break;
        steps += other["role"] == "menu item" && !has_state(other, "disabled");
      }
      std::string keys;
      for (int i = 0; i < steps; ++i) keys += " Down";
      run("xdotool key --delay 80" + keys + (last ? " Return" : " Right"));
      // A submenu opens one more menu; a chosen item closes them all.
      const auto done = [&](const Ui& now) { return last ? now.menus().empty() : now.menus().size() > open; };
      // Emptied so that, if the expected state does not come in time, the loop over the depths
      // ends and the attempt counts as failed.
      ui.reset();
      const auto deadline = std::chrono::steady_clock::now() + 3s;
      while (std::chrono::steady_clock::now() < deadline) {
        auto now = look();
        if (now && done(*now)) {
          ui = std::move(now);
          break;
        }
        std::this_thread::sleep_for(100ms);
      }
      chosen = last && ui.has_value();
    }
    if (chosen) {
      if (settled) *settled = std::move(ui);
      return "";
    }
    // Looks before pressing Escape, since the menus may have closed in the meantime.
    close_menus();
    why = "the click on " + path + " in " + title + " was not taken";
  }
  return why;
}

// Opens only the heading's own menu and looks there for the last part of the path; submenus are
// not opened. A failure to open comes back as its reason in place of a state.
std::string Person::item_state(const std::string& title, const std::string& path) {
  const auto parts = split(path, " › ");
  std::string why;
  auto ui = open_menu(title, parts[0], why);
  if (!ui) return why;
  const json* item = item_in(*ui->menus().back(), parts.back());
  std::string state = "absent";
  if (item) {
    // Disabled is tested first, so an item that is both checked and disabled reads "disabled", not
    // "on".
    state = has_state(*item, "disabled")  ? "disabled"
            : has_state(*item, "checked") ? "on"
            : has_state(*item, "checkable") ? "off"
                                          : "plain";
  }
  close_menus(true);
  return state;
}

// Lists a menu in one string for comparison, such as "Save; Undo (off); Loop (on); ", leaving out
// separators.
std::string Person::items(const std::string& title, const std::string& menu) {
  std::string why;
  auto ui = open_menu(title, menu, why);
  if (!ui) return why;
  std::string listed;
  for (const auto& item : (*ui->menus().back())["children"])
    if (item["role"] == "menu item")
      listed += label_of(item) + (has_state(item, "disabled") ? " (off)" : "") +
                (has_state(item, "checked") ? " (on)" : "") + "; ";
  close_menus(true);
  return listed;
}

// Presses Escape until a look shows no menu, as one press may close just a submenu. With open true
// the caller vouches that a menu is there and the first look is saved; otherwise it looks first,
// so that no stray Escape reaches the window. False means no dump, or 20 presses without seeing
// them closed.
bool Person::close_menus(bool open) {
  for (int i = 0; i < 20; ++i) {
    if (!open) {
      const auto ui = look();
      if (!ui) return false;
      if (ui->menus().empty()) return true;
    }
    // The open menu holds the keyboard whichever window has the focus.
    run("xdotool key Escape");
    std::this_thread::sleep_for(100ms);
    open = false;
  }
  return false;
}

}  // namespace ov::program_test
