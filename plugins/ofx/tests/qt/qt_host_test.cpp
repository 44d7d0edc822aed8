// The bundle inside a process that runs a QApplication opens its Qt panels:
// the finder shows as a modal panel of the host.
#include <gtest/gtest.h>

#include "qt_support.h"
#include "test_host.h"

namespace orvelune::ofx {
namespace {

TEST(QtHost, TheBundleShowsItsPanelsOnTheHostsQt) {
  testing::Host host;
  std::string error;
  ASSERT_TRUE(host.open(ORVELUNE_OFX_BUNDLE, error)) << error;
  testing::Effect& full = host.effect(0);
  ASSERT_EQ(full.load(), kOfxStatOK);
  ASSERT_EQ(full.describe(), kOfxStatOK);
  ASSERT_EQ(full.describeInContext(kOfxImageEffectContextFilter), kOfxStatOK);
  testing::Instance instance(full, *full.contextDescriptor(kOfxImageEffectContextFilter), kOfxImageEffectContextFilter);
  ASSERT_EQ(instance.create(), kOfxStatOK);

  std::string shown;
  testing::whenModal([&](QWidget& modal) {
    shown = modal.objectName().toStdString();
    testing::screenshot(modal, "bundle-finder");
    if (auto* dialog = qobject_cast<QDialog*>(&modal)) dialog->reject();
  });
  ASSERT_EQ(instance.userPress("orveluneFindControls"), kOfxStatOK);
  EXPECT_EQ(shown, "orvelune/finder");

  EXPECT_EQ(instance.destroy(), kOfxStatOK);
  EXPECT_EQ(full.unload(), kOfxStatOK);
}

}  // namespace
}  // namespace orvelune::ofx
