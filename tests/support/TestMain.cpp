#include "core/Crypto.h"
#include "core/SqliteDatabase.h"
#include "core/PoolJob.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void setDefault(const char *name, const char *value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

// One main for every test binary: a QApplication so that tests may use the event loop,
// timers, processes, widgets and Qt Quick, on the offscreen platform unless told otherwise,
// in UTC with fixed font metrics, with the check that fails any database open on the GUI thread. GoogleTest
// is initialised first so that test discovery works without a display.
int main(int argc, char **argv)
{
    // As the application starts it: libcrypto without its clean-up at exit, before anything
    // (Qt's network layer, the test TLS identities) can start it otherwise.
    zarvo::Crypto::initialise();
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QT_QUICK_BACKEND", "software");
    setDefault("QT_FONT_DPI", "96");
    qputenv("TZ", "UTC");
    ::tzset();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // No database is read on the GUI thread: an open there fails the running test.
    zarvo::SqliteDatabase::setGuiThreadOpenHandler([](const QString &path) {
        ADD_FAILURE() << "database opened on the GUI thread: " << path.toStdString();
    });
    const int result = RUN_ALL_TESTS();
    // A background job that a test left running (an engine run its last step started) is given
    // time to end, but does not hold the binary past its time limit: the results are already out.
    if (!zarvo::PoolJob::applicationPool()->waitForDone(30000)
        || !QThreadPool::globalInstance()->waitForDone(1000)) {
        std::fprintf(stderr, "background jobs still running 30 s after the last test: leaving without them\n");
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
