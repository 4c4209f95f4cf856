/*
 * Builds the engine's command lines, runs them through the shared runner and turns the outcome
 * into a decoded result or a failure text. The runs check in a fixed order: whether the capture
 * succeeded, then the exit status, and only then, for list and gaps, the output. Each run blocks
 * its caller until the capture ends.
 */
#include "birthdays/BirthdayEngine.h"

#include "engines/EngineReplyReader.h"

namespace zarvo {

BirthdayEngine::BirthdayEngine(qint64 timeoutMs)
    : m_runner(QStringLiteral("Couldn't start the birthday engine: "), timeoutMs)
{
}

QStringList BirthdayEngine::listArguments(qint64 windowDays, bool refreshSignals)
{
    QStringList arguments { QStringLiteral("--list"), QStringLiteral("--window-days"), QString::number(windowDays) };
    if (refreshSignals)
        arguments << QStringLiteral("--refresh-signals");
    return arguments;
}

QStringList BirthdayEngine::gapsArguments()
{
    return { QStringLiteral("--gaps") };
}

// Name, birthday and handle are separate list elements, so a name with blanks stays one argument.
QStringList BirthdayEngine::curationArguments(
    const QString &flag, const QString &name, const QString &birthday, const std::optional<QString> &handle)
{
    QStringList arguments { flag, QStringLiteral("--name"), name, QStringLiteral("--birthday"), birthday };
    if (handle && !handle->isEmpty())
        arguments << QStringLiteral("--handle") << *handle;
    return arguments;
}

EngineOutcome<BirthdayListResult> BirthdayEngine::runList(
    const QString &engine, qint64 windowDays, bool refreshSignals) const
{
    const EngineOutcome<EngineCapture> captured = m_runner.capture(engine, listArguments(windowDays, refreshSignals));
    if (!captured) {
        // Only a timeout gets the list's own text; other capture errors pass on with the runner's
        // message.
        if (captured.error->timedOut)
            return EngineOutcome<BirthdayListResult>::failure(kTookTooLong);
        return { std::nullopt, captured.error };
    }
    // Output of a run that exited with an error is not decoded, even if it would parse. The stderr
    // text is filled in last so that a "%2" inside it is not taken for a placeholder.
    if (captured.value->exitStatus != 0)
        return EngineOutcome<BirthdayListResult>::failure(
            QStringLiteral("The birthday engine exited with an error (code %1). %2")
                .arg(captured.value->exitStatus)
                .arg(captured.value->stderrText));
    EngineOutcome<BirthdayListResult> decoded = decodeEngineReply<BirthdayListResult>(captured.value->stdoutData);
    if (!decoded)
        return EngineOutcome<BirthdayListResult>::failure(
            QStringLiteral("Couldn't read the birthday engine's output: ") + decoded.error->message);
    return decoded;
}

EngineOutcome<GapsResult> BirthdayEngine::runGaps(const QString &engine) const
{
    const EngineOutcome<EngineCapture> captured = m_runner.capture(engine, gapsArguments());
    if (!captured)
        return { std::nullopt, captured.error };
    if (captured.value->exitStatus != 0)
        return EngineOutcome<GapsResult>::failure(
            QStringLiteral("gaps exited %1").arg(captured.value->exitStatus));
    return decodeEngineReply<GapsResult>(captured.value->stdoutData);
}

// Failure to start, a timeout and a non-zero exit all come back as the same false; the caller
// cannot tell them apart.
bool BirthdayEngine::runCuration(const QString &engine, const QStringList &arguments) const
{
    const EngineOutcome<EngineCapture> captured = m_runner.capture(engine, arguments);
    return captured && captured.value->exitStatus == 0;
}

} // namespace zarvo
