/*
 * Backs the messaging settings: the iMessage and WhatsApp switches, their status lines, the
 * repairs, the AI connector switch and the WhatsApp disconnect. The work is done by callbacks in
 * the dependencies, and a missing one makes its action do nothing or its status read as a default.
 * Statuses are asked for at each read and put into words by MessagingStatus. A disconnect goes
 * from a confirmation through resetSession to the pairing window, with m_isResetting raised until
 * the outcome arrives.
 */
#include "settings/MessagingSection.h"

#include "platform/Defaults.h"
#include "preferences/SettingsStore.h"

#include <QPointer>

namespace zarvo {

MessagingSection::MessagingSection(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The switches can also be changed elsewhere; these signals bring such changes to the view.
    if (m_deps.settings) {
        connect(m_deps.settings, &SettingsStore::imessageEnabledChanged, this, &MessagingSection::refresh);
        connect(m_deps.settings, &SettingsStore::whatsappEnabledChanged, this, &MessagingSection::refresh);
    }
}

bool MessagingSection::imessageEnabled() const
{
    return m_deps.settings && m_deps.settings->imessageEnabled();
}

void MessagingSection::setImessageEnabled(bool on)
{
    // An unchanged value returns early, so setting off twice does not call the stop callback
    // twice.
    if (!m_deps.settings || m_deps.settings->imessageEnabled() == on)
        return;
    m_deps.settings->setImessageEnabled(on);
    // Switching on reaches the reader through the application's reaction to settings changes;
    // switching off stops it here, so no MCP client keeps reading through it.
    if (!on && m_deps.stopIMessage)
        m_deps.stopIMessage();
    refresh();
}

bool MessagingSection::whatsappEnabled() const
{
    return m_deps.settings && m_deps.settings->whatsappEnabled();
}

void MessagingSection::setWhatsappEnabled(bool on)
{
    if (!m_deps.settings || m_deps.settings->whatsappEnabled() == on)
        return;
    // Stored before the callbacks run, so a start or stop that reads the setting finds the new
    // value.
    m_deps.settings->setWhatsappEnabled(on);
    if (on && m_deps.startWhatsApp)
        m_deps.startWhatsApp();
    else if (!on && m_deps.stopWhatsApp)
        m_deps.stopWhatsApp();
    refresh();
}

DaemonStatus MessagingSection::imessageStatus() const
{
    return m_deps.imessageStatus ? m_deps.imessageStatus() : DaemonStatus::idle();
}

WhatsAppConnection MessagingSection::connection() const
{
    return m_deps.whatsapp ? m_deps.whatsapp() : WhatsAppConnection {};
}

bool MessagingSection::imessageFailing() const
{
    return MessagingStatus::imessageFailing(imessageEnabled(), imessageStatus());
}

bool MessagingSection::whatsappFailing() const
{
    return MessagingStatus::whatsappFailing(whatsappEnabled(), connection());
}

QString MessagingSection::repairSummary() const
{
    return MessagingStatus::repairSummary(imessageFailing(), whatsappFailing());
}

// Empty unless imessageFailing() holds, the same test repairSummary uses, so the detail and the
// summary agree.
QString MessagingSection::imessageRepairDetail() const
{
    return imessageFailing() ? MessagingStatus::imessageRepairDetail(imessageStatus()) : QString();
}

QString MessagingSection::whatsappRepairDetail() const
{
    return whatsappFailing() ? MessagingStatus::whatsappRepairDetail(connection()) : QString();
}

// Uses the same test as repairWhatsApp, so the button does what its title says.
QString MessagingSection::whatsappRepairTitle() const
{
    return needsReconnect() ? QStringLiteral("Reconnect WhatsApp") : QStringLiteral("Restart WhatsApp");
}

// Only the reconnect is held back: during a reset, a repair that would merely restart stays
// enabled.
bool MessagingSection::whatsappRepairEnabled() const
{
    // Reconnecting goes through a disconnect: never a second one while one runs.
    return !(needsReconnect() && m_isResetting);
}

QString MessagingSection::imessageDaemonLabel() const
{
    return MessagingStatus::imessageDaemonLabel(imessageStatus());
}

QString MessagingSection::imessageDaemonColor() const
{
    return toString(MessagingStatus::imessageDaemonDot(imessageStatus()));
}

bool MessagingSection::imessageCrashLooping() const
{
    return imessageStatus().kind == DaemonStatus::Kind::crashLooping;
}

QString MessagingSection::connectionLabel() const
{
    return MessagingStatus::connectionLabel(connection());
}

QString MessagingSection::connectionColor() const
{
    return toString(MessagingStatus::connectionDot(connection()));
}

bool MessagingSection::whatsappCrashLooping() const
{
    return connection().status.kind == DaemonStatus::Kind::crashLooping;
}

QString MessagingSection::pairButtonTitle() const
{
    return isWhatsAppPaired() ? QStringLiteral("Reconnect WhatsApp\u2026") : QStringLiteral("Connect WhatsApp\u2026");
}

// Asking is refused while a reset runs, but taking the question down is allowed at any time.
void MessagingSection::setConfirmDisconnect(bool on)
{
    if (on && m_isResetting)
        return;
    if (m_confirmDisconnect == on)
        return;
    m_confirmDisconnect = on;
    emit changed();
}

// On unless a stored value says otherwise: with no defaults, or nothing stored under the key, this
// is true.
bool MessagingSection::aiConnectorEnabled() const
{
    return !m_deps.defaults || m_deps.defaults->boolValue(QLatin1String(kAIConnectorKey)).value_or(true);
}

void MessagingSection::setAiConnectorEnabled(bool on)
{
    // Compares with the value in force, so switching on when nothing is stored writes nothing and
    // calls nobody.
    if (!m_deps.defaults || aiConnectorEnabled() == on)
        return;
    m_deps.defaults->setValue(QLatin1String(kAIConnectorKey), on);
    if (m_deps.aiConnectorChanged)
        m_deps.aiConnectorChanged();
    emit changed();
}

void MessagingSection::restartIMessage()
{
    if (m_deps.startIMessage)
        m_deps.startIMessage();
}

void MessagingSection::restartWhatsApp()
{
    if (m_deps.startWhatsApp)
        m_deps.startWhatsApp();
}

// A reconnect only raises the question here; the session is reset later, by runDisconnect.
void MessagingSection::repairWhatsApp()
{
    if (needsReconnect())
        setConfirmDisconnect(true);
    else
        restartWhatsApp();
}

void MessagingSection::recheck()
{
    if (m_deps.recheck)
        m_deps.recheck();
    refresh();
}

void MessagingSection::revealLogs()
{
    if (m_deps.revealLogs)
        m_deps.revealLogs();
}

void MessagingSection::openPairing()
{
    if (m_deps.openWindow)
        m_deps.openWindow(QStringLiteral("whatsapp-pairing"));
}

// Takes the question down first, even when a running reset or a missing callback means that
// nothing more happens.
void MessagingSection::runDisconnect()
{
    m_confirmDisconnect = false;
    if (m_isResetting || !m_deps.resetSession) {
        emit changed();
        return;
    }
    // Raised before resetSession is called: an outcome delivered at once lowers it in the
    // callback, and raising it afterwards would leave it up.
    m_isResetting = true;
    m_resetNote.reset();
    emit changed();
    // The outcome may arrive after the section is destroyed; it is then dropped.
    QPointer<MessagingSection> self(this);
    m_deps.resetSession([self](ResetOutcome outcome) {
        if (!self)
            return;
        // Failure, note and flag are all set before the one signal, so a reader never sees a
        // finished reset with the old note.
        self->m_resetFailed = !outcome.succeeded;
        self->m_resetNote = outcome.succeeded ? kDisconnectedNote : outcome.message;
        self->m_isResetting = false;
        emit self->changed();
        // Pairing opens only after a success; a failure leaves its message as the note.
        if (outcome.succeeded)
            self->openPairing();
    });
}

void MessagingSection::resetViewState()
{
    m_confirmDisconnect = false;
    // A running reset keeps its state, since its callback will still fill in the note and the
    // result.
    if (!m_isResetting) {
        m_resetNote.reset();
        m_resetFailed = false;
    }
    emit changed();
}

} // namespace zarvo
