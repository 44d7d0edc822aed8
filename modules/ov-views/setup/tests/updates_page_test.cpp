// The Updates page on the offscreen platform: the updater without and with
// a controller (a fake one), and the OpenFX box over bundles on disk with a
// runner that answers when the test says.
#include <QAccessible>

#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/updater.h"
#include "ov_views/shell/setup/updates_page.h"
#include "plugin_bundles.h"
#include "setup_fixture.h"

namespace ov_views::shell::setup::testing {
namespace {

namespace fs = std::filesystem;
using ov_prefs::Key;
using pages::UpdatesPage;
using pages::version_line;
using updater::Updater;

// Stands in for the platform's updater: it counts the checks asked for and keeps the switch in
// memory. While last is empty the page shows no line about the last check.
class FakeController final : public updater::UpdateController {
 public:
  void check_for_updates() override { ++checks; }
  void check_in_background() override { ++background; }
  bool automatic_checks() const override { return automatic; }
  void set_automatic_checks(bool on) override { automatic = on; }
  std::optional<std::string> last_checked() const override { return last; }

  int checks = 0;
  int background = 0;
  bool automatic = false;
  std::optional<std::string> last;
};

class UpdatesPageTest : public PageTest<UpdatesPage> {
 protected:
  // Starts each test with an updater that has no controller; a test that wants one calls
  // with_controller() before open().
  void SetUp() override {
    PageTest::SetUp();
    Updater::set_global(Updater::from_build(false));
  }
  void TearDown() override {
    PageTest::TearDown();
    // The runner and the process list given to Plugins hold this fixture's address, so the global
    // must be dropped before the fixture is destroyed. The updater is reset as well, so that no
    // controller carries over into the next test.
    plugins::Plugins::set_global(nullptr);
    Updater::set_global(Updater::from_build(false));
  }
  void use_plugins() {
    plugins::Plugins::set_global(std::make_unique<plugins::Plugins>(
        folder.root, folder.carried,
        [this](std::vector<std::string> arguments, plugins::Done done) {
          // Nothing is run. The arguments are recorded and the completion is kept, so a run stays
          // unfinished until the test calls pending.
          runs.push_back(std::move(arguments));
          pending = std::move(done);
        },
        [this] { return processes; }));
  }
  // Makes a new global Plugins each time and then the page over it. Bundles, processes and the
  // controller are therefore set up before this call; a later change on disk needs a refresh to be
  // seen.
  UpdatesPage& open() {
    use_plugins();
    return open_with([&] { return std::make_unique<UpdatesPage>(*model_host); }, 640, 900);
  }
  // The test and the global updater share the controller, so the test can read its counters and
  // change last while the page is using it.
  std::shared_ptr<FakeController> with_controller() {
    auto controller = std::make_shared<FakeController>();
    Updater updater = Updater::from_build(false);
    updater.controller = controller;
    Updater::set_global(updater);
    return controller;
  }
  // The widget must exist: a missing one is not caught here, so tests check or press a key before
  // asking whether it is disabled.
  bool disabled(const std::string& id) {
    return QAccessible::queryAccessibleInterface(widget(id))->state().disabled;
  }
  ov_ui::deck::lights::Led::Props lamp(const std::string& box) {
    return dynamic_cast<ov_ui::deck::lights::Led*>(widget(box + "/status/lamp"))->props();
  }
  std::string status_label(const std::string& box) {
    return QAccessible::queryAccessibleInterface(widget(box + "/status"))->text(QAccessible::Name).toStdString();
  }

  PluginFolder folder;
  std::vector<std::vector<std::string>> runs;
  // The completion of the latest run: called with a text it reports a failure, with nullopt a
  // success. A new run replaces it.
  plugins::Done pending;
  // What the page is told is running. With "resolve" in it the note asks for a restart of the host
  // instead of opening it.
  std::vector<std::string> processes;
};

TEST_F(UpdatesPageTest, WithoutAControllerTheApplicationBoxExplainsWhy) {
  EXPECT_EQ(version_line(Updater::from_build(false)), "version " ORVELUNE_TEST_VERSION " \u00b7 build " ORVELUNE_TEST_BUILD);
  open();
  EXPECT_EQ(text_of("setup/updates/no-updater"), "This is a development build: it doesn't check for updates.");
  for (const char* id : {"setup/updates/check", "setup/updates/automatic", "setup/updates/beta"})
    EXPECT_EQ(widget(id), nullptr) << id;

  Updater feed = Updater::from_build(false);
  // Still no controller, but now the build knows of a feed, which changes the explanation from a
  // development build to one without updates. The page is redrawn to pick up the new global.
  feed.has_feed = true;
  Updater::set_global(feed);
  redraw();
  EXPECT_EQ(text_of("setup/updates/no-updater"),
            "Updates aren't available in this build. Download the latest version from "
            "https://quillfen.studio/orvelune.");
}

TEST_F(UpdatesPageTest, TheControllersKeysCheckSwitchAndStoreTheBetaChoice) {
  auto controller = with_controller();
  open();
  EXPECT_EQ(widget("setup/updates/last-checked"), nullptr);
  EXPECT_EQ(text_of("setup/updates/beta/row"), "BETA UPDATES");

  press("setup/updates/check");
  EXPECT_EQ(controller->checks, 1);
  EXPECT_EQ(sounds(), std::vector<int>{2});

  press("setup/updates/automatic");
  EXPECT_TRUE(controller->automatic);
  // Set behind the page's back. The next press, on the beta switch, is what makes the page draw
  // again, and the line about the last check is expected after it.
  controller->last = "yesterday";
  // One press has three effects: the choice is stored, the global updater takes it over, and a
  // single background check starts so that a beta can be found right away.
  press("setup/updates/beta");
  EXPECT_EQ(prefs->values.at(Key::betaUpdates), pv(true));
  EXPECT_TRUE(Updater::global().beta);
  EXPECT_EQ(controller->background, 1);
  EXPECT_EQ(text_of("setup/updates/last-checked"), "Last checked yesterday");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("setup/updates/automatic"))->text(QAccessible::Value), "On");
  auto* beta_row = widget("setup/updates/beta/row");
  EXPECT_EQ(text_in(find_type<kit::Paragraph>(beta_row)),
            "Get each beta as it comes out, and the stable release once it's newer.");

  press("setup/updates/beta");
  // Switching off stores false and does not remove the key, so the choice stays an explicit one.
  EXPECT_EQ(prefs->values.at(Key::betaUpdates), pv(false));
  EXPECT_EQ(text_in(find_type<kit::Paragraph>(beta_row)),
            "Stable releases only. An installed beta stays until a newer stable release replaces it.");
}

// The disk before the page opens: what is carried, what is installed.
enum class Disk { NotCarried, NotInstalled, Same, Older, Newer, Link };

// One row: the disk to prepare and what the box must then show. The keys listed are the complete
// set, and an action not listed must have no button.
struct BoxCase {
  const char* name;
  Disk disk;
  std::string status;
  QColor lamp;
  std::vector<std::string> keys;
  QString note;
};

TEST_F(UpdatesPageTest, TheOpenFxBoxShowsEachStateWithItsKeysAndNote) {
  // The hue is a fraction of the full circle: 0.3333 is 120 degrees, a green, and 0.0947 about 34
  // degrees, an amber.
  const QColor green = QColor::fromHslF(0.3333f, 0.8571f, 0.65f);
  const QColor amber = QColor::fromHslF(0.0947f, 1.0f, 0.56f);
  const QString password = "The system asks for your password to install it for all users.";
  const QString open_host = password + " Open your host afterwards and look for Orvelune in Effects.";
  // The carried bundle is 1.1 (11) in every row but the first. Against it an installed 1.0 (10)
  // offers only update, the same version reinstall and remove, and 2.0 (20) only remove, so that a
  // newer plugin is not replaced by an older one. A link gets no keys at all.
  const BoxCase cases[] = {
      {"not carried", Disk::NotCarried, "Not included in this build", kit::tone(kit::Tone::Caption, false), {},
       "Release builds carry the plugin inside the app."},
      {"not installed", Disk::NotInstalled, "Not installed", amber, {"install"}, open_host},
      {"installed", Disk::Same, "Installed \u00b7 1.1 (11)", green, {"reinstall", "remove"}, open_host},
      {"older", Disk::Older, "Installed 1.0 (10) \u00b7 1.1 (11) is ready", amber, {"update"}, open_host},
      {"newer", Disk::Newer, "Installed \u00b7 2.0 (20) (newer than this app)", green, {"remove"}, open_host},
      {"link", Disk::Link, "Linked to a development build", green, {},
       "This plugin points at a development build. Orvelune leaves it alone."},
  };
  const std::string box = "setup/updates/resolve";
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are wiped for each row, as a bundle or link left by the row before would change
    // the state under test.
    fs::remove_all(folder.carried);
    fs::remove_all(folder.root);
    if (c.disk != Disk::NotCarried) PluginFolder::bundle(folder.included(), "new", "1.1", "11");
    if (c.disk == Disk::Same) PluginFolder::bundle(folder.installed(), "new", "1.1", "11");
    if (c.disk == Disk::Older) PluginFolder::bundle(folder.installed(), "old", "1.0", "10");
    if (c.disk == Disk::Newer) PluginFolder::bundle(folder.installed(), "newer", "2.0", "20");
    if (c.disk == Disk::Link) {
      PluginFolder::bundle(folder.root / "dev", "dev", "9", "99");
      // A symbolic link can't be made in a folder that doesn't exist, and the wipe above has
      // removed it. The link points to a folder inside the same root, so the next wipe takes both.
      fs::create_directories(folder.installed().parent_path());
      fs::create_directory_symlink(folder.root / "dev", folder.installed());
    }
    open();
    EXPECT_EQ(status_label(box), c.status);
    EXPECT_EQ(text_of(box + "/status/text").toStdString(), c.status);
    EXPECT_EQ(lamp(box).color, c.lamp);
    // Goes through all four actions and not just the expected ones, so a button too many fails as
    // surely as one missing.
    for (const char* action : {"install", "reinstall", "remove", "update"}) {
      const bool shown = std::find(c.keys.begin(), c.keys.end(), action) != c.keys.end();
      EXPECT_EQ(widget(box + "/" + action) != nullptr, shown) << action;
    }
    EXPECT_EQ(text_of(box + "/note"), c.note);
    // The page and its window are dropped so that the next row's open() builds them afresh from
    // the new disk state.
    page.reset();
    window.reset();
  }
}

// Only what can be installed here has a box; the kinds whose hosts don't
// run on Linux are named once, after it.
TEST_F(UpdatesPageTest, KindsWithoutALinuxHostAreNamedOnceAndHaveNoBox) {
  open();
  EXPECT_NE(widget("setup/updates/resolve"), nullptr);
  for (const char* box : {"setup/updates/adobe", "setup/updates/final-cut"}) EXPECT_EQ(widget(box), nullptr) << box;
  EXPECT_EQ(text_of("setup/updates/elsewhere"),
            "After Effects, Premiere Pro and Final Cut Pro don't run on Linux, so there is nothing to install for "
            "them.");
  ASSERT_NE(widget("setup/updates/elsewhere"), nullptr);
  // Positions are taken relative to the window, since the two widgets may have different parents
  // and their own y values could not be compared.
  const auto top = [&](const char* id) { return widget(id)->mapTo(window.get(), QPoint()).y(); };
  EXPECT_GT(top("setup/updates/elsewhere"), top("setup/updates/resolve"));
  int told = 0;
  for (QWidget* w : window->findChildren<QWidget*>())
    if ((dynamic_cast<kit::Paragraph*>(w) || dynamic_cast<ov_ui::deck::DeckText*>(w)) && w->isVisibleTo(window.get()))
      told += text_in(w).contains("run on Linux");
  EXPECT_EQ(told, 1) << "said once";
}

TEST_F(UpdatesPageTest, AnActionRunsTheHelperOnceAndShowsItsFailureUntilTheNextRun) {
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  processes = {"resolve"};
  open();
  const std::string box = "setup/updates/resolve";
  EXPECT_TRUE(text_of(box + "/note").endsWith(" Restart your host to load the change."));

  press(box + "/install");
  ASSERT_EQ(runs.size(), 1u);
  // The helper gets the action, the carried bundle and the folder to put it in, which is the
  // Plugins folder and not the path of the installed bundle.
  EXPECT_EQ(runs[0], (std::vector<std::string>{"install", folder.included().string(),
                                               (folder.root / "OFX" / "Plugins").string()}));
  EXPECT_EQ(sounds(), std::vector<int>{2});
  EXPECT_TRUE(disabled(box + "/install"));
  // While a run is pending the key is disabled, and pressing it anyway must not start a second
  // one: runs keeps its size of 1.
  press(box + "/install");
  EXPECT_EQ(runs.size(), 1u);

  ov_ui::update([&] { pending(std::string("The copied plugin could not be verified; nothing was changed.")); });
  settle();
  EXPECT_FALSE(disabled(box + "/install"));
  EXPECT_EQ(text_of(box + "/error"), "The copied plugin could not be verified; nothing was changed.");
  EXPECT_EQ(dynamic_cast<kit::Paragraph*>(widget(box + "/error"))->props().color,
            QColor::fromHslF(0.0079f, 1.0f, 0.58f));

  press(box + "/install");
  ASSERT_EQ(runs.size(), 2u);
  // The old failure stays on the page while the second run is under way, and goes only when that
  // run succeeds.
  EXPECT_NE(widget(box + "/error"), nullptr);
  // The fake runner copies nothing, so the test puts the bundle in place itself. This has to come
  // before the success is reported, because the page's new status is read from the disk.
  PluginFolder::bundle(folder.installed(), "new", "1.1", "11");
  ov_ui::update([&] { pending(std::nullopt); });
  settle();
  EXPECT_EQ(widget(box + "/error"), nullptr);
  EXPECT_EQ(status_label(box), "Installed \u00b7 1.1 (11)");
  EXPECT_NE(widget(box + "/remove"), nullptr);
}

// A refusal with its reason runs to several lines; all of them are shown.
TEST_F(UpdatesPageTest, ALongFailureWrapsToItsFullHeight) {
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  open();
  const std::string box = "setup/updates/resolve";
  press(box + "/install");
  ASSERT_EQ(runs.size(), 1u);
  const std::string said =
      "Installing plugins for all users needs a system-wide install of Orvelune (sudo cmake --install build); "
      "nothing was changed. Others than root can change " +
      (folder.included() / "Contents" / "Linux-x86-64" / "Orvelune.ofx").string() + ".";
  ov_ui::update([&] { pending(said); });
  lay_out();
  auto* error = dynamic_cast<kit::Paragraph*>(widget(box + "/error"));
  ASSERT_NE(error, nullptr);
  const int needed = error->heightForWidth(error->width());
  // At a width of 100000 the text needs the least height. Asking for more at the real width proves
  // that it wraps, without which the check on the height would mean little.
  EXPECT_GT(needed, error->heightForWidth(100000)) << "the text is not long enough to wrap";
  EXPECT_GE(error->height(), needed);
}

TEST_F(UpdatesPageTest, Screenshots) {
  auto controller = with_controller();
  controller->last = "2 hours ago";
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  PluginFolder::bundle(folder.installed(), "old", "1.0", "10");
  open();
  shoot(window.get(), "updates-page-silver");
  go_black();
  shoot(window.get(), "updates-page-black");

  Updater::set_global(Updater::from_build(false));
  fs::remove_all(folder.installed());
  // The bundle was deleted directly on disk, so Plugins has to read it again before the redraw;
  // only then does the box offer the install key pressed next.
  plugins::Plugins::global().refresh_installed();
  redraw();
  press("setup/updates/resolve/install");
  // Ends the run started by the press above, so the picture shows the box with its failure text.
  ov_ui::update([&] { pending(std::string("The plugin folder is not safe to change: others can write to /usr/OFX.")); });
  settle();
  shoot(window.get(), "updates-page-no-updater-black");
  // Changing the theme alone isn't enough here: the faceplate behind the page is set again and the
  // page redrawn before the picture is taken.
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
  static_cast<ov_ui::deck::surfaces::Faceplate*>(window.get())->set();
  redraw();
  shoot(window.get(), "updates-page-no-updater-silver");
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
