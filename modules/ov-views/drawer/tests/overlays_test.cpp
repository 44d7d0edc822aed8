/*
 * Checks the drawer's source, bank and session sound menus by calling the functions behind them
 * without any widgets. A case puts route values into the model, runs a menu function, then
 * compares the commands in the port's log, or the model state they lead to. Model and log last for
 * the whole test, so commands from an earlier step are cleared before a new list is compared.
 */
#include "ov_views/shell/modulation/overlays.h"

#include "ov_views/shell/modulation/audio_strip.h"

#include "drawer_fixture.h"

namespace ov_views::shell::modulation {
namespace {

using testing::RecordingPort;

class Overlays : public testing::PortedDrawerTest {};

TEST_F(Overlays, CurrentSourceAndItsRow) {
  // Below shape 6 the row is the shape itself and Audio is ignored, so {0, 7} gives row 0. At
  // shape 6 Audio decides, and the rows don't follow its numeric order: 5, 7 and 4 land on rows
  // 10, 12 and 13.
  const struct {
    double shape;
    double audio;
    std::size_t row;
  } cases[] = {{6, 4, 13}, {3, 2, 3}, {6, 5, 10}, {6, 7, 12}, {0, 7, 0}};
  for (const auto& c : cases) {
    route(0, false, "flicker", c.shape, 0.5);
    set(0, false, "Audio", c.audio);
    const auto number = current_source(Slot{model.get(), 0, false});
    // Starts at size(), which is no valid row, so a number missing from the options fails the
    // comparison instead of passing as row 0.
    std::size_t lit = kSourceOptions.size();
    for (std::size_t i = 0; i < kSourceOptions.size(); ++i)
      if (kSourceOptions[i].number == number) lit = i;
    EXPECT_EQ(lit, c.row) << c.shape << "/" << c.audio;
  }
}

TEST_F(Overlays, ChoosingASourceAddressesTheRoutesSet) {
  route(2, true, "flicker", 3, 0.5);
  set(2, true, "Audio", 2);
  choose_source(*drawer, 2, true, 11);
  choose_source(*drawer, 2, true, 1);
  // Source 11 is sent as shape 6 with audio 5, and source 1 as shape 1 with a dash where the audio
  // would be. A scope command precedes both, since the route is in the global set.
  EXPECT_EQ(port->log, (std::vector<std::string>{"scope 1", "source 2 6 5", "scope 1", "source 2 1 -"}));
  EXPECT_EQ((Slot{model.get(), 2, true}.value("Shape")), 1);
  EXPECT_EQ((Slot{model.get(), 2, true}.value("Audio")), 5) << "a wave keeps what the route listened to";
}

TEST_F(Overlays, FirstSourceOfANewRoute) {
  model->dispatch(ov_model::intent::General{ov_model::intent::general::AddModulator{std::string("flicker")}});
  // Drops whatever adding the route logged, so the list below holds just the choice's own
  // commands.
  port->log.clear();
  choose_first_source(*drawer, 0, 1);
  EXPECT_EQ(port->log, (std::vector<std::string>{"scope 0", "source 0 6 7", "scope 0", "set 0 Depth 0.3"}));
  EXPECT_EQ(drawer->selected(), (RouteKey{0, false}));
  port->log.clear();
  choose_first_source(*drawer, 0, 3);
  EXPECT_TRUE(port->log.empty());
}

TEST_F(Overlays, BankMenu) {
  const auto items = bank_menu_items(false);
  ASSERT_EQ(items.size(), 9u);
  EXPECT_TRUE(items[0].header);
  for (std::size_t i = 1; i <= 3; ++i) EXPECT_FALSE(items[i].enabled) << items[i].label;
  for (std::size_t i = 5; i < items.size(); ++i) EXPECT_TRUE(items[i].enabled) << items[i].label;

  // The bypass and enable ids name their own set and override the flag: "enable-look" goes to
  // scope 0 though global is true. Starters follow the flag. Unknown starters and ids must send
  // nothing, not even a scope.
  const struct {
    const char* id;
    bool global;
    std::vector<std::string> log;
  } cases[] = {
      {"bypass-global", false, {"scope 1", "all enabled 0"}},
      {"enable-look", true, {"scope 0", "all enabled 1"}},
      {"starter-2", true, {"scope 1", "starter 2"}},
      {"starter-9", false, {}},
      {"starter-x", false, {}},
      {"rename", false, {}},
  };
  for (const auto& c : cases) {
    port->log.clear();
    bank_action(*drawer, c.global, c.id);
    EXPECT_EQ(port->log, c.log) << c.id;
  }
  model->state.session.audio_source = "off";
  EXPECT_TRUE(bank_action(*drawer, false, "starter-0")) << "no session sound: the sound popover follows";
  model->state.session.audio_source = "movie";
  EXPECT_FALSE(bank_action(*drawer, false, "starter-0"));
}

TEST_F(Overlays, SessionSoundMenu) {
  const auto ids = [](const std::vector<RouteMenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.header ? "[" + item.label + "]" : item.id);
    return out;
  };
  EXPECT_EQ(ids(audio::audio_menu_items(*model, false)),
            (std::vector<std::string>{"movie", "file", "[Live input device]", "[No audio inputs]", "off"}));
  EXPECT_EQ(ids(audio::audio_menu_items(*model, true)), (std::vector<std::string>{"[No audio inputs]"}));

  // The rows share one model and depend on their order: "file" and "inputs" leave the source
  // alone, so they expect what the row before them set.
  const struct {
    const char* id;
    audio::MenuOutcome outcome;
    const char* source;
  } cases[] = {
      {"input:usb-1", audio::MenuOutcome::Sent, "input"},
      {"off", audio::MenuOutcome::Sent, "off"},
      {"movie", audio::MenuOutcome::Sent, "movie"},
      {"file", audio::MenuOutcome::ChooseFile, "movie"},
      {"input:", audio::MenuOutcome::Sent, "input"},
      {"inputs", audio::MenuOutcome::Nothing, "input"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(audio::audio_menu_action(*port, c.id), c.outcome) << c.id;
    EXPECT_EQ(model->state.session.audio_source, c.source) << c.id;
    EXPECT_EQ(audio::source_kind(*model), c.source == std::string("input") ? 2 : c.source == std::string("off") ? 3 : 0);
  }
}

}  // namespace
}  // namespace ov_views::shell::modulation
