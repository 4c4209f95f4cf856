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

// The fake companion in the role of the recap engine: a link named "chatterfold-generator" in a
// folder of its own that writes its scenario's page to the path after "--out" (by default the
// two-card fixture story, fixtures/story.html) and records every argv. Keys of a scenario: "page_html", "exit_code", "stderr", "stderr_fill_bytes",
// "run_until_killed", "ignore_sigterm", "pid_file", "delay_ms".
struct FakeRecapEngine {
    TempHome home;
    QString folder = home.mkdir("app");
    QString path = folder + "/chatterfold-generator";
    QString config = home.file("engine.json");
    QString record = home.file("argv.jsonl");
    std::unique_ptr<ScopedEnv> env;

    FakeRecapEngine()
    {
        QFile::link(fakeCompanionPath(), path);
        setScenario(defaultScenario());
        env = std::make_unique<ScopedEnv>("ZARVO_FAKE_COMPANION_CONFIG", config.toUtf8().constData());
    }

    static QString fixturePage() { return QStringLiteral(ZARVO_RECAP_FIXTURE_PAGE); }
    static QJsonObject defaultScenario() { return { { "page_file", fixturePage() } }; }

    QString outputFolder() const { return home.path() + "/Downloads/chatterfold"; }
    QString pagePath() const { return outputFolder() + "/chatterfold.html"; }

    void setScenario(const QJsonObject &scenario)
    {
        QJsonObject root { { "record", record }, { "commands", QJsonObject { { "--out", scenario } } } };
        QFile file(config);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(root).toJson());
    }

    // The argv of every run, without the program.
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
