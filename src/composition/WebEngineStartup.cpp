/*
 * Initializes Qt's web engine at most once and records that in the shared flag, which also makes a
 * second call do nothing. Built without ZARVO_HAS_WEBENGINE, it just returns the flag.
 */
#include "composition/WebEngineSetup.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef ZARVO_HAS_WEBENGINE
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <unistd.h>
#endif

namespace zarvo::WebEngineSetup {

bool initialize()
{
#ifdef ZARVO_HAS_WEBENGINE
    if (!available()) {
        // The engine's process sandbox refuses to run as root.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
        // Comes after the sandbox variable is set, because the engine takes it from the
        // environment when it starts.
        QtWebEngineQuick::initialize();
        recordAvailable(true);
    }
#endif
    return available();
}

} // namespace zarvo::WebEngineSetup
