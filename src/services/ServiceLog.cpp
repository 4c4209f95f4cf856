/*
 * Formats log lines and renames a grown log into numbered older copies; it writes nothing to the
 * log itself.
 */
#include "services/ServiceLog.h"

#include <QFile>

#include <cstdio>
#include <sys/stat.h>

namespace zarvo::ServiceLog {

QByteArray line(const QDateTime &now, const QString &text)
{
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
    return QByteArray("[") + stamp.toUtf8() + "] " + text.toUtf8() + '\n';
}

void rotateIfNeeded(const QString &logPath, qint64 rotateBytes, int keep)
{
    const QByteArray log = QFile::encodeName(logPath);
    struct stat st { };
    if (::lstat(log.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < rotateBytes)
        return;
    const auto numbered = [&](int k) { return log + '.' + QByteArray::number(k); };
    (void)::remove(numbered(keep).constData());
    // Goes from the oldest copy down: with keep 3, .2 moves to .3 before .1 moves to .2, as the
    // other order would overwrite .2.
    for (int k = keep - 1; k >= 1; --k)
        (void)::rename(numbered(k).constData(), numbered(k + 1).constData());
    (void)::rename(log.constData(), numbered(1).constData());
}

} // namespace zarvo::ServiceLog
