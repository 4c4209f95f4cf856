/*
 * Supplies the interface sentences that depend on the platform, as functions that keep no state
 * and build their result on each call. Most return a fixed literal; some splice in a tool name,
 * path or location, and two choose their text by a flag. Functions for things without a
 * counterpart here return an empty optional, which the caller must test before use. A few reuse
 * another entry, so an edit to the file manager label or the retry hint shows up in several
 * places.
 */
#include "platform/PlatformWording.h"

namespace zarvo::PlatformWording {

QString messagesDatabaseUnreadableExplanation(const QString &toolName, const QString &path)
{
    // The tool name opens the sentence, and the spaces around the path belong to the literals.
    // With "Deep Read" and "/x/chat.db" the text begins "Deep Read reads your Messages history"
    // and goes on to "The Messages database /x/chat.db is not readable". Joining with + leaves a
    // percent sign in a path untouched.
    return toolName
        + QStringLiteral(" reads your Messages history locally, on this computer. The Messages database ")
        + path
        + QStringLiteral(" is not readable by this account: give this account read access to it, then come "
                         "back. This updates on its own.");
}

QString messagesDatabaseUnreadableAccessibleLabel(const QString &toolName, const QString &path)
{
    // Stops after naming the cause; the remedy and the promise of updating appear only in the
    // explanation above.
    return toolName + QStringLiteral(" can't read your Messages history: ") + path
        + QStringLiteral(" is not readable by this account.");
}

std::optional<QString> messagesDatabaseAccessSettingsButton()
{
    // An empty optional, not an empty string, so the caller can leave the button out instead of
    // drawing one without a label.
    return std::nullopt;
}

QString messagesDatabaseAccessCheckHint()
{
    // The trailing space is deliberate: text joined after this hint needs no separator of its own.
    return QStringLiteral("Check that this account can read the Messages database. ");
}

QString messagesDatabaseAccessRetryHint()
{
    // Also serves as the second sentence of chatterfoldDatabaseUnreadable(), so it has to stay a
    // complete sentence that makes sense there.
    return QStringLiteral("Give this account read access to the Messages database, then try again.");
}

QString messagesDatabaseReadableRow()
{
    return QStringLiteral("Messages database readable (Zarvo can read Messages)");
}

QString messagesDatabaseUnreadableRow()
{
    return QStringLiteral("Messages database not readable by this account");
}

QString messagesDatabaseUnreadableHelp(const QString &path)
{
    // The path is followed directly by a full stop, as in "from /x/chat.db. Give this account".
    // The last sentence is true only if the caller checks access again without being asked.
    return QStringLiteral("Zarvo reads Messages from ") + path
        + QStringLiteral(". Give this account read access to it, then switch back here. This updates on its own.");
}

QString messagesDatabaseNotFoundRow()
{
    return QStringLiteral("No Messages database found on this computer yet");
}

QString readerServiceDatabaseAccessLabel()
{
    return QStringLiteral("iMessage reader access to the Messages database");
}

QString flaggedChecksBlockingCaption()
{
    // "Above" ties this caption to its place: it has to be shown below the flagged check. The next
    // caption says "below" and belongs over the checks.
    return QStringLiteral(
        "Disabled. Resolve the flagged check above (Messages database access or the reader service) before "
        "continuing.");
}

QString flaggedChecksRunAutomaticallyCaption()
{
    return QStringLiteral("These run automatically. If Messages database access or the reader service is "
                          "flagged below, resolve it before continuing.");
}

QString contactsNotDeterminedBody(const QString &location)
{
    // The location is spliced in before a comma, giving for example "as vCards from /x/cards,
    // where there is nothing yet". "Allow..." quotes a button label, so renaming that button means
    // editing this text too.
    return QStringLiteral("Zarvo uses Contacts to resolve recipient names. It reads them as vCards from ")
        + location + QStringLiteral(", where there is nothing yet. Put a vCard file or folder there, then click Allow...");
}

QString contactsDeniedBody(const QString &location)
{
    // "Recheck" also quotes a button label and has to match it.
    return QStringLiteral("Zarvo can't read the address book at ") + location
        + QStringLiteral(". Make it readable by this account. Then click Recheck.");
}

QString contactsSettingsButton()
{
    // Returns a plain string, unlike the settings buttons that give an empty optional, because
    // this button does have something to do here.
    return revealInFileManagerAction();
}

QString revealInFileManagerAction()
{
    return QStringLiteral("Show in File Manager");
}

QString revealConfigAction()
{
    return QStringLiteral("Show config in File Manager");
}

QString malformedConfigHelp()
{
    return QStringLiteral("Your Claude Desktop config file exists but the JSON is malformed. Open it from your "
                          "file manager, fix the syntax, then come back here.");
}

QString malformedConfigOutcome()
{
    // The quoted words name the button to press again and must follow any change to its label.
    return QStringLiteral(
        "Open it from your file manager, fix the JSON, then click \"Add to Claude Desktop config\" again.");
}

QString notificationsAllowed()
{
    return QStringLiteral("Desktop notifications are allowed.");
}

QString notificationsUnknown()
{
    // Says "may not" because a missing answer does not prove that notifications fail.
    return QStringLiteral("No desktop notification service answered, so notifications may not show.");
}

std::optional<QString> notificationsSettingsButton()
{
    return std::nullopt;
}

std::optional<QString> loginItemRequiresApprovalNote()
{
    // Empty because RequiresApproval does not arise on Linux.
    return std::nullopt;
}

QString loginItemNotFoundNote()
{
    return QStringLiteral("The desktop can't locate this app for its autostart entry.");
}

std::optional<QString> shareAction()
{
    return std::nullopt;
}

// --- Settings: status and install health ------------------------------------------------------

QString databaseAccessStatusLabel()
{
    return QStringLiteral("Messages database access");
}

QString readerServiceDatabaseDeniedValue()
{
    // Starts in lower case because it is a row's value, not a sentence of its own.
    return QStringLiteral("denied, the reader service's account cannot read the Messages database");
}

// --- Remote hosting -------------------------------------------------------------------------

QString remoteHostingIntro()
{
    return QStringLiteral(
        "Connect an AI client to iMessage and WhatsApp on this computer. It can read messages, "
        "stage text drafts for your review in Zarvo, and create mobile Messages compose links.");
}

QString remoteHostingAwakeCaption()
{
    return QStringLiteral(
        "This computer must stay awake with Zarvo running. If the app quits, the computer sleeps, "
        "or the connection drops, the MCP is unavailable.");
}

QString remoteHostingOffStatus()
{
    return QStringLiteral("Off. Remote clients cannot reach this computer.");
}

QString remoteCredentialsKeptSentence()
{
    // Holds only while the credentials are kept in the Secret Service; a change of storage has to
    // change this sentence and aiKeysStorageCaption() as well.
    return QStringLiteral("Credentials stay in the desktop's keyring.");
}

QString remoteSecretsFilteredSentence()
{
    return QStringLiteral(
        "Suspected 2FA codes and sign-in links are hidden on this computer before results leave it.");
}

// --- Settings: media previews and scheduled messages ------------------------------------------

QString mediaPreviewsExplanation()
{
    // Adjacent literals are joined with nothing between them, so each piece carries its own
    // trailing space. The dash is written as an escape, which keeps it independent of the source
    // file's encoding.
    return QStringLiteral(
        "Photos and local videos always preview inline \u2014 they stay on your computer. This "
        "setting only affects web links (YouTube, Vimeo). Off keeps Zarvo fully offline for links: "
        "a tap opens your browser. On fetches the video's thumbnail and plays it inline in a "
        "cookie-free player.");
}

QString quietHoursCaption()
{
    // Promises that a held message is neither sent nor dropped silently, so whatever enforces
    // quiet hours has to notify the user.
    return QStringLiteral(
        "Any scheduled message that comes due during quiet hours is held and you're notified - never "
        "sent silently. Times are in your computer's local time zone.");
}

// --- WhatsApp ---------------------------------------------------------------------------------

QString whatsAppDisconnectConfirmation()
{
    // The two line breaks separate what happens on this computer from what remains on the phone,
    // so the text needs a view that shows paragraphs.
    return QStringLiteral(
        "This unlinks this computer from WhatsApp and deletes the stored login, so you'll scan a new "
        "QR code to reconnect. Your cached message history, drafts, and settings are kept.\n\nZarvo "
        "stays linked on your phone until you remove it from WhatsApp \u2192 Settings \u2192 Linked "
        "Devices.");
}

QString whatsAppPairingTitle()
{
    return QStringLiteral("Link WhatsApp to this computer");
}

QString whatsAppSessionUnreadableRecovery()
{
    // Promises that only the login is replaced: the step that clears it must leave cached history
    // and drafts alone. The unlinked text below makes the same promise.
    return QStringLiteral(
        "The saved WhatsApp login on this computer can't be read anymore, so it has to be replaced. "
        "Reconnecting clears it and gets you a fresh QR code. Your cached message history and drafts "
        "are kept.");
}

QString whatsAppUnlinkedRecovery()
{
    return QStringLiteral(
        "WhatsApp unlinked this computer (usually from your phone's Linked Devices list). To pair "
        "again, the saved login has to be cleared first. Your cached message history and drafts are "
        "kept.");
}

// --- Drafts: the computer that sends ----------------------------------------------------------

QString draftAssignmentUnreadable()
{
    // The three refusals differ in what the user can do: stage this draft again, nothing specific
    // for an unconfirmed computer, or approve it elsewhere when another computer is named.
    return QStringLiteral(
        "This draft's computer assignment is unreadable, so Zarvo won't send it from here. Re-stage it.");
}

QString draftAssignmentUnconfirmed()
{
    return QStringLiteral(
        "Zarvo can't confirm which computer this draft belongs to, so it won't send it from here.");
}

QString draftSendsFromAnotherComputer()
{
    return QStringLiteral(
        "This draft sends from another computer. Approve it there, or on your phone, and that "
        "computer will deliver it.");
}

// --- Support diagnostics (settings) ---

QString diagnosticsCrashReportsSubtitle()
{
    // "If any" keeps the line true when no reports are found.
    return QStringLiteral("Crash reports of Zarvo that this computer has kept, if any.");
}

QString aiKeysStorageCaption()
{
    return QStringLiteral("Used only by tools that ask an AI model to reason, write, or reflect. Keys are stored "
                          "locally in your desktop's keyring (Secret Service).");
}

// --- Keep Tabs ----------------------------------------------------------------------------

QString keepTabsHistoryUnavailableNotice()
{
    // Names what is lost and what still works: recommendations and nudges need the history, saving
    // the orbit does not.
    return QStringLiteral("Couldn't read your message history, so Didov can't tell who's gone quiet. Make sure this "
                          "account can read the Messages database to enable recommendations and overdue nudges. Your "
                          "orbit still saves without it.");
}

QString keepTabsIntroPrivacyLine()
{
    return QStringLiteral("Your orbit lives on this computer \u00B7 recommendations use on-device metadata only");
}

// --- Texting analytics ------------------------------------------------------------------------

QString textingAnalyticsDatabaseUnreadable()
{
    return QStringLiteral("The analytics engine couldn't read your Messages database: it is not readable by this "
                          "account. Give this account read access to it, then try again.");
}

// --- Texting Style --------------------------------------------------------------------------

QString textingStylePrimerPrivacyBody(bool includeIdentityHints)
{
    // Both variants open with the same promise about message bodies and differ on names. With
    // true, first names or group labels may be sent; with false, recipient names are replaced with
    // profile IDs. The flag must therefore match what the model call really sends.
    const QString sent = includeIdentityHints
        ? QStringLiteral("Raw message bodies are not sent. Phone numbers, emails, and raw handles are excluded; "
                         "first-name or group-label hints may be sent to improve people-specific tone.")
        : QStringLiteral("Raw message bodies are not sent. Recipient names, phone numbers, and emails are replaced "
                         "with profile IDs before the model call.");
    // The leading space separates this sentence from whichever variant was chosen.
    return sent
        + QStringLiteral(" The finished guides are saved on this computer, and you can inspect or edit them before "
                         "assistants use them.");
}

// --- Birthdays ----------------------------------------------------------------------------

QString birthdaysHistoryUnavailableNotice()
{
    // Like the Keep Tabs notice, it tells the user that the list itself keeps working without the
    // history.
    return QStringLiteral("Couldn't read your message history. Make sure this account can read the Messages database "
                          "so suggestions can see who you're in regular contact with and find birthday hints. Your "
                          "list itself still works without it.");
}

std::optional<QString> birthdaysHistoryAccessButton()
{
    return std::nullopt;
}

QString birthdaysIntroFooter()
{
    return QStringLiteral("Your list lives on this computer \u00B7 texts only send with your approval");
}

// --- Deep Read ------------------------------------------------------------------------------

QString deepReadPrivacyLine()
{
    return QStringLiteral("Aggregate stats + message metadata only \u2014 message bodies never leave this computer.");
}

// --- Don't Ghost -----------------------------------------------------------------------------

QString dontGhostIntroFooter()
{
    return QStringLiteral("Suggestions stay staged on this computer \u2014 nothing sends itself");
}

// --- Recap ------------------------------------------------------------------------------------

QString chatterfoldDatabaseUnreadable()
{
    // The first part ends in a space, so the shared hint follows as a second sentence: "your
    // Messages database. Give this account read access".
    return QStringLiteral("The Chatterfold engine couldn't read your Messages database. ") + messagesDatabaseAccessRetryHint();
}

QString chatterfoldCardShared(bool shownInFileManager)
{
    // Both texts report the copy as done, so call this only after the clipboard was filled; the
    // flag merely adds the file manager.
    return shownInFileManager ? QStringLiteral("Copied to the clipboard and shown in the file manager.")
                              : QStringLiteral("Copied to the clipboard.");
}

QString chatterfoldRevealPageAction()
{
    // Reuses the general label so that this action reads the same as the other file manager
    // buttons.
    return revealInFileManagerAction();
}

QString recapFooter()
{
    return QStringLiteral("generated on-device \u00B7 nothing leaves this computer");
}

QString recapCoverDescription()
{
    return QStringLiteral("Reply speed, your inner circle, group-chat presence, a playful texting age, your archetype "
                          "\u2014 a swipeable story with a past-year and all-time toggle built in. Generated "
                          "on-device; nothing leaves this computer.");
}

std::optional<QString> recapAccessSettingsButton()
{
    // Empty like the other access buttons; the way out is the retry hint inside
    // chatterfoldDatabaseUnreadable().
    return std::nullopt;
}

} // namespace zarvo::PlatformWording
