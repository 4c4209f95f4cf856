/*
 * Puts one question to the engine as a command line, waits for the run to end and turns what it
 * printed into a typed reply. The three questions share the template below and differ only in
 * their arguments, record type and failure prefix. The first step that fails ends the run, and its
 * error comes back in place of a value.
 */
#include "labs/keeptabs/KeepTabsEngine.h"

#include "engines/EngineReplyReader.h"

namespace zarvo {

namespace {

// Checks the capture first, then the exit status, and decodes standard output last, so output from
// a failed run is never decoded. A status run that exits with 2 and prints "no data" to standard
// error fails with "keep-tabs status exited 2. no data".
template <typename Record>
EngineOutcome<Record> run(const EngineRunner &runner, const QString &engine, const QStringList &arguments,
    const QString &exitPrefix)
{
    const EngineOutcome<EngineCapture> captured = runner.capture(engine, arguments);
    // Without a capture there is no exit status to report, so the error passes on as it is,
    // without exitPrefix.
    if (!captured)
        return { std::nullopt, captured.error };
    if (captured.value->exitStatus != 0)
        return EngineOutcome<Record>::failure(
            exitPrefix + QString::number(captured.value->exitStatus) + QStringLiteral(". ") + captured.value->stderrText);
    return decodeEngineReply<Record>(captured.value->stdoutData);
}

} // namespace

KeepTabsEngine::KeepTabsEngine(qint64 timeoutMs)
    : m_runner(QStringLiteral("Couldn't start the recommendation engine: "), timeoutMs)
{
}

QStringList KeepTabsEngine::recommendArguments(const QStringList &excludeCanon, int limit)
{
    QStringList arguments { QStringLiteral("--keep-tabs-recommend"), QStringLiteral("--limit"), QString::number(limit) };
    // With nobody to exclude the option is left out altogether, not sent with an empty value. Keys
    // a and b with limit 40 end in "--limit 40 --exclude-canon a,b".
    if (!excludeCanon.isEmpty())
        arguments << QStringLiteral("--exclude-canon") << excludeCanon.join(QLatin1Char(','));
    return arguments;
}

QStringList KeepTabsEngine::cadenceArguments(const QStringList &canon)
{
    return { QStringLiteral("--keep-tabs-cadence"), QStringLiteral("--canon"), canon.join(QLatin1Char(',')) };
}

QStringList KeepTabsEngine::statusArguments(const QStringList &canon)
{
    return { QStringLiteral("--keep-tabs-status"), QStringLiteral("--canon"), canon.join(QLatin1Char(',')) };
}

EngineOutcome<KeepTabsRecommendResult> KeepTabsEngine::runRecommend(
    const QString &engine, const QStringList &excludeCanon, int limit) const
{
    return run<KeepTabsRecommendResult>(
        m_runner, engine, recommendArguments(excludeCanon, limit), QStringLiteral("keep-tabs recommend exited "));
}

EngineOutcome<KeepTabsCadenceResult> KeepTabsEngine::runCadence(const QString &engine, const QStringList &canon) const
{
    return run<KeepTabsCadenceResult>(
        m_runner, engine, cadenceArguments(canon), QStringLiteral("keep-tabs cadence exited "));
}

EngineOutcome<KeepTabsStatusResult> KeepTabsEngine::runStatus(const QString &engine, const QStringList &canon) const
{
    return run<KeepTabsStatusResult>(
        m_runner, engine, statusArguments(canon), QStringLiteral("keep-tabs status exited "));
}

} // namespace zarvo
