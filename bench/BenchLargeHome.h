#pragma once

#include <QString>

namespace zarvo::bench {

// The storage home the size of a long real history (../shared/realistic-data/make-home.sh:
// 1,000,000 messages in 5,300 chats, one of about 200,000; a WhatsApp cache of 200,000 messages
// in 400 threads; WhatsApp on), copied into a work folder of the benchmarks' own so that the
// original is only ever read.
//
//   ZARVO_BENCH_LARGE_HOME   the home to copy (default /tmp/largehome)
//   ZARVO_BENCH_LARGE_WORK   the copy (default /tmp/zarvo-bench-largehome)
class BenchLargeHome {
public:
    // What a benchmark needs of the copy: any copy (one that appends to it itself), or the home
    // as it was made (a copy that something appended to is made again).
    enum class Copy { AsLeft, AsMade };

    [[nodiscard]] static QString original();
    [[nodiscard]] static QString work();

    // Makes the copy when the work folder has none (or, with AsMade, when its databases are not
    // the ones copied); the files are copied as one set, since a log copied beside a database it
    // does not belong to would spoil it. Returns false, with the reason printed, when the
    // original is missing or a copy failed.
    [[nodiscard]] static bool prepare(Copy copy);

    // A second storage home beside the copy with WhatsApp turned off in its settings, its
    // Messages folder the copy's own (linked in); made once. Empty, with the reason printed, when
    // it cannot be made. Call after prepare().
    [[nodiscard]] static QString withoutWhatsApp();
};

} // namespace zarvo::bench
