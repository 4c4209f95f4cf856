/*
 * Two checks over plain fields: needsUserAttention builds on needsReconnect, and an absent
 * connection state equals neither string, so it asks for nothing.
 */
#include "permissions/WhatsAppAttention.h"

namespace zarvo {

bool WhatsAppAttention::needsReconnect() const
{
    return recoveryStateSet || connectionState == QStringLiteral("logged_out")
        || connectionState == QStringLiteral("session_unreadable");
}

bool WhatsAppAttention::needsUserAttention() const
{
    return needsReconnect() || status.kind == DaemonStatus::Kind::crashLooping
        || status.kind == DaemonStatus::Kind::stopped;
}

} // namespace zarvo
