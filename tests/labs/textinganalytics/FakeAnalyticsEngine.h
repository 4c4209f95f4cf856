#pragma once

#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace zarvo::test {

// The fake companion in the role of the analytics engine: a link named
// "texting-analytics-generator" in a folder of its own that writes its scenario's report to the
// path after "--analytics-out" (whole, partial or not at all) and records every argv.
struct FakeAnalyticsEngine {
    TempHome home;
    QString folder = home.mkdir("app");
    QString path = folder + "/texting-analytics-generator";
    QString config = home.file("engine.json");
    QString record = home.file("argv.jsonl");
    std::unique_ptr<ScopedEnv> env;

    FakeAnalyticsEngine()
    {
        QFile::link(fakeCompanionPath(), path);
        setScenario({});
        env = std::make_unique<ScopedEnv>("ZARVO_FAKE_COMPANION_CONFIG", config.toUtf8().constData());
    }

    // The keys of the fake for the engine's one command: "analytics_report", "exit_code",
    // "stderr", "run_until_killed", "analytics_report_bytes", ...
    void setScenario(const QJsonObject &scenario)
    {
        QJsonObject root { { "record", record }, { "commands", QJsonObject { { "--analytics-out", scenario } } } };
        QFile file(config);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(root).toJson());
    }

    // A small report that reads well.
    static QJsonObject report(qint64 totalSent = 42, const QString &label = QStringLiteral("Past year"))
    {
        return QJsonObject { { "schema_version", "1" }, { "window_label", label }, { "total_sent", totalSent },
            { "latency", QJsonObject { { "median_minutes", 9 } } } };
    }

    QList<QStringList> runs() const
    {
        QList<QStringList> out;
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            QStringList argv;
            for (const auto &v : QJsonDocument::fromJson(line).object().value("argv").toArray())
                argv << v.toString();
            if (!argv.isEmpty())
                argv.removeFirst();
            out << argv;
        }
        return out;
    }
};

} // namespace zarvo::test
