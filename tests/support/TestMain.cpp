#include <QApplication>
#include <gtest/gtest.h>

// One main for every test binary: a QApplication so that tests may use the event loop,
// timers, processes, widgets and Qt Quick, on the offscreen platform unless told otherwise.
// GoogleTest is initialised first so that test discovery works without a display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
