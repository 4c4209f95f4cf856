#pragma once

#include <QString>
#include <QStringView>

namespace zarvo {

// The shapes of WhatsApp chat ids as they appear in handles.
namespace WhatsAppHandle {

// A group chat id ends with this suffix ("<digits>-<digits>@g.us").
inline constexpr QStringView groupIdSuffix = u"@g.us";
// A personal chat id ends with this suffix ("<phone digits>@s.whatsapp.net").
inline constexpr QStringView userIdSuffix = u"@s.whatsapp.net";

// True when the handle, trimmed of white space and line breaks at both ends, ends with the
// group-id suffix. The comparison is exact: no case folding.
bool isGroupId(const QString &handle);

} // namespace WhatsAppHandle
} // namespace zarvo
