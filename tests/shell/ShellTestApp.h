#pragma once

#include "shell/LumaroMenuApp.h"

#include "support/Eventually.h"
#include "support/TempHome.h"
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace zarvo::test {

// Spins the event loop until the condition holds; false when it still fails after the limit.
// (QTRY_* macros only return from the function on failure, which GoogleTest does not see.)
[[nodiscard]] inline bool waitUntil(const std::function<bool()> &condition, int limitMs = 20000)
{
    return eventually(condition, limitMs);
}

// A launched application with a private runtime folder and instance name, which neither
// watches signals nor leaves the shared event loop when it quits.
// Its stores live in a private home folder.
struct ShellTestApp {
    TempHome home;
    QTemporaryDir runtime;
    std::unique_ptr<LumaroMenuApp> app;

    ShellTestApp()
    {
        LumaroMenuApp::Options options;
        options.instanceName = QStringLiteral("test");
        options.runtimeDir = runtime.path();
        options.watchSignals = false;
        options.exitsEventLoop = false;
        app = std::make_unique<LumaroMenuApp>(options);
    }
};

} // namespace zarvo::test
