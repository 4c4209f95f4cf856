#include "engines/EngineRunner.h"

#include "core/ProcessRunner.h"

#include <QStringDecoder>
#include <algorithm>

namespace zarvo {

namespace {

QString strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

EngineRunner::EngineRunner(QString startFailurePrefix, qint64 timeoutMs)
    : m_startFailurePrefix(std::move(startFailurePrefix))
    , m_timeoutMs(timeoutMs)
{
}

EngineOutcome<EngineCapture> EngineRunner::capture(const QString &program, const QStringList &arguments) const
{
    for (const QString &argument : arguments) {
        if (argument.contains(QChar(u'\0')))
            return EngineOutcome<EngineCapture>::failure(
                QStringLiteral("An argument for the engine holds a NUL character; nothing was run."));
    }
    if (program.contains(QChar(u'\0')))
        return EngineOutcome<EngineCapture>::failure(
            QStringLiteral("The engine's path holds a NUL character; nothing was run."));

    ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    request.timeoutMs = m_timeoutMs;
    request.killGraceMs = kKillGraceMs;
    // One byte past the cap tells a cut output from one that exactly fills it.
    request.maxOutputBytes = std::max(kMaxStdoutBytes, kMaxStderrBytes) + 1;
    const ProcessResult result = ProcessRunner::runBlocking(request);

    if (result.failedToStart)
        return EngineOutcome<EngineCapture>::failure(m_startFailurePrefix + result.errorText);
    if (result.timedOut)
        return { std::nullopt,
            GenError { QStringLiteral("The engine didn't finish within %1 seconds and was stopped.").arg(m_timeoutMs / 1000),
                true } };
    if (result.stdoutTruncated || result.stdoutData.size() > kMaxStdoutBytes)
        return EngineOutcome<EngineCapture>::failure(
            QStringLiteral("The engine wrote more than %1 MiB; its output was not read.")
                .arg(kMaxStdoutBytes / (1024 * 1024)));

    EngineCapture capture;
    // A run ended by a signal has no exit code of its own; it reads as a failure like a shell
    // reports it (128 + the signal is not known here, so -1).
    capture.exitStatus = result.exitStatus == ProcessExitStatus::Normal ? result.exitCode : -1;
    capture.stdoutData = result.stdoutData;
    QByteArray stderrBytes = result.stderrData.left(kMaxStderrBytes);
    QString text = strictUtf8(stderrBytes);
    if (text.isEmpty() && !stderrBytes.isEmpty() && (result.stderrTruncated || result.stderrData.size() > kMaxStderrBytes)) {
        // The cut may have split a character: drop the partial tail before giving up on the text.
        for (int drop = 1; drop <= 3 && text.isEmpty() && stderrBytes.size() > drop; ++drop)
            text = strictUtf8(stderrBytes.left(stderrBytes.size() - drop));
    }
    capture.stderrText = text;
    return { capture, std::nullopt };
}

} // namespace zarvo
