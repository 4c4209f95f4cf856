/*
 * Gives SqliteDatabase a handler that prints the path and aborts, so nothing after such an open
 * runs.
 */
#include "BenchGuiThreadCheck.h"

#include "core/SqliteDatabase.h"

#include <cstdio>
#include <cstdlib>

namespace zarvo::bench {

void switchOnGuiThreadCheck()
{
    SqliteDatabase::setGuiThreadOpenHandler([](const QString &path) {
        std::fprintf(stderr, "database opened on the GUI thread: %s\n", qPrintable(path));
        std::abort();
    });
}

} // namespace zarvo::bench
