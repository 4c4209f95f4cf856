#pragma once

#include "shell/LumaroMenuApp.h"

#include <QTemporaryDir>
#include <memory>

namespace zarvo::test {

// A launched application with a private runtime folder and instance name, which neither
// watches signals nor leaves the shared event loop when it quits.
struct ShellTestApp {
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
