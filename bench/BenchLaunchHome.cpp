/*
 * Makes a demonstration home in the constructor and then starts a program in it, one process per
 * launch() call. The program is steered through its environment alone and answers through a report
 * file named after the round. Home, configuration and cache stay in place between rounds, so a
 * later launch meets what an earlier one left there.
 */
#include "BenchLaunchHome.h"
#include "BenchStagedDrafts.h"

#include "core/AppStoragePaths.h"
#include "demo-home/DemoHomeGenerator.h"
#include "messages/ConversationSelectionFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <stdexcept>

namespace zarvo::bench {

namespace {

QString keptHomesFolder()
{
    return qEnvironmentVariable("ZARVO_BENCH_KEEP_HOMES");
}

void removeDrafts(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        if (!dir.remove(name))
            throw std::runtime_error("a draft of the demonstration home could not be removed");
    }
}

} // namespace

BenchLaunchHome::BenchLaunchHome(Options options)
    : m_dir(keptHomesFolder().isEmpty() ? QTemporaryDir()
                                        : QTemporaryDir(keptHomesFolder() + QStringLiteral("/home-XXXXXX")))
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    if (!keptHomesFolder().isEmpty()) {
        // Without this the folder would be deleted along with this object.
        m_dir.setAutoRemove(false);
        std::fprintf(stderr, "home with %d staged drafts%s kept in %s\n", options.drafts,
            options.withoutDemoDrafts ? " (none of its own)" : "", qPrintable(path()));
    }
    DemoHomeGenerator::Options demo;
    demo.outputDir = path();
    if (DemoHomeGenerator::run(demo).outcome == DemoHomeGenerator::Outcome::Failed)
        throw std::runtime_error("the demonstration home could not be made");
    // The home's own drafts go before the new ones are written, since removeDrafts() deletes every
    // JSON file in the folder, whoever put it there.
    if (options.withoutDemoDrafts) {
        removeDrafts(imessageDrafts());
        removeDrafts(whatsappDrafts());
    }
    if (options.drafts > 0)
        writeStagedDrafts(path(), options.drafts, 50);
    if (options.openOn) {
        ConversationSelectionFile selection(path() + QLatin1Char('/')
            + QLatin1String(AppStoragePaths::kOrrinFolder) + QLatin1Char('/')
            + QLatin1String(ConversationSelectionFile::kFileName));
        if (!selection.save(options.openOn, QDateTime::currentDateTimeUtc()))
            throw std::runtime_error("the conversation to open on could not be written");
    }
}

nlohmann::json BenchLaunchHome::launch(const QString &program, int round, const QProcessEnvironment &extra,
    int timeoutMs, qint64 *spawnedAtMs) const
{
    const QString report = scratch() + QStringLiteral("/report-%1.json").arg(round);
    // Removes a report left from the same round number, so a launch that writes none cannot return
    // an old one.
    QFile::remove(report);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMARO_HOME"), path());
    // The scratch folder is the parent of the demonstration home, so what the program keeps under
    // HOME stays out of the home itself.
    env.insert(QStringLiteral("HOME"), scratch());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), scratch() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("ZARVO_INSTANCE"), QStringLiteral("startup-bench-%1").arg(round));
    env.insert(QStringLiteral("ZARVO_OSASCRIPT_PATH"), QStringLiteral(ZARVO_FAKE_OSASCRIPT_PATH));
    env.insert(QStringLiteral("ZARVO_CONTACTS_PATH"), path() + QStringLiteral("/contacts.vcf"));
    env.insert(QStringLiteral("ZARVO_STARTUP_REPORT"), report);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Inserted last, so a caller's value wins over each of the settings above.
    env.insert(extra);

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    // This is the moment the timer started, in milliseconds of the monotonic clock, so the cost of
    // creating the process counts towards the launch.
    if (spawnedAtMs)
        *spawnedAtMs = clock.msecsSinceReference();
    process.start(program, {});
    // Also false when the program could not be started. The second wait lets the killed process
    // end before the QProcess is destroyed.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Parsing without exceptions: a report cut short, or one that is not an object, comes back as
    // null, as a missing one does.
    auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    return json.is_object() ? json : nlohmann::json();
}

} // namespace zarvo::bench
