#pragma once

#include "labs/keeptabs/ArcadeSceneGeometry.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The scene decisions the Keep Tabs QML needs, as the singleton `ArcadeGeometry`.
class ArcadeGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static bool statusDashed(const QString &status) { return ArcadeSceneGeometry::statusDashed(status); }
    Q_INVOKABLE static qreal markerScale(bool hovering, const QString &status, qreal pulsePhase)
    {
        return ArcadeSceneGeometry::markerScale(hovering, status, pulsePhase);
    }
};

} // namespace zarvo
