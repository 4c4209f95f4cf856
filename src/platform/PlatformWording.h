#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The one table of sentences whose Mac wording would point at a mechanism this desktop does not
// have: a privacy grant for reading the Messages database, a system settings page, a file viewer
// by name, a login-items list, system notifications or a share sheet; and of sentences that name
// the machine itself, which here is "this computer", never "this Mac". Each entry says what is
// true here. An entry that gives nothing means the thing has no counterpart: the caller shows no
// such button or note at all.
//
// Panes take these texts from here and nowhere else, so the Linux wording stays in one place.
namespace PlatformWording {

// --- Reading the Messages database ---------------------------------------------------------
// There is no privacy grant to ask for: the database is readable by this account or it is not.

// The explanation of a pane's access card, naming the pane and the file.
[[nodiscard]] QString messagesDatabaseUnreadableExplanation(const QString &toolName, const QString &path);
// The same card read out as one element.
[[nodiscard]] QString messagesDatabaseUnreadableAccessibleLabel(const QString &toolName, const QString &path);
// The button that would open the privacy settings: none here.
[[nodiscard]] std::optional<QString> messagesDatabaseAccessSettingsButton();
// The short hint appended to a failed read of the Messages database ("Couldn't read Messages. ").
[[nodiscard]] QString messagesDatabaseAccessCheckHint();
// The hint of an engine that could not read the database, ending in "then try again."
[[nodiscard]] QString messagesDatabaseAccessRetryHint();
// The install-health rows of the database check, granted and missing.
[[nodiscard]] QString messagesDatabaseReadableRow();
[[nodiscard]] QString messagesDatabaseUnreadableRow();
// The help under the missing row, naming the file.
[[nodiscard]] QString messagesDatabaseUnreadableHelp(const QString &path);
// The install-health row while there is no database on this computer yet.
[[nodiscard]] QString messagesDatabaseNotFoundRow();
// The status-row label of the reader service's own access to the database.
[[nodiscard]] QString readerServiceDatabaseAccessLabel();
// The caption of a walkthrough step held back by a flagged check.
[[nodiscard]] QString flaggedChecksBlockingCaption();
[[nodiscard]] QString flaggedChecksRunAutomaticallyCaption();

// --- The address book ----------------------------------------------------------------------
// The address book is a vCard file or folder at a location; its state is whether that location
// is there and readable. The sentences name the location.

// Nothing is at the location yet.
[[nodiscard]] QString contactsNotDeterminedBody(const QString &location);
// The location is there but this account cannot read it.
[[nodiscard]] QString contactsDeniedBody(const QString &location);
// The button that would open the Contacts privacy settings; here it shows the location in the
// file manager.
[[nodiscard]] QString contactsSettingsButton();

// --- Files -----------------------------------------------------------------------------------

// The action that selects a file in the desktop's file manager.
[[nodiscard]] QString revealInFileManagerAction();
// The same action for the AI client's configuration file.
[[nodiscard]] QString revealConfigAction();
// The help under a configuration file that is not valid JSON.
[[nodiscard]] QString malformedConfigHelp();
// The outcome text of a write refused because the configuration is not valid JSON.
[[nodiscard]] QString malformedConfigOutcome();

// --- Notifications -------------------------------------------------------------------------
// The desktop's notification service either answers or it does not; there is no per-application
// permission, no prompt and no settings page.

[[nodiscard]] QString notificationsAllowed();
[[nodiscard]] QString notificationsUnknown();
// The button that would ask for permission or open the notification settings: none here.
[[nodiscard]] std::optional<QString> notificationsSettingsButton();

// --- Launch at login -------------------------------------------------------------------------
// Launch at login is an autostart entry of the desktop; it never needs approval.

// The note under the switch while approval is needed: none here.
[[nodiscard]] std::optional<QString> loginItemRequiresApprovalNote();
// The note under the switch while the application cannot be found for its entry.
[[nodiscard]] QString loginItemNotFoundNote();

// --- Support diagnostics ---------------------------------------------------------------------
// There is no per-user folder of crash reports kept by the system for each application.

// The subtitle of the switch that adds crash reports to a support bundle.
[[nodiscard]] QString diagnosticsCrashReportsSubtitle();

// --- AI keys ---------------------------------------------------------------------------------
// Keys live in the desktop's Secret Service (its keyring), not in a keychain.

// The caption under the "AI keys" title of Settings.
[[nodiscard]] QString aiKeysStorageCaption();

// --- Sharing ---------------------------------------------------------------------------------

// The button that would open the share sheet: none here.
[[nodiscard]] std::optional<QString> shareAction();

// --- Settings: status and install health ------------------------------------------------------
// The status row of this application's own access to the Messages database.
[[nodiscard]] QString databaseAccessStatusLabel();
// The value of the reader service's access row when its account cannot read the database.
[[nodiscard]] QString readerServiceDatabaseDeniedValue();

// --- Remote hosting -------------------------------------------------------------------------
// The card and the host's status name this computer as the one remote clients reach.

// The introduction under the card's title.
[[nodiscard]] QString remoteHostingIntro();
// The caption under the introduction: the host runs only while this computer is awake.
[[nodiscard]] QString remoteHostingAwakeCaption();
// The host's status while hosting is switched off.
[[nodiscard]] QString remoteHostingOffStatus();
// Where the remote-hosting card says the relay credentials are kept.
[[nodiscard]] QString remoteCredentialsKeptSentence();
// The privacy note's sentence on codes and sign-in links filtered out before results leave.
[[nodiscard]] QString remoteSecretsFilteredSentence();

// --- Settings: media previews and scheduled messages ------------------------------------------

// The explanation under "Media previews": photos and local videos stay on this computer.
[[nodiscard]] QString mediaPreviewsExplanation();
// The caption under the quiet hours, naming the time zone they are read in.
[[nodiscard]] QString quietHoursCaption();

// --- WhatsApp ---------------------------------------------------------------------------------
// WhatsApp links this computer as one of the phone's linked devices.

// The body of the confirmation before disconnecting WhatsApp in Settings.
[[nodiscard]] QString whatsAppDisconnectConfirmation();
// The title of the pairing window's instructions.
[[nodiscard]] QString whatsAppPairingTitle();
// The recovery text when the saved login can no longer be read.
[[nodiscard]] QString whatsAppSessionUnreadableRecovery();
// The recovery text when WhatsApp itself unlinked this computer.
[[nodiscard]] QString whatsAppUnlinkedRecovery();

// --- Drafts: the computer that sends ----------------------------------------------------------
// A staged draft may name the computer allowed to send it; these refuse a send from here.

// The draft's assignment cannot be read.
[[nodiscard]] QString draftAssignmentUnreadable();
// This computer's own identity cannot be confirmed.
[[nodiscard]] QString draftAssignmentUnconfirmed();
// The draft names another computer.
[[nodiscard]] QString draftSendsFromAnotherComputer();

// --- Keep Tabs ----------------------------------------------------------------------------
// The Didov notice shown while the engine could not read the message history: no privacy grant
// to ask for here, the file is readable by this account or it is not.
[[nodiscard]] QString keepTabsHistoryUnavailableNotice();
// The privacy line of the Didov introduction, naming this computer.
[[nodiscard]] QString keepTabsIntroPrivacyLine();
// --- Texting Style --------------------------------------------------------------------------
// The privacy page of the Texting Style primer, saying where the finished guides are kept; with
// identity hints on it says that first names or group labels may be sent.
[[nodiscard]] QString textingStylePrimerPrivacyBody(bool includeIdentityHints);

// --- Texting analytics ----------------------------------------------------------------------
// The failure of an analytics run whose engine could not open the Messages database: no privacy
// grant to ask for here, and no settings button beside it.
[[nodiscard]] QString textingAnalyticsDatabaseUnreadable();

// --- Birthdays ----------------------------------------------------------------------------
// The Birthday Texts banner shown while the engine could not read the message history.
[[nodiscard]] QString birthdaysHistoryUnavailableNotice();
// The banner's button that would open the privacy settings: none here.
[[nodiscard]] std::optional<QString> birthdaysHistoryAccessButton();
// The footer of the Birthday Texts introduction, naming this computer.
[[nodiscard]] QString birthdaysIntroFooter();

// --- Deep Read ------------------------------------------------------------------------------
// The privacy line under the Deep Read panel, naming this computer.
[[nodiscard]] QString deepReadPrivacyLine();
// --- Don't Ghost -----------------------------------------------------------------------------
// The promise of the Don't Ghost introduction, naming this computer.
[[nodiscard]] QString dontGhostIntroFooter();

// --- Recap ------------------------------------------------------------------------------------
// The failure of a recap run whose engine could not open the Messages database: no privacy grant
// to ask for here.
[[nodiscard]] QString chatterfoldDatabaseUnreadable();
// The status after a card was shared: there is no share sheet; the card is put on the clipboard
// (as an image and as a file) and, when the file manager could be asked, shown there.
[[nodiscard]] QString chatterfoldCardShared(bool shownInFileManager);
// The toolbar action that shows the story's page file in the file manager.
[[nodiscard]] QString chatterfoldRevealPageAction();
// The promise under the recap's cover card and intro, naming this computer.
[[nodiscard]] QString recapFooter();
// The description on the recap's cover card, ending in where it is generated.
[[nodiscard]] QString recapCoverDescription();
// The button of a failed recap run that would open the privacy settings: none here.
[[nodiscard]] std::optional<QString> recapAccessSettingsButton();

} // namespace PlatformWording

} // namespace zarvo
