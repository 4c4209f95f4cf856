// The floor under the application's start-up: a Qt Quick window of the console's size with one
// rectangle in it, measured by the same probe as the application.
#include "shell/StartupProbe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    const qint64 startedAt = zarvo::StartupProbe::monotonicNow();
    const qint64 startedCpu = zarvo::StartupProbe::threadCpuNow();
    QGuiApplication app(argc, argv);
    const auto probe = zarvo::StartupProbe::fromEnvironment(startedAt, startedCpu);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
Window { width: 1240; height: 820; visible: true; Rectangle { anchors.fill: parent; color: "#f4f4f6" } })");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    if (probe) {
        probe->watchFirstFrame(window);
        QObject::connect(probe.get(), &zarvo::StartupProbe::reported, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
