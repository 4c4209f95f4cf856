#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace zarvo {

// The log of a companion service: the service's raw output plus the supervisor's own lines.
// It is only ever appended to and, at launch, rotated.
namespace ServiceLog {

inline constexpr qint64 kRotateBytes = 10'485'760;
inline constexpr int kRotateKeep = 3;

// "[2026-03-01T09:15:00Z] text\n": the time in UTC with whole seconds.
[[nodiscard]] QByteArray line(const QDateTime &now, const QString &text);

// When the log holds at least kRotateBytes: drops <log>.3, shifts .2 to .3 and .1 to .2, and
// moves the log to <log>.1. A smaller or missing log is left alone; every failure is ignored.
// Only a regular file is moved; a link or anything else at the log's path stays.
void rotateIfNeeded(const QString &logPath, qint64 rotateBytes = kRotateBytes, int keep = kRotateKeep);

} // namespace ServiceLog
} // namespace zarvo
