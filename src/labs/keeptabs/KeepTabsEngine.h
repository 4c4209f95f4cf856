#pragma once

#include "engines/EngineRunner.h"
#include "labs/keeptabs/KeepTabsCadenceResult.h"
#include "labs/keeptabs/KeepTabsRecommendResult.h"
#include "labs/keeptabs/KeepTabsStatusResult.h"

#include <QStringList>

namespace zarvo {

// The birthday engine's three Keep Tabs questions: the command lines, one blocking run each, and
// the decoded replies. Called from worker threads only. A non-zero exit fails with the command's
// prefix, the status, ". " and the engine's standard error; output that does not decode fails
// with the decoder's own text; after exit status 0 standard error is ignored.
//
// Canonical keys are joined with "," as they are, so a key that begins with "-" travels inside
// the joined value and never as an option of its own.
class KeepTabsEngine {
public:
    explicit KeepTabsEngine(qint64 timeoutMs = EngineRunner::kDefaultTimeoutMs);

    [[nodiscard]] static QStringList recommendArguments(const QStringList &excludeCanon, int limit);
    [[nodiscard]] static QStringList cadenceArguments(const QStringList &canon);
    [[nodiscard]] static QStringList statusArguments(const QStringList &canon);

    [[nodiscard]] EngineOutcome<KeepTabsRecommendResult> runRecommend(
        const QString &engine, const QStringList &excludeCanon, int limit) const;
    [[nodiscard]] EngineOutcome<KeepTabsCadenceResult> runCadence(const QString &engine, const QStringList &canon) const;
    [[nodiscard]] EngineOutcome<KeepTabsStatusResult> runStatus(const QString &engine, const QStringList &canon) const;

    [[nodiscard]] const EngineRunner &runner() const { return m_runner; }

private:
    EngineRunner m_runner;
};

} // namespace zarvo
