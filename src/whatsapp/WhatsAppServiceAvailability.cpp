#include "whatsapp/WhatsAppServiceAvailability.h"

#include <QMutex>

namespace zarvo::WhatsAppServiceAvailability {

namespace {
QMutex g_mutex;
QString g_reason;
} // namespace

QString notRunningReason(const DaemonStatus &status, const std::optional<QString> &lastError, bool executableFound)
{
    using Kind = DaemonStatus::Kind;
    if (status.kind == Kind::running || status.kind == Kind::backingOff)
        return {};
    if (!lastError || lastError->isEmpty())
        return {};
    if (status.kind == Kind::idle && !executableFound)
        return kServiceMissing;
    // The supervisor's own texts of a refused start, a crash loop or a start without a socket
    // are sentences already; a failed process start is not.
    if (status.kind == Kind::idle)
        return kDidNotStart;
    return *lastError;
}

void publish(const QString &reason)
{
    const QMutexLocker lock(&g_mutex);
    g_reason = reason;
}

QString published()
{
    const QMutexLocker lock(&g_mutex);
    return g_reason;
}

} // namespace zarvo::WhatsAppServiceAvailability
