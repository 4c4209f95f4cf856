#pragma once

#include "birthdays/UpcomingBirthday.h"
#include "engines/EngineRunner.h"

#include <QStringList>

namespace zarvo {

// The birthday engine's list, gaps and curation commands: their command lines, one blocking run
// each and the decoded answers, with this side's failure texts. Called from worker threads only.
//
// Every run is bounded by the runner's watchdog; a stopped list run fails with its own text, the
// other commands end as any failed run of theirs does.
class BirthdayEngine {
public:
    static inline const QString kNotBundled = QStringLiteral("The birthday engine isn't bundled in this build yet.");
    static inline const QString kTookTooLong = QStringLiteral("The birthday engine took too long and was stopped.");

    explicit BirthdayEngine(qint64 timeoutMs = EngineRunner::kDefaultTimeoutMs);

    [[nodiscard]] static QStringList listArguments(qint64 windowDays, bool refreshSignals);
    [[nodiscard]] static QStringList gapsArguments();
    // flag is "--pin", "--unpin", "--mute" or "--unmute"; the handle is passed only when present
    // and not empty.
    [[nodiscard]] static QStringList curationArguments(
        const QString &flag, const QString &name, const QString &birthday, const std::optional<QString> &handle);

    [[nodiscard]] EngineOutcome<BirthdayListResult> runList(
        const QString &engine, qint64 windowDays, bool refreshSignals) const;
    [[nodiscard]] EngineOutcome<GapsResult> runGaps(const QString &engine) const;
    // True only when the engine started and exited with status 0; its output is not read.
    [[nodiscard]] bool runCuration(const QString &engine, const QStringList &arguments) const;

private:
    EngineRunner m_runner;
};

} // namespace zarvo
