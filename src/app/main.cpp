#include "app/CommandLineAnswer.h"
#include "composition/OpenFailureNotice.h"
#include "composition/WebEngineSetup.h"
#include "composition/ZarvoComponents.h"
#include "core/HeapPolicy.h"
#include "platform/BuildInfo.h"
#include "shell/LumaroMenuApp.h"
#include "shell/StartupProbe.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // --help, --version, --demo and unknown options are answered without a display.
    if (const auto exitCode = zarvo::answerCommandLine(argc, argv))
        return *exitCode;
    const qint64 startedAt = zarvo::StartupProbe::monotonicNow();
    const qint64 startedCpu = zarvo::StartupProbe::threadCpuNow();
    zarvo::HeapPolicy::keepLargeBlocksOutOfTheHeap();
    // The web engine must be prepared before the application object exists.
    zarvo::WebEngineSetup::initialize();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    // Names the installed desktop entry, so a desktop shows the window under its name and icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(zarvo::BuildInfo::bundleId().data(),
        qsizetype(zarvo::BuildInfo::bundleId().size())));
    // A link, folder or file the desktop could not open is said so on screen.
    zarvo::installOpenFailureNotice();
    const auto probe = zarvo::StartupProbe::fromEnvironment(startedAt, startedCpu);
    auto options = zarvo::LumaroMenuApp::Options::fromEnvironment();
    options.startupProbe = probe.get();
    if (probe)
        probe->mark(QStringLiteral("application object"));
    options.components = std::make_shared<zarvo::ZarvoComponents>();
    zarvo::LumaroMenuApp app(options);
    if (probe)
        probe->mark(QStringLiteral("stores"));
    return app.run();
}
