#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The texts of Settings that come from the platform wording: the sentences the views show as they
// stand, and those that depend on a state the views only hold as a word (the notification
// permission row and the note under the launch-at-login switch). For the views; stateless.
class SettingsWording : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString mediaPreviewsExplanation READ mediaPreviewsExplanation CONSTANT)
    Q_PROPERTY(QString quietHoursCaption READ quietHoursCaption CONSTANT)
    Q_PROPERTY(QString remoteHostingIntro READ remoteHostingIntro CONSTANT)
    Q_PROPERTY(QString remoteHostingAwakeCaption READ remoteHostingAwakeCaption CONSTANT)
    Q_PROPERTY(QString whatsAppDisconnectConfirmation READ whatsAppDisconnectConfirmation CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static QString mediaPreviewsExplanation();
    [[nodiscard]] static QString quietHoursCaption();
    [[nodiscard]] static QString remoteHostingIntro();
    [[nodiscard]] static QString remoteHostingAwakeCaption();
    [[nodiscard]] static QString whatsAppDisconnectConfirmation();

    // label, icon and button (empty: no button) for "notDetermined", "denied", "authorized" or
    // "provisional"; any other word reads as not determined.
    Q_INVOKABLE QVariantMap notificationPermission(const QString &status) const;
    // The note under "Open at Login" for the login item's status ("notRegistered", "enabled",
    // "requiresApproval", "notFound"); empty when there is none.
    Q_INVOKABLE QString loginItemNote(const QString &status) const;
};

} // namespace zarvo
