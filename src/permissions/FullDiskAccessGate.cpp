/*
 * Holds the last known access state of the Messages database for one pane and supplies the card's
 * texts. probe() replaces that state, and applicationStateChanged() repeats the probe on
 * activation. The texts depend on the tool name and path fixed at construction, not on the state.
 */
#include "permissions/FullDiskAccessGate.h"

#include "platform/PlatformWording.h"

namespace zarvo {

// Nothing is probed here; `initial` stands until the first probe().
FullDiskAccessGate::FullDiskAccessGate(
    QString toolName, ChatDbProbe probe, qreal spacing, ChatDbAccessState initial, QObject *parent)
    : QObject(parent)
    , m_toolName(std::move(toolName))
    , m_probe(std::move(probe))
    , m_spacing(spacing)
    , m_access(initial)
{
}

QString FullDiskAccessGate::accessName() const
{
    switch (m_access) {
    case ChatDbAccessState::ok:
        return QStringLiteral("ok");
    case ChatDbAccessState::permissionDenied:
        return QStringLiteral("permissionDenied");
    case ChatDbAccessState::notFound:
        return QStringLiteral("notFound");
    case ChatDbAccessState::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString FullDiskAccessGate::title() const
{
    return QStringLiteral("Allow access to your messages");
}

QString FullDiskAccessGate::explanation() const
{
    return PlatformWording::messagesDatabaseUnreadableExplanation(m_toolName, m_probe.path);
}

QString FullDiskAccessGate::accessibleLabel() const
{
    return PlatformWording::messagesDatabaseUnreadableAccessibleLabel(m_toolName, m_probe.path);
}

QString FullDiskAccessGate::settingsButtonText() const
{
    // With no button text from the platform wording, the result is an empty string.
    return PlatformWording::messagesDatabaseAccessSettingsButton().value_or(QString());
}

void FullDiskAccessGate::probe()
{
    const ChatDbAccessState next = m_probe.probe();
    // An unchanged result is not signalled, so repeated activations cause no needless updates in
    // the view.
    if (next == m_access)
        return;
    m_access = next;
    emit accessChanged();
}

void FullDiskAccessGate::applicationStateChanged(Qt::ApplicationState state)
{
    // Losing focus or being hidden does not probe; only becoming active does.
    if (state == Qt::ApplicationActive)
        probe();
}

} // namespace zarvo
