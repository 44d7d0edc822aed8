// A walk through the program's commands: each move is made as a person
// makes it (an item of a menu bar, keys, the finder's entry) and is checked by
// what it changes on screen, read from the interface dump.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "interface_person.hpp"

namespace ov::program_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The questions the program asks, as they read.
inline const std::string kReplace = "Save this session before opening another?";
inline const std::string kQuitQuestion = "Save this session before quitting?";
inline const std::string kRecoveryOffer = "A previous session can be recovered";

// What a person reads on screen for one command.
using Reading = std::function<std::string()>;

// How a move is made.
enum class Way { Item, Key, Finder, Stage };

struct Move {
  std::string command{};  // the command walked; empty: a move that only sets the stage
  Way way = Way::Stage;
  std::string where{};  // the window the person acts in
  std::string what{};   // the item's path, the keys or the finder's text
  Reading reading{};    // empty: the move is not checked
  std::string want{};   // the reading after the move; empty: anything but the reading before
  std::function<void()> stage{};
  std::string then{};  // keys pressed right after, in whichever window has the keyboard
};

class Walk {
 public:
  Walk(Person& person, fs::path folder) : person_(person), folder_(std::move(folder)) {}

  // ---- Readings ----

  // A reading of the deck window's dump; "absent" when the element is not shown.
  Reading deck(const std::string& id, const std::function<std::string(const json&)>& read) {
    return [this, id, read] {
      const Ui* ui = seen();
      const json* window = ui ? ui->window(kDeck) : nullptr;
      if (!window) return std::string("no deck");
      const json* node = by_id(*window, id);
      return node ? read(*node) : std::string("absent");
    };
  }
  Reading value(const std::string& id) {
    return deck(id, [](const json& n) { return n["value"].get<std::string>(); });
  }
  Reading name(const std::string& id) {
    return deck(id, [](const json& n) { return n["name"].get<std::string>(); });
  }
  Reading shown(const std::string& id) {
    return deck(id, [](const json&) { return std::string("shown"); });
  }
  // Whether a window titled `title` is shown.
  Reading window(const std::string& title) {
    return [this, title] {
      const Ui* ui = seen();
      if (!ui) return std::string("no dump");
      return std::string(ui->window(title) ? "shown" : "absent");
    };
  }
  // Whether a window's sheet asks `question`: the program asks on the sheet
  // of the window it was asked from.
  Reading question(const std::string& question) {
    return [this, question] {
      const Ui* ui = seen();
      if (!ui) return std::string("no dump");
      return std::string(ui->asking(question).empty() ? "absent" : "shown");
    };
  }
  // The titles of the windows shown.
  Reading windows() {
    return [this] {
      const Ui* ui = seen();
      std::string titles;
      if (ui)
        for (const auto& title : ui->titles()) titles += "[" + title + "]";
      return titles;
    };
  }
  // Whether an element named `text` is shown in the deck window.
  Reading text(const std::string& text) {
    return [this, text] {
      const Ui* ui = seen();
      const json* window = ui ? ui->window(kDeck) : nullptr;
      if (!window) return std::string("no deck");
      return std::string(find(*window, [&](const json& n) { return n["name"] == text; }) ? "shown" : "absent");
    };
  }
  // The simple panel's knobs, as they stand.
  Reading knobs() {
    return deck("simple", [](const json& panel) {
      std::string values;
      find(panel, [&](const json& n) {
        if (n["role"] == "slider") values += n["value"].get<std::string>() + " ";
        return false;
      });
      return values;
    });
  }
  // How many looks of the library are starred.
  Reading favourites() {
    return deck("library", [](const json& library) {
      int starred = 0;
      find(library, [&](const json& n) {
        const std::string id = n["id"];
        starred += id.ends_with("/favourite") && has_state(n, "checked");
        return false;
      });
      return std::to_string(starred);
    });
  }
  // The session looks: their pads' names, in order.
  Reading session_looks() {
    return deck("perform/set-strip/pads", [](const json& strip) {
      std::string looks;
      find(strip, [&](const json& n) {
        const std::string name = n["name"];
        if (n["role"] == "button" && name.starts_with("Session look ") && !name.starts_with("Session look slot"))
          looks += name + ";";
        return false;
      });
      return looks;
    });
  }
  // Which of the options under `id` is selected.
  Reading selected(const std::string& id) {
    return deck(id, [](const json& group) {
      std::string chosen;
      find(group, [&](const json& n) {
        if (has_state(n, "selected")) chosen += n["id"].get<std::string>() + " ";
        return false;
      });
      return chosen;
    });
  }
  // The items of `menu` of the bar of the window `title`, as they read.
  Reading labels(const std::string& title, const std::string& menu) {
    return [this, title, menu] {
      forget();
      return person_.items(title, menu);
    };
  }
  Reading item(const std::string& title, const std::string& path) {
    return [this, title, path] {
      forget();
      return person_.item_state(title, path);
    };
  }
  Reading preference(const std::string& key) {
    return [key] {
      const auto stored = json::parse(
          read(fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen" / "studio.quillfen.orvelune.json"), nullptr,
          false);
      return stored.is_object() && stored.contains(key) ? stored[key].dump() : std::string("absent");
    };
  }
  Reading written(const fs::path& file) {
    return [file] {
      std::error_code error;
      const auto time = fs::last_write_time(file, error);
      return error ? std::string("absent") : std::to_string(time.time_since_epoch().count());
    };
  }
  bool focus(const std::string& title) { return person_.focus(title); }

  // What the interface showed when last looked at since the last act; each
  // reading of one look shares it.
  const Ui* seen() {
    if (!seen_) seen_ = person_.look();
    return seen_ ? &*seen_ : nullptr;
  }
  void forget() { seen_.reset(); }

  // ---- Moves ----

  Move item(const std::string& command, const std::string& path, Reading reading, std::string want = "",
            const std::string& where = kDeck) {
    return {command, Way::Item, where, path, std::move(reading), std::move(want), {}};
  }
  Move key(const std::string& command, const std::string& keys, Reading reading, std::string want = "",
           const std::string& where = kDeck) {
    return {command, Way::Key, where, keys, std::move(reading), std::move(want), {}};
  }
  Move finder(const std::string& command, const std::string& text, Reading reading, std::string want = "") {
    return {command, Way::Finder, kDeck, text, std::move(reading), std::move(want), {}};
  }
  Move stage(std::function<void()> act) { return {"", Way::Stage, "", "", {}, "", std::move(act)}; }
  // Keys that set the stage, and what they must lead to.
  Move stage_key(const std::string& keys, Reading reading, std::string want, const std::string& where = kDeck) {
    return {"", Way::Key, where, keys, std::move(reading), std::move(want), {}};
  }
  // `move`, then `keys` to whichever window has the keyboard.
  static Move deck_key_after(Move move, const std::string& keys) {
    move.then = keys;
    return move;
  }
  // Waits until `reading` reads `want`.
  Move expect(Reading reading, std::string want) { return {"", Way::Key, kDeck, "", std::move(reading), std::move(want)}; }
  // Gives the finder `text` and runs its first entry, and waits until
  // `reading` reads `want`.
  Move stage_finder(const std::string& text, Reading reading, std::string want) {
    return {"", Way::Finder, kDeck, text, std::move(reading), std::move(want)};
  }
  Move stage_click(const std::string& id, const std::string& where = kDeck) {
    return stage([this, id, where] { person_.click(where, id); });
  }
  // Opens the context menu of the deck's element whose id begins with
  // `within` and whose name begins with `name`, chooses its item `item` and
  // waits until the menu has closed.
  Move stage_context(const std::string& within, const std::string& name, const std::string& item) {
    return stage([this, within, name, item] {
      const auto menu_item = [this, item] {
        forget();
        return shown(item)();
      };
      person_.context_click(kDeck, [&](const json& n) {
        return n["id"].get<std::string>().starts_with(within) && n["name"].get<std::string>().starts_with(name);
      });
      if (poll(menu_item, [](const std::string& now) { return now == "shown"; }, kPatience) != "shown") return;
      person_.click(kDeck, item);
      poll(menu_item, [](const std::string& now) { return now == "absent"; }, kPatience);
    });
  }
  // Answers the question asked on a sheet with the sheet's button `id`.
  Move answer(const std::string& asked, const std::string& id) {
    return stage([this, asked, id] {
      const auto ui = person_.look();
      const std::string where = ui ? ui->asking(asked) : "";
      if (where.empty()) return;
      person_.click(where, id);
      const auto still = [this, asked] {
        forget();
        return question(asked)();
      };
      poll(still, [](const std::string& now) { return now == "absent"; }, kPatience);
    });
  }
  // Closes with Escape the one window shown besides the deck and Setup: a
  // file dialog, whose title the toolkit chooses.
  Move dismiss_other() {
    return stage([this] {
      const auto ui = person_.look();
      if (!ui) return;
      for (const auto& title : ui->titles())
        if (title != kDeck && title != kSetup) make(dismiss(title));
    });
  }
  // Closes the window the last move opened with Escape, as its dismissal.
  Move dismiss(const std::string& title) {
    return stage_key("Escape", window(title), "absent", title);
  }

  // Makes the move; empty when it had its effect, else what went wrong.
  std::string make(const Move& move) {
    forget();
    if (move.stage) {
      move.stage();
      forget();
      return "";
    }
    const std::string before = move.reading ? move.reading() : "";
    forget();
    bool acted = false;
    switch (move.way) {
      case Way::Item: {
        const std::string why = person_.choose(move.where, move.what, &seen_);
        if (!why.empty()) return why;
        acted = true;
        break;
      }
      case Way::Key:
        acted = move.what.empty() || person_.press(move.where, move.what);
        break;
      case Way::Finder: {
        const auto finder = [this] {
          forget();
          return shown("palette/search")();
        };
        if (finder() != "shown") person_.press(kDeck, "ctrl+k");
        acted = poll(finder, [](const std::string& now) { return now == "shown"; }, kPatience) == "shown" &&
                person_.type(kDeck, move.what) && person_.press(kDeck, "Return");
        // A look's entry leaves the finder open.
        if (acted && poll(finder, [](const std::string& now) { return now != "shown"; }, 3s) == "shown")
          person_.press(kDeck, "Escape");
        forget();
        break;
      }
      case Way::Stage:
        break;
    }
    if (!acted) return "could not act in " + move.where;
    if (!move.then.empty()) {
      run("xdotool key " + move.then);
      forget();
    }
    if (!move.reading) return "";
    // The first reading takes what the act last saw, the next ones look again.
    const auto reading = [&] {
      const std::string now = move.reading();
      forget();
      return now;
    };
    const auto done = [&](const std::string& now) { return move.want.empty() ? now != before : now == move.want; };
    const std::string after = poll(reading, done, kPatience);
    if (done(after)) return "";
    return "it read \"" + before + "\" before and \"" + after + "\" after" +
           (move.want.empty() ? std::string() : ", not \"" + move.want + "\"");
  }

 private:
  Person& person_;
  fs::path folder_;
  std::optional<Ui> seen_;
};

inline std::string describe(const Move& move) {
  const char* ways[] = {"item", "key", "finder entry", "stage"};
  return (move.command.empty() ? std::string("setting the stage") : move.command) + " by its " +
         ways[static_cast<int>(move.way)] + " " + move.what + " in " + move.where;
}

}  // namespace ov::program_test
