/*
 * Checks what happens to URLs and dropped files handed to the running program, and what reopening
 * it does to the deck window. URLs and drops are followed through to their effects: a window page,
 * the session path in the model, the media the fake host was asked to load, or a reported problem.
 * The return value of a drop says less than these effects, since it is also true for a drop that
 * is ignored or fails.
 */
#include <gtest/gtest.h>

#include <fstream>
#include "ov_views/shell/session_ui/opening.h"
#include "session_fixture.h"

namespace ov_views::shell::session_ui::testing {
namespace {

class OpeningTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Views views = stubs::stub_views();
    views.refresh_menu_bar = [](bool, bool, std::optional<bool>) {};
    windows = ApplicationWindows::create(port, views, [] { return std::vector<Frame>{{0, 0, 1920, 1080}}; });
  }
  void TearDown() override {
    // Either window may be null, as a test opens only the ones it needs.
    for (ShellWindow* w : {windows->main_window(), windows->setup_window()})
      if (w != nullptr) w->remove();
    windows.reset();
    SessionTest::TearDown();
  }

  std::shared_ptr<shell::testing::FakeHost> port = std::make_shared<shell::testing::FakeHost>();
  std::shared_ptr<ApplicationWindows> windows;
};

TEST_F(OpeningTest, UrlsOpenSessionsAndTheUpdatesPageInOrder) {
  const auto file = folder / "Show.orvelune";
  session_host->dispatch_system(ov_model::intent::General{ov_model::intent::general::SaveSession{file.string()}});
  // Saving has set the path, so it is cleared; otherwise the last check would pass without the
  // file being opened.
  m().state.session_path.reset();

  // The session file stands last, behind a web address and the updates link, so it is reached only
  // if the earlier entries do not end the run.
  open_urls(windows, session_host, {"https://example.org/x.orvelune", "orvelune://plugin", "file://" + file.string()});
  ASSERT_NE(windows->setup_window(), nullptr);
  auto* setup = dynamic_cast<SetupView*>(windows->setup_window()->root());
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->page(), SetupPage::Updates);
  EXPECT_EQ(m().state.session_path, file);
}

TEST_F(OpeningTest, OnlyTheFirstDropCountsAndLooksAreImported) {
  // The capital extension checks that looks are recognised whatever the case.
  const auto look = folder / "look.JSON";
  // A lone brace is not valid JSON, so the import must fail, and the problem naming the file
  // proves that it was read.
  std::ofstream(look) << "{";
  EXPECT_FALSE(open_dropped_paths(session_host, {}));

  EXPECT_TRUE(open_dropped_paths(session_host, {look.string(), (folder / "movie.mov").string()}));
  EXPECT_TRUE(host->loaded.empty()) << "only the look";
  ASSERT_TRUE(problem()) << "the model read the look file";
  EXPECT_NE(problem()->find("look.JSON"), std::string::npos);

  m().services.export_running = true;
  EXPECT_TRUE(open_dropped_paths(session_host, {(folder / "movie.mov").string()}));
  EXPECT_TRUE(host->loaded.empty()) << "ignored while exporting";

  m().services.export_running = false;
  // The host now refuses to load. The path still appears in its list, which shows that the attempt
  // was made, and the error goes to stderr.
  host->failures["load_media"] = ov_host::HostError{ov_host::HostErrorKind::Internal, "unreadable"};
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(open_dropped_paths(session_host, {(folder / "movie.mov").string()}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: open: unreadable\n");
  EXPECT_EQ(host->loaded, std::vector<std::filesystem::path>{folder / "movie.mov"});
}

TEST_F(OpeningTest, ReopenBringsBackTheDeckOrOpensAFreshOne) {
  reopen(windows);
  ShellWindow* first = windows->main_window();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), QSize(1280, 800));
  reopen(windows);
  EXPECT_EQ(windows->main_window(), first) << "the same window";
  // Once the deck is removed, reopening must make a new window and not hand back the old pointer.
  first->remove();
  reopen(windows);
  EXPECT_NE(windows->main_window(), nullptr);
  EXPECT_NE(windows->main_window(), first);
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing
