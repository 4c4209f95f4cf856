/*
 * Guards the sentences shown to users on this platform. One test gathers them in a table and
 * searches each for terms that belong to a Mac; another checks that the tool name and file paths
 * given to a sentence really appear in it; the last checks that actions with no counterpart here
 * yield no text at all. The wording functions are called directly with sample values, so no user
 * interface is involved.
 */
#include "platform/PlatformWording.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace zarvo;

// Words that only make sense on a Mac; none may reach a user here.
const QStringList kMacOnlyWords { QStringLiteral("Full Disk Access"), QStringLiteral("System Settings"),
    QStringLiteral("Finder"), QStringLiteral("Login Items"), QStringLiteral("macOS"), QStringLiteral("Mac"),
    QStringLiteral("share sheet"), QStringLiteral("Privacy & Security"), QStringLiteral("iCloud"),
    QStringLiteral("Messages.app") };

// The name only labels a failure, so that a bad text can be traced to the function that made it.
struct Sentence {
    const char *name;
    QString text;
};

TEST(PlatformWording, NoSentenceNamesAMacMechanism)
{
    // The sample values end up inside the sentences, so they must not contain a listed word
    // themselves. "Messages" passes because only "Messages.app" is on the list.
    const QString tool = QStringLiteral("Messages");
    const QString path = QStringLiteral("/home/u/Library/Messages/chat.db");
    const QString book = QStringLiteral("/home/u/Library/Contacts");
    namespace W = PlatformWording;
    // The table is kept by hand: a new wording function is checked only once it has a row here.
    // Functions that take a flag appear once for each value, since each value may select a
    // different text. Functions that return an optional without a value belong in the last test
    // instead, as a row needs real text.
    const std::vector<Sentence> sentences {
        { "explanation", W::messagesDatabaseUnreadableExplanation(tool, path) },
        { "accessible label", W::messagesDatabaseUnreadableAccessibleLabel(tool, path) },
        { "check hint", W::messagesDatabaseAccessCheckHint() },
        { "retry hint", W::messagesDatabaseAccessRetryHint() },
        { "readable row", W::messagesDatabaseReadableRow() },
        { "unreadable row", W::messagesDatabaseUnreadableRow() },
        { "unreadable help", W::messagesDatabaseUnreadableHelp(path) },
        { "reader label", W::readerServiceDatabaseAccessLabel() },
        { "blocking caption", W::flaggedChecksBlockingCaption() },
        { "automatic caption", W::flaggedChecksRunAutomaticallyCaption() },
        { "contacts not determined", W::contactsNotDeterminedBody(book) },
        { "contacts denied", W::contactsDeniedBody(book) },
        { "contacts button", W::contactsSettingsButton() },
        { "reveal", W::revealInFileManagerAction() },
        { "reveal config", W::revealConfigAction() },
        { "malformed help", W::malformedConfigHelp() },
        { "malformed outcome", W::malformedConfigOutcome() },
        { "notifications allowed", W::notificationsAllowed() },
        { "notifications unknown", W::notificationsUnknown() },
        { "login not found", W::loginItemNotFoundNote() },
        { "crash reports subtitle", W::diagnosticsCrashReportsSubtitle() },
        { "keys caption", W::aiKeysStorageCaption() },
        { "database status", W::databaseAccessStatusLabel() },
        { "reader denied", W::readerServiceDatabaseDeniedValue() },
        { "remote credentials", W::remoteCredentialsKeptSentence() },
        { "history unavailable", W::keepTabsHistoryUnavailableNotice() },
        { "orbit privacy", W::keepTabsIntroPrivacyLine() },
        { "primer privacy", W::textingStylePrimerPrivacyBody(false) },
        { "primer privacy with hints", W::textingStylePrimerPrivacyBody(true) },
        { "birthdays history notice", W::birthdaysHistoryUnavailableNotice() },
        { "birthdays intro footer", W::birthdaysIntroFooter() },
        { "dont ghost intro footer", W::dontGhostIntroFooter() },
        { "recap footer", W::recapFooter() },
        { "recap cover description", W::recapCoverDescription() },
        { "database not found", W::messagesDatabaseNotFoundRow() },
        { "deep read privacy", W::deepReadPrivacyLine() },
        { "analytics unreadable", W::textingAnalyticsDatabaseUnreadable() },
        { "recap unreadable", W::chatterfoldDatabaseUnreadable() },
        { "card shared and shown", W::chatterfoldCardShared(true) },
        { "card shared", W::chatterfoldCardShared(false) },
        { "recap reveal page", W::chatterfoldRevealPageAction() },
        { "remote intro", W::remoteHostingIntro() },
        { "remote awake caption", W::remoteHostingAwakeCaption() },
        { "remote off status", W::remoteHostingOffStatus() },
        { "remote secrets filtered", W::remoteSecretsFilteredSentence() },
        { "media previews", W::mediaPreviewsExplanation() },
        { "quiet hours", W::quietHoursCaption() },
        { "whatsapp disconnect", W::whatsAppDisconnectConfirmation() },
        { "whatsapp pairing title", W::whatsAppPairingTitle() },
        { "whatsapp session unreadable", W::whatsAppSessionUnreadableRecovery() },
        { "whatsapp unlinked", W::whatsAppUnlinkedRecovery() },
        { "draft assignment unreadable", W::draftAssignmentUnreadable() },
        { "draft assignment unconfirmed", W::draftAssignmentUnconfirmed() },
        { "draft for another computer", W::draftSendsFromAnotherComputer() },
    };
    for (const Sentence &sentence : sentences) {
        SCOPED_TRACE(sentence.name);
        // Trimmed first, so a text of nothing but spaces fails too. Without this check an empty
        // sentence would pass the word search below.
        EXPECT_FALSE(sentence.text.trimmed().isEmpty());
        // The search is case-sensitive and matches parts of words. "Mac" does not catch "macOS",
        // which is why both are listed, but it would also reject a sentence containing "Machine"
        // with a capital.
        for (const QString &word : kMacOnlyWords)
            EXPECT_FALSE(sentence.text.contains(word)) << sentence.text.toStdString();
    }
}

TEST(PlatformWording, CardsNameWhatTheyAreAbout)
{
    namespace W = PlatformWording;
    // The space shows that the path appears exactly as given: a version encoded as
    // /srv/a%20b/chat.db would fail the contains checks.
    const QString path = QStringLiteral("/srv/a b/chat.db");
    const QString book = QStringLiteral("/srv/contacts.vcf");
    // A tool name unlike the one in the table above proves that the name comes from the argument
    // and is not fixed in the sentence.
    EXPECT_TRUE(W::messagesDatabaseUnreadableExplanation(QStringLiteral("EQ"), path).startsWith("EQ reads"));
    EXPECT_TRUE(W::messagesDatabaseUnreadableExplanation(QStringLiteral("EQ"), path).contains(path));
    // The space after the name makes sure it stands as a word of its own.
    EXPECT_TRUE(W::messagesDatabaseUnreadableAccessibleLabel(QStringLiteral("EQ"), path).startsWith("EQ "));
    EXPECT_TRUE(W::messagesDatabaseUnreadableAccessibleLabel(QStringLiteral("EQ"), path).contains(path));
    EXPECT_TRUE(W::messagesDatabaseUnreadableHelp(path).contains(path));
    EXPECT_TRUE(W::contactsNotDeterminedBody(book).contains(book));
    EXPECT_TRUE(W::contactsDeniedBody(book).contains(book));
    // The card has to close with the step that makes the application look again after the user has
    // acted.
    EXPECT_TRUE(W::contactsDeniedBody(book).endsWith(QStringLiteral("Then click Recheck.")));
}

TEST(PlatformWording, MechanismsWithoutCounterpartHaveNoButtonOrNote)
{
    namespace W = PlatformWording;
    // An empty optional is not the same as an empty string: a function returning "" would fail
    // here. A caller can thus tell "no such button on this platform" from a label and must test
    // for a value before using it. The contacts settings button is not among these; it has text
    // and sits in the table above.
    EXPECT_EQ(W::messagesDatabaseAccessSettingsButton(), std::nullopt);
    EXPECT_EQ(W::notificationsSettingsButton(), std::nullopt);
    EXPECT_EQ(W::loginItemRequiresApprovalNote(), std::nullopt);
    EXPECT_EQ(W::shareAction(), std::nullopt);
    EXPECT_EQ(W::birthdaysHistoryAccessButton(), std::nullopt);
    EXPECT_EQ(W::recapAccessSettingsButton(), std::nullopt);
}

} // namespace
