// The main of view test binaries: the application object on Qt's offscreen
// platform (unless the environment names another), then every test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ov_ui/application.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Death tests start the binary afresh rather than fork a process that
  // already runs the toolkit's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::InitGoogleTest(&argc, argv);
  ov_ui::Application app(argc, argv);
  return RUN_ALL_TESTS();
}
