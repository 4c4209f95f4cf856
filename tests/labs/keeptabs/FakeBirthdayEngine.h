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

// The fake companion in the role of the birthday engine: a link named "birthday-generator" in a
// folder of its own, answering each command with its scenario and recording every argv.
struct FakeBirthdayEngine {
    TempHome home;
    QString folder = home.mkdir("app");
    QString path = folder + "/birthday-generator";
    QString config = home.file("engine.json");
    QString record = home.file("argv.jsonl");
    std::unique_ptr<ScopedEnv> env;

    // commands: {"--keep-tabs-status": {"stdout": [...], "exit_code": N, ...}, ...}
    explicit FakeBirthdayEngine(const QJsonObject &commands = {})
    {
        QFile::link(fakeCompanionPath(), path);
        setCommands(commands);
        env = std::make_unique<ScopedEnv>("ZARVO_FAKE_COMPANION_CONFIG", config.toUtf8().constData());
    }

    void setCommands(const QJsonObject &commands)
    {
        QJsonObject root { { "record", record }, { "commands", commands } };
        QFile file(config);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(root).toJson());
    }

    static QJsonObject answer(const QByteArray &stdoutJson, int exitCode = 0, const QString &stderrText = {})
    {
        QJsonObject a { { "stdout", QJsonArray { QString::fromUtf8(stdoutJson) } }, { "exit_code", exitCode } };
        if (!stderrText.isEmpty())
            a.insert("stderr", QJsonArray { stderrText });
        return a;
    }

    // The argument lists of every run so far (without argv[0]).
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
