/*
 * Checks that the engine's status number selects the error kind while the engine's text comes
 * through unchanged. Numbers with no kind of their own, such as 10 or 0xFFFFFFFF, become Internal.
 */
#include "ov_host/host_error.h"

#include <gtest/gtest.h>

namespace ov_host {
namespace {

TEST(HostError, KindFollowsTheEngineStatus) {
  struct Case {
    std::uint32_t status;
    HostErrorKind kind;
  };
  const Case cases[] = {
      {1, HostErrorKind::InvalidArgument}, {2, HostErrorKind::NotFound}, {3, HostErrorKind::Unavailable},
      {4, HostErrorKind::NativeFailure},   {5, HostErrorKind::Unsupported}, {7, HostErrorKind::Busy},
      {8, HostErrorKind::Cancelled},       {9, HostErrorKind::Internal},  {10, HostErrorKind::Internal},
      {0xFFFFFFFF, HostErrorKind::Internal},
  };
  for (const Case& c : cases) {
    const HostError error = HostError::from_status(c.status, "the engine's words");
    // The status is printed on failure because all the cases share one text.
    EXPECT_EQ(error.kind, c.kind) << c.status;
    EXPECT_EQ(error.to_string(), "the engine's words") << c.status;
  }
}

}  // namespace
}  // namespace ov_host
