/*
 * Checks that the window services stop the program with a message when called off the UI thread.
 * Each operation is one such call, run on a fresh thread inside a death test, so the stop happens
 * in a child process and the test program lives on.
 */
#include <ov_platform/hint_panel.h>
#include <ov_platform/pointer_lock.h>
#include <ov_platform/scroll_phases.h>
#include <ov_platform/window_services.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace ov_platform {
namespace {

struct Operation {
  const char* name;
  std::function<void()> call;
};

class UiThreadTest : public ::testing::TestWithParam<Operation> {};

TEST_P(UiThreadTest, StopsTheProgramWhenCalledFromAnotherThread) {
  // The child starts the test program anew and runs just this test, instead of continuing from a
  // fork of a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Matching the message tells this stop from a crash on the null or empty arguments that the
  // operations pass.
  EXPECT_DEATH(std::thread(GetParam().call).join(), "ov-platform runs on the UI thread");
}

// Made on the UI thread, used from another.
QtScrollPhases& phases() {
  static QtScrollPhases phases;
  return phases;
}
QtHintPanel& panel() {
  static QtHintPanel panel;
  return panel;
}

INSTANTIATE_TEST_SUITE_P(
    Services, UiThreadTest,
    ::testing::Values(
        Operation{"PointerLockBegin", [] { (void)QtPointerLock().begin(nullptr, {}, {}); }},
        Operation{"ScrollInfo", [] { (void)phases().scroll_info({}); }},
        Operation{"ScrollNow", [] { (void)phases().now(); }},
        Operation{"HintConfigure", [] { panel().configure(nullptr); }},
        Operation{"HintAnchor", [] { (void)panel().anchor_on_screen(nullptr, {}); }},
        Operation{"HintShow", [] { panel().show({}); }},
        Operation{"HintHide", [] { panel().hide(); }},
        Operation{"HintVisible", [] { (void)panel().is_visible(); }},
        Operation{"MakeBorderless", [] { make_borderless(nullptr); }},
        Operation{"PrimaryScreenHeight", [] { (void)primary_screen_height(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov_platform
