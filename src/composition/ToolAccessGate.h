#pragma once

#include <QString>
#include <QtGlobal>

class QObject;

namespace zarvo {

class FullDiskAccessGate;

// A tool's own Messages access card over the Messages database of the storage home, owned by
// `owner`: probed when its pane shows and whenever the application becomes active again.
// `spacing` is the card's distance from the header.
[[nodiscard]] FullDiskAccessGate *makeToolAccessGate(const QString &tool, qreal spacing, QObject *owner);

} // namespace zarvo
