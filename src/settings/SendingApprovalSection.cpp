/*
 * Shows the two approval switches over the settings store and keeps no copy of any value. A write
 * goes to the store, and the store's change signals come back as the one changed() signal, on
 * which the view reads the properties again.
 */
#include "settings/SendingApprovalSection.h"

#include "preferences/SettingsStore.h"

namespace zarvo {

SendingApprovalSection::SendingApprovalSection(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // One signal serves all the properties: a transport going on or off also decides the hint, and
    // an approval also decides its subtitle. The list is deduced to a single pointer type, so a
    // signal added here must have the same signature as the others.
    for (auto signal : { &SettingsStore::imessageEnabledChanged, &SettingsStore::whatsappEnabledChanged,
             &SettingsStore::requireApprovalChanged, &SettingsStore::whatsappRequireApprovalChanged })
        connect(&m_settings, signal, this, &SendingApprovalSection::changed);
}

bool SendingApprovalSection::showIMessage() const
{
    return m_settings.imessageEnabled();
}

bool SendingApprovalSection::showWhatsApp() const
{
    return m_settings.whatsappEnabled();
}

bool SendingApprovalSection::imessageApproval() const
{
    return m_settings.requireApproval();
}

void SendingApprovalSection::setImessageApproval(bool on)
{
    // Tested at the moment of the write, so a late toggle from a row that has just gone leaves the
    // stored choice alone.
    if (showIMessage())
        m_settings.setRequireApproval(on);
}

bool SendingApprovalSection::whatsappApproval() const
{
    return m_settings.whatsappRequireApproval();
}

void SendingApprovalSection::setWhatsappApproval(bool on)
{
    if (showWhatsApp())
        m_settings.setWhatsappRequireApproval(on);
}

QString SendingApprovalSection::imessageSubtitleFor(bool approvalRequired)
{
    return approvalRequired ? QStringLiteral("Drafts only \u2014 only this app sends.")
                            : QStringLiteral("AI can send via MCP directly (after a brief delay).");
}

QString SendingApprovalSection::whatsappSubtitleFor(bool approvalRequired)
{
    return approvalRequired ? QStringLiteral("Drafts only \u2014 hold-to-fire in this app sends.")
                            : QStringLiteral("AI can send via MCP directly (rate-limited).");
}

} // namespace zarvo
