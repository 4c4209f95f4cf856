#include "analytics/AnalyticsClient.h"
#include "app/CommandLineAnswer.h"
#include "composition/OpenFailureNotice.h"
#include "composition/WebEngineSetup.h"
#include "composition/ZarvoComponents.h"
#include "core/Crypto.h"
#include "core/HeapPolicy.h"
#include "core/PoolJob.h"
#include "platform/BuildInfo.h"
#include "platform/ImageDecodeBudget.h"
#include "shell/LumaroMenuApp.h"
#include "shell/StartupProbe.h"

#include <QApplication>
#include <QThreadPool>

int main(int argc, char *argv[])
{
    // --help, --version, --demo and unknown options are answered without a display.
    if (const auto exitCode = zarvo::answerCommandLine(argc, argv))
        return *exitCode;
    const qint64 startedAt = zarvo::StartupProbe::monotonicNow();
    const qint64 startedCpu = zarvo::StartupProbe::threadCpuNow();
    zarvo::HeapPolicy::keepLargeBlocksOutOfTheHeap();
    // Before any thread can reach libcrypto (Qt's network layer included): its clean-up at exit
    // would race with pool threads that are still ending.
    zarvo::Crypto::initialise();
    // The web engine must be prepared before the application object exists.
    zarvo::WebEngineSetup::initialize();
    QApplication qtApp(argc, argv);
    // One process-wide decode limit, set before any picture is read; each reader keeps to its
    // own budget below it.
    zarvo::ImageDecodeBudget::installProcessLimit();
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    // Names the installed desktop entry, so a desktop shows the window under its name and icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(zarvo::BuildInfo::bundleId().data(),
        qsizetype(zarvo::BuildInfo::bundleId().size())));
    // A link, folder or file the desktop could not open is said so on screen.
    zarvo::installOpenFailureNotice();
    const auto probe = zarvo::StartupProbe::fromEnvironment(startedAt, startedCpu);
    int code = 0;
    {
        auto options = zarvo::LumaroMenuApp::Options::fromEnvironment();
        options.startupProbe = probe.get();
        if (probe)
            probe->mark(QStringLiteral("application object"));
        options.components = std::make_shared<zarvo::ZarvoComponents>();
        zarvo::LumaroMenuApp app(options);
        if (probe)
            probe->mark(QStringLiteral("stores"));
        code = app.run();
    }
    // Every thread the application started ends before main returns, not among the static
    // destructors at exit: the stores' own pools went with them; then the application's pool
    // and Qt's global one (jobs of objects that are gone may still be finishing), and last the
    // analytics upload thread, which those jobs may still have fed.
    zarvo::PoolJob::applicationPool()->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    zarvo::AnalyticsClient::shared().stopUploads();
    return code;
}
