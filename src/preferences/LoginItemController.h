#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zarvo {

class Defaults;
class LoginItem;

// Opens the application at login. The first launch registers the login item by itself and
// remembers a success in the user default "lumaro.loginItem.initialized" (never cleared); from
// then on the user decides through setEnabled(). When the application has been moved, so the
// registered item no longer finds it, the next launch registers it again; an item the user
// switched off stays off. Main thread only; failures are reported in lastError, never thrown.
class LoginItemController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("LoginItemController is created by the application")
    // Writing it only changes the value shown; setEnabled() changes the login item.
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    // Empty when there is none.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)

public:
    static constexpr const char *kInitializedKey = "lumaro.loginItem.initialized";

    // Applies the first-launch rule at once.
    LoginItemController(LoginItem &service, Defaults &defaults, QObject *parent = nullptr);

    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool value);
    const std::optional<QString> &lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }

    // The login-item service; its status can be read at any time.
    LoginItem &service() const { return m_service; }
    // The service's status as text: "notRegistered", "enabled", "requiresApproval" or "notFound".
    Q_INVOKABLE QString serviceStatus() const;

    // Registers (true) or removes (false) the login item, then shows the service's real status.
    Q_INVOKABLE void setEnabled(bool enabled);

signals:
    void isEnabledChanged();
    void lastErrorChanged();

private:
    void refresh();
    void setLastError(std::optional<QString> value);

    LoginItem &m_service;
    Defaults &m_defaults;
    bool m_isEnabled = false;
    std::optional<QString> m_lastError;
};

} // namespace zarvo
