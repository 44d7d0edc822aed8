#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "orvelune/parameter_store.h"

namespace orvelune {
namespace {

TEST(ParameterStore, RevisionCountsOnlyRealChanges) {
  ParameterStore store;
  EXPECT_EQ(store.snapshot().revision, 0u);

  CRTParameters look;
  EXPECT_FALSE(store.set(look));
  EXPECT_EQ(store.snapshot().revision, 0u);

  look.noise = 2.0f;
  EXPECT_TRUE(store.set(look));
  EXPECT_EQ(store.snapshot().revision, 1u);
  EXPECT_EQ(store.snapshot().look.noise, 2.0f);

  // Out of range, but it clamps to what is already stored.
  look.noise = 2.0f;
  look.intensity = 50.0f;
  EXPECT_FALSE(store.set(look));
  EXPECT_EQ(store.snapshot().revision, 1u);

  // Only the global block differs: still a change.
  look.globalModulation[0][0] = 3.0f;
  EXPECT_TRUE(store.set(look));
  EXPECT_EQ(store.snapshot().revision, 2u);
}

TEST(ParameterStore, StoresTheClampedLook) {
  ParameterStore store;
  CRTParameters look;
  look.footageCamera = -4;
  look.exposure = 9.0f;
  store.set(look);
  const ParameterSnapshot snapshot = store.snapshot();
  EXPECT_EQ(snapshot.look.footageCamera, 0);
  EXPECT_EQ(snapshot.look.exposure, 2.0f);
}

// A snapshot's revision always belongs to the look it was copied with.
TEST(ParameterStore, SnapshotsAreConsistentUnderConcurrentSets) {
  ParameterStore store;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    CRTParameters look;
    for (int i = 1; i <= 2000; ++i) {
      look.noise = static_cast<float>(i % 2 == 0 ? 0.0 : 1.0);
      look.ghost = look.noise * 0.5f;
      store.set(look);
    }
    done = true;
  });
  while (!done) {
    const ParameterSnapshot s = store.snapshot();
    ASSERT_EQ(s.look.ghost, s.look.noise * 0.5f);
    ASSERT_EQ(s.look.noise, s.revision % 2 == 1 ? 1.0f : 0.0f);
  }
  writer.join();
}

}  // namespace
}  // namespace orvelune
