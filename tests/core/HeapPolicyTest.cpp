#include "core/HeapPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace zarvo;

// A large block freed must not make the next blocks of its size come from the heap, where they
// would stay resident once freed.
TEST(HeapPolicy, LargeBlocksStayMappedAfterOneIsFreed)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the policy applies to glibc's allocator";
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
#else
    HeapPolicy::keepLargeBlocksOutOfTheHeap();
    constexpr std::size_t kBlock = 4 * 1024 * 1024;
    void *volatile first = std::malloc(kBlock);
    ASSERT_NE(first, nullptr);
    std::free(first);

    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void *volatile second = std::malloc(kBlock);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + kBlock);
    std::free(second);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
#endif
}
