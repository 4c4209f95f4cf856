/*
 * Makes a gate that starts in the unknown state over the Messages database path and feeds it the
 * application's state changes.
 */
#include "composition/ToolAccessGate.h"

#include "core/AppStoragePaths.h"
#include "permissions/ChatDbProbe.h"
#include "permissions/FullDiskAccessGate.h"

#include <QGuiApplication>

namespace zarvo {

FullDiskAccessGate *makeToolAccessGate(const QString &tool, qreal spacing, QObject *owner)
{
    auto *gate = new FullDiskAccessGate(
        tool, ChatDbProbe { AppStoragePaths::messagesDatabasePath(), {} }, spacing, ChatDbAccessState::unknown, owner);
    // Without an application object there is nothing to follow. The gate is the receiver, so Qt
    // drops the connection when it goes.
    if (qGuiApp) {
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, gate,
            &FullDiskAccessGate::applicationStateChanged);
    }
    return gate;
}

} // namespace zarvo
