#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// A failed engine run: the text the caller shows or records.
struct GenError {
    QString message;
    // The run was stopped by the watchdog, so a caller may word the failure its own way.
    bool timedOut = false;

    bool operator==(const GenError &) const = default;
};

// One complete run of an engine: how it ended and everything it wrote.
struct EngineCapture {
    int exitStatus = 0;
    QByteArray stdoutData;
    QString stderrText; // UTF-8; empty when the bytes are not valid UTF-8
};

template <typename T> struct EngineOutcome {
    std::optional<T> value;
    std::optional<GenError> error;

    explicit operator bool() const { return value.has_value(); }
    static EngineOutcome failure(QString message) { return { std::nullopt, GenError { std::move(message) } }; }
};

// Runs a companion engine once, blocking the calling worker thread until it ends. The engine gets
// exactly the given arguments (never through a shell), the application's environment, working
// folder and standard input; both output streams are drained together, so an engine that fills
// one pipe while the other is still open never stalls.
//
// Bounds that keep a bad engine from hurting the application:
// - an argument holding a NUL character is refused before anything is started;
// - a run that has not ended after `timeoutMs` is stopped (SIGTERM, then SIGKILL) and fails;
// - standard output beyond `maxStdoutBytes` fails the run (a reply is never decoded from a cut
//   text); standard error is kept up to `maxStderrBytes` and the rest dropped, since it only
//   ever feeds a failure text.
class EngineRunner {
public:
    static constexpr qint64 kDefaultTimeoutMs = 120 * 1000;
    static constexpr qint64 kKillGraceMs = 3000;
    static constexpr qint64 kMaxStdoutBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxStderrBytes = 64 * 1024;

    // startFailurePrefix begins the failure text of a start failure, e.g. "Couldn't start the
    // recommendation engine: "; the system's description follows.
    explicit EngineRunner(QString startFailurePrefix, qint64 timeoutMs = kDefaultTimeoutMs);

    [[nodiscard]] EngineOutcome<EngineCapture> capture(const QString &program, const QStringList &arguments) const;

    [[nodiscard]] qint64 timeoutMs() const { return m_timeoutMs; }

private:
    QString m_startFailurePrefix;
    qint64 m_timeoutMs;
};

} // namespace zarvo
