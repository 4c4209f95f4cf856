#include <QApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <gtest/gtest.h>

#include <ctime>
#include <unistd.h>

namespace {

void setDefault(const char *name, const char *value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own code, built without the sanitizer, frees some objects through a base class
// of another size when a web view is destroyed (inside Chromium, not in our code); under the
// sanitizer that check alone is off in this binary, every other check stays on.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

// The web tests' main, as the design area's web tests set up the engine, without the application's
// composition: the engine prepared before the application object, its process sandbox off when
// running as root, and every request off the loopback address sent to a proxy nobody runs.
int main(int argc, char **argv)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QT_QUICK_BACKEND", "software");
    setDefault("QT_FONT_DPI", "96");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=http://127.0.0.1:9 --disable-gpu");
    qputenv("TZ", "UTC");
    ::tzset();
    ::testing::InitGoogleTest(&argc, argv);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
