/*
 * Turns typed text, a thread with drafts or a picked contact into a recipient, then works out
 * under which platform and handle its unfinished text is kept. Each source puts its own prefix on
 * the recipient id, so one handle reached in two ways gives two distinct ids. The autosave step
 * comes last and converts the handle only for WhatsApp.
 */
#include "compose/ComposeSheetPolicy.h"

#include "services/ContactAvatarStore.h"
#include "services/MessagingHandle.h"

namespace zarvo::ComposeSheetPolicy {

namespace {

QString numericCharacters(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

// ASCII digits of the numeric characters, for a WhatsApp id.
QString asciiDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // digitValue() is -1 for a non-digit and otherwise the number itself, so an Arabic-Indic
        // three is written as "3".
        const int value = c.digitValue();
        if (value >= 0)
            digits.append(QChar(u'0' + value));
    }
    return digits;
}

} // namespace

bool looksLikeHandle(const QString &text)
{
    if (text.contains(u'@'))
        return text.contains(u'.') && text.size() > 4;
    // "555-0103" has seven digits and passes; "555-010" has six and does not.
    return numericCharacters(text).size() > 6;
}

std::optional<ComposeRecipient> manualRecipient(const QString &query)
{
    // Trimming comes first, so outer spaces neither count towards the length test nor end up in
    // the id or handle.
    const QString text = query.trimmed();
    if (!looksLikeHandle(text))
        return std::nullopt;
    ComposeRecipient recipient;
    recipient.id = QStringLiteral("manual-") + text.toLower();
    recipient.title = text;
    recipient.subtitle = QStringLiteral("Typed recipient");
    recipient.handle = text;
    return recipient;
}

ComposeRecipient activeRecipient(const DraftThread &thread)
{
    const Draft &newest = thread.newestDraft();
    ComposeRecipient recipient;
    recipient.id = QStringLiteral("active-") + thread.id;
    recipient.title = thread.displayName;
    recipient.subtitle = thread.subtitle;
    recipient.handle = newest.to_handle;
    recipient.name = newest.to_handle_name;
    // When set, this takes precedence over the platform selected in the sheet in autosaveTarget().
    recipient.platform = thread.platform;
    recipient.threadID = newest.in_reply_to_thread_id;
    const QList<ContextMessage> context = thread.contextMessages();
    if (!context.isEmpty())
        recipient.contextMessages = context;
    return recipient;
}

std::optional<ComposeRecipient> contactRecipient(const ContactMatch &match)
{
    if (!match.bestHandle)
        return std::nullopt;
    ComposeRecipient recipient;
    // The id keeps the handle as the match spells it; only the handle field below is normalized,
    // so the two can differ.
    recipient.id = QStringLiteral("contact-") + *match.bestHandle + u'|' + match.name;
    recipient.title = match.name;
    // Stored and messaged as the Messages database writes it, so the draft joins the person's
    // conversation rather than a row of its own for "+1 (617) 555-0103".
    recipient.handle = MessagingHandle::normalized(*match.bestHandle);
    recipient.name = match.name;
    return recipient;
}

std::optional<QString> whatsappJID(const QString &handle)
{
    const QString text = handle.trimmed();
    // These endings must be tested before the at-sign check below, which would otherwise turn such
    // ids away.
    if (text.endsWith(QLatin1String(ContactAvatarStore::kWhatsAppUserSuffix))
        || text.endsWith(QLatin1String(ContactAvatarStore::kWhatsAppGroupSuffix))
        || text.endsWith(QLatin1String("@lid")))
        return text;
    if (text.contains(u'@'))
        return std::nullopt;
    QString digits = asciiDigits(text);
    if (digits.size() <= 9)
        return std::nullopt;
    // "(617) 555-0103" yields ten digits and becomes "16175550103" before the suffix. With eleven
    // or more digits nothing is added, so a number already starting with 1 does not get a second
    // one.
    if (digits.size() == 10)
        digits.prepend(u'1');
    return digits + QLatin1String(ContactAvatarStore::kWhatsAppUserSuffix);
}

std::optional<AutosaveTarget> autosaveTarget(const ComposeRecipient &recipient, Platform selectedPlatform)
{
    const Platform platform = recipient.platform.value_or(selectedPlatform);
    if (platform == Platform::WhatsApp) {
        const std::optional<QString> jid = whatsappJID(recipient.handle);
        if (!jid)
            return std::nullopt;
        // Using the converted id means "617-555-0103" and "(617) 555-0103" lead to the same saved
        // text.
        return AutosaveTarget { platform, *jid };
    }
    return AutosaveTarget { platform, recipient.handle };
}

} // namespace zarvo::ComposeSheetPolicy
