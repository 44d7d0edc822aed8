// The installer's states with a backend the test answers for.
#include <gtest/gtest.h>

#include "orvelune/camera_install/camera_installer.h"

namespace orvelune::camera_install {
namespace {

// Records what the installer asks for and answers nothing by itself. A test plays the system's
// part by calling the stored reply, which makes each state change happen at a known point.
class FakeBackend : public CameraInstallBackend {
 public:
  bool extensionPresent() const override { return present; }
  bool rememberedInstalled() override { return remembered; }
  void rememberInstalled(bool installed) override { remembered = installed; }
  void resumeInstalled() override { ++resumes; }
  void submit(bool removing, RequestReply reply) override {
    ++submits;
    lastRemoving = removing;
    // Kept beyond the call so that a test can answer later; a second accepted request replaces the
    // first one's reply.
    this->reply = std::move(reply);
  }

  bool present = true;
  bool remembered = false;
  int resumes = 0;
  int submits = 0;
  bool lastRemoving = false;
  RequestReply reply;
};

struct InstallerTest : ::testing::Test {
  // Uses whatever backend holds at the time of the call, so a test that swaps the backend must do
  // so before make().
  std::shared_ptr<OVCameraInstaller> make() { return OVCameraInstaller::create(backend); }
  std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
};

TEST_F(InstallerTest, StartsFromWhatShipsAndWhatWasRemembered) {
  const struct {
    bool present, remembered;
    std::string_view state;
    int resumes;
  } cases[] = {
      {false, true, kUnavailable, 0},
      {true, false, kNotInstalled, 0},
      {true, true, kInstalled, 1},
  };
  // A fresh backend for each row starts the resume count at zero. The remembered flag alone is not
  // enough: in the first row it is set, but without the extension nothing is resumed.
  for (const auto& c : cases) {
    backend = std::make_shared<FakeBackend>();
    backend->present = c.present;
    backend->remembered = c.remembered;
    EXPECT_EQ(make()->state(), c.state) << c.present << c.remembered;
    EXPECT_EQ(backend->resumes, c.resumes);
  }
}

// Both directions are tried, since a removal has nothing to act on either.
TEST_F(InstallerTest, WithoutTheCameraEveryRequestIsIgnored) {
  backend->present = false;
  auto installer = make();
  installer->submit(false);
  installer->submit(true);
  EXPECT_EQ(backend->submits, 0);
  EXPECT_EQ(installer->state(), kUnavailable);
}

// The count of submits shows which requests got through: of the first three only the first does,
// then the approval state lets a removal pass but not another install.
TEST_F(InstallerTest, OneRequestAtATimeAndOnlyADeactivationWhileAwaitingApproval) {
  auto installer = make();
  installer->submit(false);
  installer->submit(false);
  installer->submit(true);
  EXPECT_EQ(backend->submits, 1);
  EXPECT_EQ(installer->state(), kInstalling);

  backend->reply.needsApproval();
  EXPECT_EQ(installer->state(), kNeedsApproval);
  installer->submit(false);
  EXPECT_EQ(backend->submits, 1);
  installer->submit(true);
  EXPECT_EQ(backend->submits, 2);
  EXPECT_TRUE(backend->lastRemoving);
  EXPECT_TRUE(installer->removing());
  // A removal shows the same state as an install while it runs; removing() is what tells them
  // apart.
  EXPECT_EQ(installer->state(), kInstalling);
}

TEST_F(InstallerTest, ASuccessIsRememberedForTheNextRun) {
  auto installer = make();
  installer->submit(false);
  backend->reply.finished();
  EXPECT_EQ(installer->state(), kInstalled);
  EXPECT_TRUE(backend->remembered);
  // A second installer on the same backend plays the next run: it has no state of its own yet and
  // must take it from the remembered flag.
  EXPECT_EQ(make()->state(), kInstalled);

  installer->submit(true);
  backend->reply.finished();
  EXPECT_EQ(installer->state(), kNotInstalled);
  EXPECT_FALSE(backend->remembered);
  EXPECT_EQ(make()->state(), kNotInstalled);
}

// Only "other" keeps its description as the problem to show. The remaining refusals are told by
// the state alone, so their text is dropped.
TEST_F(InstallerTest, EachRefusalEndsInItsState) {
  const struct {
    RequestFailure failure;
    // Decides between the two extensionNotFound rows: the installer looks for the extension again
    // when the refusal comes, and ends as not installed or as unavailable.
    bool presentAfterwards;
    std::optional<std::string> description;
    std::string_view state;
    std::optional<std::string> problem;
  } cases[] = {
      {RequestFailure::missingEntitlement, true, "no", kUnavailable, std::nullopt},
      {RequestFailure::unsupportedLocation, true, "no", kMoveToApplications, std::nullopt},
      {RequestFailure::extensionNotFound, true, "no", kNotInstalled, std::nullopt},
      {RequestFailure::extensionNotFound, false, "no", kUnavailable, std::nullopt},
      {RequestFailure::signatureInvalid, true, "no", kUnavailable, std::nullopt},
      {RequestFailure::validationFailed, true, "no", kUnavailable, std::nullopt},
      {RequestFailure::cancelled, true, "cancelled", kNotInstalled, std::nullopt},
      {RequestFailure::other, true, "the disk is full", kFailed, "the disk is full"},
      {RequestFailure::other, true, std::nullopt, kFailed, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    backend = std::make_shared<FakeBackend>();
    auto installer = make();
    // An old problem is put in place so that the rows expecting none prove it was cleared, not
    // just never set.
    installer->setProblem("left from before");
    installer->submit(false);
    // Changed only after the submit, because a request made while the extension is absent would be
    // ignored and leave no reply to call.
    backend->present = c.presentAfterwards;
    backend->reply.failed(c.failure, c.description);
    EXPECT_EQ(installer->state(), c.state);
    EXPECT_EQ(installer->problem(), c.problem);
    EXPECT_FALSE(backend->remembered);
  }
}

// A failure is not a final state: the second submit must reach the backend, and "first try" must
// be gone before its answer comes.
TEST_F(InstallerTest, AfterAFailureANewRequestIsTakenAndClearsTheProblem) {
  auto installer = make();
  installer->submit(false);
  backend->reply.failed(RequestFailure::other, "first try");
  installer->submit(false);
  EXPECT_EQ(backend->submits, 2);
  EXPECT_EQ(installer->state(), kInstalling);
  EXPECT_FALSE(installer->problem());
}

TEST_F(InstallerTest, RepliesAfterTheInstallerIsGoneAreDropped) {
  auto installer = make();
  installer->submit(false);
  // The fixture still holds the backend and with it the stored reply, so the call below reaches an
  // installer that no longer exists. It must do nothing, not even write the remembered flag.
  installer.reset();
  backend->reply.finished();
  EXPECT_FALSE(backend->remembered);
}

}  // namespace
}  // namespace orvelune::camera_install
