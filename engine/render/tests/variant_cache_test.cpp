// The specialised pipelines' cache: which go when it is over its budget, and
// that what frames use is kept. Keys and values are small numbers; a frame
// is a list of the keys it uses, in order, built where missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "variant_cache.h"

namespace orvelune::gpu {
namespace {

using Cache = VariantCache<int, int>;

// Draws one frame: uses each key, building (as value key * 10, weighing
// `bytes`) those not kept. Returns the values let go meanwhile.
std::vector<int> drawFrame(Cache& cache, const std::vector<int>& keys, std::uint64_t bytes = 1) {
  std::vector<int> evicted;
  const std::uint64_t frame = cache.beginFrame();
  for (int key : keys) {
    if (cache.find(key, frame)) continue;
    for (int v : cache.insert(key, key * 10, bytes, frame)) evicted.push_back(v);
  }
  cache.endFrame(frame);
  return evicted;
}

std::vector<int> kept(const Cache& cache, int upTo) {
  std::vector<int> keys;
  for (int key = 0; key <= upTo; ++key) {
    if (cache.contains(key)) keys.push_back(key);
  }
  return keys;
}

TEST(VariantCache, LetsTheLeastRecentlyUsedGoOnceOverItsBudget) {
  struct Case {
    const char* name;
    Cache::Budget budget;
    std::vector<std::vector<int>> frames;
    std::vector<int> kept;
    std::vector<int> evicted;
  } cases[] = {
      {"within budget nothing goes", {10, 10}, {{1, 2, 3}, {4}}, {1, 2, 3, 4}, {}},
      {"by count, oldest first", {100, 3}, {{1}, {2}, {3}, {4}, {5}}, {3, 4, 5}, {10, 20}},
      {"by bytes, oldest first", {3, 100}, {{1}, {2}, {3}, {4}}, {2, 3, 4}, {10}},
      // 1 is used again after 2 and 3 were built: 2 is the oldest then.
      {"a use makes it recent again", {100, 3}, {{1}, {2}, {3}, {1}, {4}}, {1, 3, 4}, {20}},
      // A frame uses its own keys while it builds: none of them goes, the
      // cache stays over until the frame ends and the next one builds.
      {"a frame keeps all it uses", {100, 2}, {{1, 2, 3, 4}}, {1, 2, 3, 4}, {}},
      {"and they go after it ends", {100, 2}, {{1, 2, 3, 4}, {5}}, {4, 5}, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cache cache(c.budget);
    std::vector<int> evicted;
    for (const auto& frame : c.frames) {
      for (int v : drawFrame(cache, frame)) evicted.push_back(v);
    }
    EXPECT_EQ(kept(cache, 10), c.kept);
    std::sort(evicted.begin(), evicted.end());
    EXPECT_EQ(evicted, c.evicted);
    EXPECT_EQ(cache.bytes(), c.kept.size());
  }
}

TEST(VariantCache, KeepsWhatTheScreenUsesWhileKnobsSweepPastIt) {
  // Each frame draws the look's five pipelines and one new combination, as a
  // controller turning a knob makes; with room for eight, the look's are
  // never built twice, and what is kept never passes eight.
  Cache cache({8, 64});
  const std::vector<int> look{0, 1, 2, 3, 4};
  for (int step = 0; step < 200; ++step) {
    std::vector<int> keys = look;
    keys.insert(keys.begin() + step % 5, 1000 + step);
    const std::vector<int> evicted = drawFrame(cache, keys);
    for (int v : evicted) EXPECT_GE(v, 1000 * 10) << "the look's own pipeline went at step " << step;
    EXPECT_LE(cache.size(), 8u);
  }
  for (int key : look) EXPECT_TRUE(cache.contains(key));
}

TEST(VariantCache, FramesEncodingSideBySideKeepWhatEitherUses) {
  // The preview's frame is still being encoded while the output's builds
  // more than the budget holds.
  Cache cache({2, 64});
  const std::uint64_t preview = cache.beginFrame();
  cache.insert(1, 10, 1, preview);
  const std::uint64_t output = cache.beginFrame();
  EXPECT_TRUE(cache.insert(2, 20, 1, output).empty());
  EXPECT_TRUE(cache.insert(3, 30, 1, output).empty());
  cache.endFrame(output);
  // The output's frame is over but began after the preview's, which may
  // still bind what it looked up: nothing goes until the preview's ends.
  EXPECT_TRUE(drawFrame(cache, {4}).empty());
  cache.endFrame(preview);
  EXPECT_EQ(drawFrame(cache, {5}), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(kept(cache, 10), (std::vector<int>{4, 5}));
}

TEST(VariantCache, WeighsWhatIsBuiltLaterForAnEntry) {
  Cache cache({10, 64});
  drawFrame(cache, {1, 2}, 4);
  // A second pipeline built for 2 (a fragment twin) brings it to 8 and the
  // whole to 12: 1 goes, the older.
  EXPECT_EQ(cache.charge(2, 4), std::vector<int>{10});
  EXPECT_EQ(cache.bytes(), 8u);
  EXPECT_TRUE(cache.charge(7, 100).empty()) << "nothing is kept for 7";
  // A pipeline built anew for a key replaces the old one, which is handed
  // back, and its weight with it.
  const std::uint64_t frame = cache.beginFrame();
  EXPECT_EQ(cache.insert(2, 21, 3, frame), std::vector<int>{20});
  cache.endFrame(frame);
  EXPECT_EQ(cache.bytes(), 3u);
  EXPECT_EQ(*cache.find(2, frame), 21);
  EXPECT_EQ(cache.clear(), std::vector<int>{21});
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST(VariantCache, BuildsACombinationOnceTheSweepPastItSettles) {
  // Each step asks, in a frame, for combination `key` of kernel `slot`.
  struct Ask {
    std::uint64_t frame;
    std::size_t slot;
    int key;
    bool built;
  };
  struct Case {
    const char* name;
    std::vector<Ask> asks;
  } cases[] = {
      {"a look's first frame builds all its combinations",
       {{1, 0, 1, true}, {1, 1, 2, true}, {1, 0, 3, true}, {1, 2, 4, true}}},
      {"a knob turned, one combination a frame, waits",
       {{1, 0, 1, true}, {2, 0, 2, false}, {3, 0, 3, false}, {4, 0, 4, false}}},
      {"and builds the one a second frame asks for",
       {{1, 0, 1, true}, {2, 0, 2, false}, {3, 0, 3, false}, {4, 0, 3, true}}},
      {"asked twice in one frame is still waiting", {{1, 0, 1, true}, {2, 0, 2, false}, {2, 0, 2, false}}},
      {"other kernels are not swept", {{1, 0, 1, true}, {2, 0, 2, false}, {2, 1, 5, true}}},
      {"a change long after the last builds at once",
       {{1, 0, 1, true}, {1 + Cache::kSweepFrames + 1, 0, 2, true}}},
      {"a sweep that goes on keeps waiting",
       {{1, 0, 1, true}, {10, 0, 2, false}, {20, 0, 3, false}, {30, 0, 4, false}, {31, 0, 4, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cache cache({100, 100});
    for (const Ask& ask : c.asks) EXPECT_EQ(cache.settled(ask.key, ask.slot, ask.frame), ask.built) << ask.frame;
  }
}

TEST(VariantCache, ARestLetsGoOfWhatNoFrameSinceUsedButWhatFramesBeingEncodedUse) {
  Cache cache({100, 100});
  drawFrame(cache, {1, 2});  // a sweep
  const std::uint64_t encoding = cache.beginFrame();  // still encoding, from before the rest
  cache.insert(3, 30, 1, encoding);
  drawFrame(cache, {4});
  const std::uint64_t rest = cache.nextFrame();
  drawFrame(cache, {4, 5});  // the resting look and a knob turned ahead

  std::vector<int> released = cache.releaseUnusedSince(rest);
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<int>{10, 20}));
  EXPECT_EQ(kept(cache, 10), (std::vector<int>{3, 4, 5}));

  cache.endFrame(encoding);
  EXPECT_EQ(cache.releaseUnusedSince(rest), std::vector<int>{30});
  EXPECT_EQ(kept(cache, 10), (std::vector<int>{4, 5}));
  EXPECT_EQ(cache.bytes(), 2u);
  EXPECT_TRUE(cache.releaseUnusedSince(rest).empty());
}

TEST(VariantCache, ForgetsTheOldestCombinationsWaitingForASecondFrame) {
  Cache cache({100, 100});
  cache.settled(0, 0, 1);
  // A flood: a new combination every frame, more than can wait.
  const int flood = static_cast<int>(Cache::kMostWaiting) + 10;
  for (int n = 1; n <= flood; ++n) EXPECT_FALSE(cache.settled(n, 0, 1 + n));
  // The newest still wait for their second frame; the oldest were let go
  // and count as asked once more.
  EXPECT_TRUE(cache.settled(flood, 0, 2 + flood));
  EXPECT_FALSE(cache.settled(1, 0, 3 + flood));
}

}  // namespace
}  // namespace orvelune::gpu
