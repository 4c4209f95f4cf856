/*
 * Gives the fake osascript its scenario file and call log through environment variables and reads
 * the log back as JSON, one entry per line. The log path is set on construction, the scenario path
 * by setScenario.
 */
#include "support/FakeOsascriptHarness.h"

#include "support/FakeExecutables.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace zarvo {

FakeOsascriptHarness::FakeOsascriptHarness(const QString &folder)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    m_logEnv
        = std::make_unique<ScopedEnv>("ZARVO_FAKE_OSASCRIPT_LOG", QFile::encodeName(logPath()).constData());
    m_scenarioEnv = std::make_unique<ScopedEnv>("ZARVO_FAKE_OSASCRIPT_SCENARIO", nullptr);
}

FakeOsascriptHarness::~FakeOsascriptHarness() = default;

QString FakeOsascriptHarness::program() const
{
    return fakeOsascriptPath();
}

void FakeOsascriptHarness::setScenario(const nlohmann::json &scenario)
{
    QSaveFile file(scenarioPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromStdString(scenario.dump(2)));
        file.commit();
    }
    // Removing the state file is what restarts the step counter.
    QFile::remove(scenarioPath() + ".state");
    qputenv("ZARVO_FAKE_OSASCRIPT_SCENARIO", QFile::encodeName(scenarioPath()));
}

// Lines that are empty or not valid JSON, such as one only half written, are skipped, and a
// missing log gives no calls.
std::vector<nlohmann::json> FakeOsascriptHarness::calls() const
{
    std::vector<nlohmann::json> out;
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
        if (!line.isEmpty() && !entry.is_discarded())
            out.push_back(entry);
    }
    return out;
}

} // namespace zarvo
