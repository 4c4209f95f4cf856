#include "core/SqliteDatabase.h"

#include <QApplication>
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
