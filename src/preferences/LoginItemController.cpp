/*
 * Keeps the shown open-at-login state in step with the login-item service and registers the item
 * during construction when needed. The initialized entry in the defaults separates a first launch
 * from later ones. After a change the shown state is read back from the service, not assumed.
 */
#include "preferences/LoginItemController.h"

#include "platform/Defaults.h"
#include "platform/LoginItem.h"

namespace zarvo {

LoginItemController::LoginItemController(LoginItem &service, Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_defaults(defaults)
{
    // Set directly, without a signal, as nothing can be connected to the object while it is being
    // built.
    m_isEnabled = m_service.status() == LoginItemStatus::Enabled;

    const QString initialized = QString::fromLatin1(kInitializedKey);
    if (m_defaults.boolValue(initialized).value_or(false)) {
        // Only an item that no longer finds the application is registered again.
        if (m_service.status() != LoginItemStatus::NotFound)
            return;
        const LoginItemResult result = m_service.registerItem();
        if (result.ok)
            refresh();
        else
            setLastError(QStringLiteral("open-at-login re-register after app move failed: ") + result.error);
        return;
    }

    const LoginItemResult result = m_service.registerItem();
    if (result.ok) {
        refresh();
        m_defaults.setValue(initialized, true);
    } else {
        // The entry stays unset, so the next launch tries again.
        setLastError(QStringLiteral("open-at-login first-launch register failed: ") + result.error);
    }
}

void LoginItemController::setIsEnabled(bool value)
{
    if (m_isEnabled == value)
        return;
    m_isEnabled = value;
    emit isEnabledChanged();
}

QString LoginItemController::serviceStatus() const
{
    return toString(m_service.status());
}

void LoginItemController::setEnabled(bool enabled)
{
    // Cleared first, so a success leaves no old message and a repeated failure is signalled anew.
    setLastError(std::nullopt);
    const LoginItemResult result = enabled ? m_service.registerItem() : m_service.unregisterItem();
    if (!result.ok)
        setLastError(QStringLiteral("open-at-login update failed: ") + result.error);
    // Runs after a failure too, so the value shown comes from the service and not from the
    // request: an item still awaiting approval shows as off.
    refresh();
}

void LoginItemController::refresh()
{
    setIsEnabled(m_service.status() == LoginItemStatus::Enabled);
}

void LoginItemController::setLastError(std::optional<QString> value)
{
    if (m_lastError == value)
        return;
    m_lastError = std::move(value);
    emit lastErrorChanged();
}

} // namespace zarvo
