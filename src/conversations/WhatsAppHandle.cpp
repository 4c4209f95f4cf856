#include "conversations/WhatsAppHandle.h"

namespace zarvo::WhatsAppHandle {

bool isGroupId(const QString &handle)
{
    return handle.trimmed().endsWith(groupIdSuffix, Qt::CaseSensitive);
}

} // namespace zarvo::WhatsAppHandle
