#pragma once

#include "conversations/ComposeRecipient.h"
#include "conversations/RecentComposeThread.h"
#include "viewstate/PendingComposeRequest.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace zarvo {

// The records the Messages pane makes up for requests from other screens. Pure.
namespace ComposeRequestPolicy {

// The recipient of a compose request: id "deeplink-" and the trimmed handle lower-cased, the
// name (else the handle) as title and the handle as subtitle when a name is given; none for a
// blank handle.
[[nodiscard]] std::optional<ComposeRecipient> recipient(const PendingComposeRequest &request);

// A one-to-one Messages conversation for a handle that matches nothing listed: id "new-" and
// the handle lower-cased, titled `displayName`, subtitled with the handle, dated `now`.
[[nodiscard]] RecentComposeThread syntheticThread(
    const QString &handle, const QString &displayName, const QDateTime &now);

// The first handle, in order, that has a contact key; none when no handle has one.
[[nodiscard]] std::optional<QString> firstKeyedHandle(const QStringList &handles);

} // namespace ComposeRequestPolicy
} // namespace zarvo
