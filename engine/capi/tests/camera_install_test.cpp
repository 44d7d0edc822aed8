// The virtual camera's installation across the interface: the state
// document and requests reaching the process's one installer.
#include <gtest/gtest.h>

#include <string>

#include "camera_install.h"
#include "orvelune/ov_capi.h"

namespace orvelune {
namespace {

using namespace camera_install;

// Copies the text before freeing it. "<failed>" takes the place of null data, so a failed call
// shows up as a readable mismatch.
std::string taken(ov_string text) {
  std::string copy = text.data != nullptr ? std::string(text.data, text.length) : "<failed>";
  ov_string_free(text);
  return copy;
}

// The problem text matters for the failed state alone: MoveToApplications ignores it. A missing
// text gets the default sentence, while an empty one is kept as it is.
TEST(CameraInstallDocument, IsTheStateOrTheFailureWithItsText) {
  const struct {
    std::string_view state;
    std::optional<std::string> problem;
    std::string document;
  } cases[] = {
      {kUnavailable, std::nullopt, R"("Unavailable")"},
      {kMoveToApplications, "ignored", R"("MoveToApplications")"},
      {kFailed, std::nullopt, R"({"Failed":"Camera installation failed"})"},
      {kFailed, "", R"({"Failed":""})"},
      {kFailed, "the unit \"x\" failed", R"({"Failed":"the unit \"x\" failed"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(capi::cameraInstallStateDocument(c.state, c.problem), c.document);
}

#ifdef ORVELUNE_QA_HOOKS
// Leaves every request unanswered and keeps its reply, so the test decides when and how the
// request ends.
class CountingBackend : public CameraInstallBackend {
 public:
  bool extensionPresent() const override { return true; }
  bool rememberedInstalled() override { return false; }
  void rememberInstalled(bool) override {}
  void submit(bool, RequestReply reply) override {
    ++submits;
    this->reply = std::move(reply);
  }
  int submits = 0;
  RequestReply reply;
};

TEST(CameraInstall, RequestsReachTheOneInstallerWhoseStateTheDocumentShows) {
  auto backend = std::make_shared<CountingBackend>();
  // Has to happen before the first call that uses the installer.
  ASSERT_TRUE(setSharedCameraInstallBackendForTesting(backend));
  EXPECT_EQ(taken(ov_camera_install_state_json()), R"("NotInstalled")");
  EXPECT_EQ(ov_camera_install(false), OV_STATUS_OK);
  EXPECT_EQ(ov_camera_install(false), OV_STATUS_OK);  // ignored while installing
  // The second request also returned OK, yet it did not reach the backend.
  EXPECT_EQ(backend->submits, 1);
  EXPECT_EQ(taken(ov_camera_install_state_json()), R"("Installing")");
  backend->reply.failed(RequestFailure::other, std::nullopt);
  EXPECT_EQ(taken(ov_camera_install_state_json()), R"({"Failed":"Camera installation failed"})");
  // Accepted at the start, refused now that the installer has been used: a second test in the same
  // process could not swap the backend this way.
  EXPECT_FALSE(setSharedCameraInstallBackendForTesting(backend));
}
#endif

}  // namespace
}  // namespace orvelune
