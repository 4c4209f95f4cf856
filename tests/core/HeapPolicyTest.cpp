#include "core/HeapPolicy.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace zarvo;

namespace {

// The resident pages of this process, in KiB.
[[maybe_unused]] qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4 : -1;
}

} // namespace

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

// Small blocks freed between ones that live on, as a read that decodes every draft again and
// keeps only the changed copies leaves them: their pages stay resident until handed back.
TEST(HeapPolicy, FreedBlocksBetweenLiveOnesGoBackToTheSystem)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the policy applies to glibc's allocator";
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
#else
    if (residentKb() < 0)
        GTEST_SKIP() << "no /proc/self/statm";
    HeapPolicy::keepLargeBlocksOutOfTheHeap();
    constexpr int kBlocks = 40000; // about 40 MB of 1 KB blocks
    constexpr std::size_t kSize = 1000;
    std::vector<void *> blocks(kBlocks);
    for (void *&block : blocks) {
        block = std::malloc(kSize);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, kSize);
    }
    // One block in 64 lives on, so no freed stretch reaches the top of the heap.
    for (int i = 0; i < kBlocks; ++i) {
        if (i % 64 != 0) {
            std::free(blocks[i]);
            blocks[i] = nullptr;
        }
    }
    const qint64 before = residentKb();
    HeapPolicy::returnFreedMemory();
    const qint64 after = residentKb();
    EXPECT_LT(after, before - 20 * 1024) << before << " KiB before, " << after << " KiB after";
    for (void *block : blocks)
        std::free(block);
#endif
}
