// The finish switched while the program runs, as a person switches it: the
// finder opened with its key, "switch finish" typed, Return. What counts is
// what the screen shows, the deck's faceplate and the menu bar above it read
// as pixels, and, where a finish given at launch holds for the run, the
// status strip saying so.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "interface_person.hpp"
#include "program_under_test.hpp"
#include "screen_capture.hpp"

namespace ov::program_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FinishSwitch : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& args) {
    if (!run("command -v xdotool") || !run("command -v ffmpeg")) GTEST_SKIP() << "needs xdotool and ffmpeg";
    folder = fs::path(std::getenv("HOME")) / "finish-switch";
    fs::create_directories(folder);
    ::setenv("ORVELUNE_QA_UI_DUMP", (folder / "ui.json").c_str(), 1);
    std::vector<std::string> words = args;
    words.insert(words.end(), {"--window-frame", "0,0,1280,800", "--preview-size", "64x48"});
    program = std::make_unique<Program>(folder, words, "finish");
    person = std::make_unique<Person>(*program, folder);
    program->wait_for_deck_window();
    const auto ready = [&] { return shown("simple/look"); };
    ASSERT_EQ(poll(ready, [](const std::string& now) { return now == "shown"; }, kPatience), "shown") << program->err();
  }

  std::string shown(const std::string& id) {
    const auto seen = person->look();
    const json* window = seen ? seen->window(kDeck) : nullptr;
    return window && by_id(*window, id) ? "shown" : "absent";
  }
  std::string status() {
    const auto seen = person->look();
    const json* window = seen ? seen->window(kDeck) : nullptr;
    const json* message = window ? by_id(*window, "monitor/status-message") : nullptr;
    return message ? (*message)["name"].get<std::string>() : "";
  }

  // "black" or "silver" by the median lightness of the element's pixels on
  // screen: the faceplate of one is near black, of the other a light grey.
  std::string finish_of(const std::string& id) {
    const auto seen = person->look();
    const json* window = seen ? seen->window(kDeck) : nullptr;
    const json* node = window ? by_id(*window, id) : nullptr;
    if (!node) return "no " + id;
    const json& at = (*node)["rect"];
    const auto pixels = screen_area((*window)["rect"]["x"].get<int>() + at["x"].get<int>(),
                                    (*window)["rect"]["y"].get<int>() + at["y"].get<int>(), at["width"].get<int>(),
                                    at["height"].get<int>());
    if (pixels.empty()) return "no pixels of " + id;
    std::vector<int> light;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
      light.push_back(std::max({pixels[i], pixels[i + 1], pixels[i + 2]}) +
                      std::min({pixels[i], pixels[i + 1], pixels[i + 2]}));
    std::nth_element(light.begin(), light.begin() + light.size() / 2, light.end());
    return light[light.size() / 2] < 255 ? "black" : "silver";
  }
  // The deck and its menu bar, once both show `want` or the time is up.
  std::string drawn(const std::string& want) {
    const auto both = [&] { return finish_of(kFace) + " under a " + finish_of(kBar) + " bar"; };
    return poll(both, [&](const std::string& now) { return now == want + " under a " + want + " bar"; }, kPatience);
  }

  void switch_in_finder() {
    ASSERT_TRUE(person->press(kDeck, "ctrl+k"));
    ASSERT_EQ(poll([&] { return shown("palette/search"); }, [](const std::string& s) { return s == "shown"; }, kPatience),
              "shown");
    ASSERT_TRUE(person->type(kDeck, "switch finish"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(person->press(kDeck, "Return"));
    EXPECT_EQ(poll([&] { return shown("palette/search"); }, [](const std::string& s) { return s == "absent"; }, kPatience),
              "absent");
  }

  static inline const std::string kFace = "deck/bottom-strip";
  static inline const std::string kBar = "menu-bar";

  fs::path folder;
  std::unique_ptr<Program> program;
  std::unique_ptr<Person> person;
};

// Nothing stored and nothing forced: the desktop's light scheme gives
// silver, and each switch turns the whole window over to the other finish.
TEST_F(FinishSwitch, TheFinderTurnsTheDeckAndItsMenuBarOver) {
  start({});
  ASSERT_EQ(drawn("silver"), "silver under a silver bar");
  for (const std::string want : {"black", "silver"}) {
    switch_in_finder();
    EXPECT_EQ(drawn(want), want + " under a " + want + " bar");
  }
  EXPECT_EQ(status(), "");
  EXPECT_TRUE(program->running()) << program->err();
}

// A finish given at launch holds for the run: the switch saves the other
// one for the next start and says so instead of doing nothing in silence.
TEST_F(FinishSwitch, AFinishGivenAtLaunchHoldsAndTheStripSaysWhy) {
  start({"--finish", "black"});
  ASSERT_EQ(drawn("black"), "black under a black bar");
  switch_in_finder();
  EXPECT_EQ(poll([&] { return status(); }, [](const std::string& now) { return !now.empty(); }, kPatience),
            "Silver from next launch (--finish)");
  EXPECT_EQ(drawn("black"), "black under a black bar");
  EXPECT_TRUE(program->running()) << program->err();
}

}  // namespace
}  // namespace ov::program_test
