/*
 * Feeds engine output to the marker search in pieces and checks the verdict after the last piece.
 * The marker must be found however the pieces are cut, and invalid UTF-8 anywhere in the output
 * means not found. That holds even after a match: in "\xc3\x28" the second byte cannot continue
 * the character begun by the first, so a marker already seen no longer counts.
 */
#include "engines/EngineMarkerSearch.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(EngineMarkerSearch, FindsTheMarkerAcrossChunksAndOnlyInUtf8Text)
{
    const struct {
        const char *name;
        QList<QByteArray> chunks;
        bool found;
    } cases[] = {
        { "one chunk", { "error: chatdb_open_failed\n" }, true },
        { "split in the middle", { "error: chatdb_op", "en_failed\n" }, true },
        { "split byte by byte", { "c", "h", "a", "t", "d", "b", "_", "o", "p", "e", "n", "_", "f", "a", "i", "l", "e", "d" },
            true },
        { "after a long text", { QByteArray(200000, 'e'), "chatdb_open_failed" }, true },
        { "only a prefix", { "chatdb_open_faile", "\n" }, false },
        { "letters apart", { "chatdb_open", "x_failed" }, false },
        { "a character split between chunks", { "caf\xc3", "\xa9 chatdb_open_failed" }, true },
        { "invalid UTF-8 before", { "\xff\xfe", "chatdb_open_failed" }, false },
        { "invalid UTF-8 after", { "chatdb_open_failed", "\xc3\x28" }, false },
        { "nothing", {}, false },
    };
    for (const auto &c : cases) {
        // Each case needs its own search, since the object carries state from one chunk to the
        // next.
        EngineMarkerSearch search("chatdb_open_failed");
        for (const QByteArray &chunk : c.chunks)
            search.feed(chunk);
        EXPECT_EQ(search.found(), c.found) << c.name;
    }
}

} // namespace
} // namespace zarvo
