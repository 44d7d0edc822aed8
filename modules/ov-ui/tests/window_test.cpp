/*
 * Checks that a window handle runs callbacks on a living widget, and returns an error without
 * running them once the widget is destroyed.
 */
#include "ov_ui/window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

namespace ov_ui {
namespace {

TEST(WindowHandle, UpdatesReachALiveWindowAndFailOnceItIsGone) {
  auto window = std::make_unique<QLabel>("title");
  WindowHandle<QLabel> handle(window.get());
  auto text = handle.update([](QLabel& label) { return label.text().toStdString(); });
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "title");

  // The unique_ptr is the sole owner, so this destroys the label.
  window.reset();
  EXPECT_FALSE(handle);
  auto gone = handle.update([](QLabel&) { ADD_FAILURE() << "ran on a closed window"; });
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "window not found");
}

}  // namespace
}  // namespace ov_ui
