// The pre-render block's allocation: zero-filled, room for at least one hit, refused when its
// size cannot be represented.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "effect/PreRenderBlock.h"

namespace {

bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

TEST(PreRenderBlockTest, ZeroFilledWithRoomForAtLeastOneHit) {
  for (int64_t count : {int64_t{-3}, int64_t{0}, int64_t{1}, int64_t{5}}) {
    PreRenderHits* block = AllocatePreRenderHits(count);
    ASSERT_NE(block, nullptr) << count;
    const int64_t room = count > 1 ? count : 1;
    const size_t bytes = offsetof(PreRenderHits, hits) + static_cast<size_t>(room) * sizeof(Hit);
    EXPECT_TRUE(AllZero(block, bytes)) << count;
    EXPECT_EQ(block->probeValid, 0);
    EXPECT_EQ(block->candidateCount, 0);
    // Every hit slot is writable (the sanitizer build checks the bounds).
    for (int64_t i = 0; i < room; ++i) PreRenderHitArray(block)[i] = Hit{1, 2, 3, 4};
    DeletePreRenderHits(block);
  }
}

TEST(PreRenderBlockTest, CountsBeyondTheStoredRangeAreRefused) {
  EXPECT_EQ(AllocatePreRenderHits(int64_t{std::numeric_limits<int32_t>::max()} + 1), nullptr);
  EXPECT_EQ(AllocatePreRenderHits(std::numeric_limits<int64_t>::max()), nullptr);
}

TEST(PreRenderBlockTest, DeletingNullDoesNothing) { DeletePreRenderHits(nullptr); }

}  // namespace
