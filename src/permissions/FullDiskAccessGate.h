#pragma once

#include "permissions/ChatDbProbe.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The access card a pane that reads the Messages database places under one of its views: shown
// only while the database is not readable by this account, it says so and names the file. The
// pane probes when it is first shown and again every time the application becomes active, so
// the card goes by itself once the file is readable and the user switches back. No timer.
//
// Each pane holds its own gate and probes on its own. Main thread only.
class FullDiskAccessGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FullDiskAccessGate is created by the application")
    Q_PROPERTY(QString toolName READ toolName CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    // "ok", "permissionDenied", "notFound" or "unknown".
    Q_PROPERTY(QString access READ accessName NOTIFY accessChanged)
    Q_PROPERTY(bool cardShown READ cardShown NOTIFY accessChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel CONSTANT)
    // Empty: the card has no settings button (there is no settings page to open here).
    Q_PROPERTY(QString settingsButtonText READ settingsButtonText CONSTANT)
public:
    static constexpr qreal kStandardSpacing = 14;

    FullDiskAccessGate(QString toolName, ChatDbProbe probe, qreal spacing = kStandardSpacing,
        ChatDbAccessState initial = ChatDbAccessState::unknown, QObject *parent = nullptr);

    [[nodiscard]] const QString &toolName() const { return m_toolName; }
    [[nodiscard]] qreal spacing() const { return m_spacing; }
    [[nodiscard]] ChatDbAccessState access() const { return m_access; }
    [[nodiscard]] QString accessName() const;
    // Only a database this account may not read shows the card; a missing database or an
    // unclassified error leaves the pane as it is.
    [[nodiscard]] bool cardShown() const { return m_access == ChatDbAccessState::permissionDenied; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString explanation() const;
    [[nodiscard]] QString accessibleLabel() const;
    [[nodiscard]] QString settingsButtonText() const;
    [[nodiscard]] const QString &databasePath() const { return m_probe.path; }

    // Runs the probe and publishes its result. The view calls it when it is first shown.
    Q_INVOKABLE void probe();
    // Probes again when the state is Qt::ApplicationActive.
    void applicationStateChanged(Qt::ApplicationState state);

signals:
    void accessChanged();

private:
    QString m_toolName;
    ChatDbProbe m_probe;
    qreal m_spacing;
    ChatDbAccessState m_access;
};

} // namespace zarvo
