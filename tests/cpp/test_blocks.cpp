// Block stepping over point ranges: every index once, in order, also for
// ranges that end at INT32_MAX, where a 32-bit index stepped past the last
// block would overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/blocks.h"

namespace {

TEST(Blocks, CoverTheRangeOnceUpToInt32Max) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int64_t begin, end, step;
  };
  const Case cases[] = {{0, 0, 64},          {0, 1, 64},           {0, 64, 64},
                        {5, 200, 64},        {kMax - 63, kMax, 64}, {kMax - 64, kMax, 64},
                        {kMax - 200, kMax, 64}, {kMax - 1, kMax, 128}, {kMax - 1000, kMax, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.begin << ", " << c.end << ") step " << c.step);
    std::int64_t next = c.begin, blocks = 0;
    gg::forEachBlock(c.begin, c.end, c.step, [&](std::int64_t start, std::int64_t count) {
      EXPECT_EQ(start, next);
      EXPECT_GE(count, 1);
      EXPECT_LE(count, c.step);
      EXPECT_LE(start + count, c.end);
      // What the kernels index with: the block's last index fits 32 bits.
      EXPECT_LE(start + count - 1, kMax);
      next = start + count;
      ++blocks;
    });
    EXPECT_EQ(next, c.end > c.begin ? c.end : c.begin);
    EXPECT_EQ(blocks, (c.end - c.begin + c.step - 1) / c.step);
  }
}

}  // namespace
