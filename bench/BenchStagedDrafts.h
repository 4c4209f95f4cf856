#pragma once

#include <QString>

namespace zarvo::bench {

// Writes `count` staged iMessage drafts of `contextCount` context messages each (about 14 KB a
// file at 50) into the storage home `home`, spread over `threads` people; returns the bytes
// written.
qint64 writeStagedDrafts(const QString &home, int count, int contextCount, int threads = 400);

// A positive number from the environment, else `fallback`.
qint64 envNumber(const char *name, qint64 fallback);

} // namespace zarvo::bench
