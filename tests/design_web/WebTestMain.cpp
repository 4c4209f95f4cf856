#include "composition/WebEngineSetup.h"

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

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own code, built without the sanitizer, frees some objects through a base class
// of another size when a web view is destroyed (inside Chromium, not in our code); under the
// sanitizer that check alone is off in this binary, every other check stays on.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

// The shared test main's set-up, with the web engine prepared before the application object.
// Every request off the loopback address goes to a proxy nobody runs, so no page can reach the
// network: the tests serve their pages on the loopback address.
int main(int argc, char **argv)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QT_QUICK_BACKEND", "software");
    setDefault("QT_FONT_DPI", "96");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=http://127.0.0.1:9 --disable-gpu");
    qputenv("TZ", "UTC");
    ::tzset();
    ::testing::InitGoogleTest(&argc, argv);
    if (!zarvo::WebEngineSetup::initialize()) {
        ADD_FAILURE() << "the web engine is not built in";
        return 1;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
