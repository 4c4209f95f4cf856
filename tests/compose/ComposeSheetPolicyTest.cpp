/*
 * Checks the pure rules behind the compose sheet: what text counts as a handle, how typed text and
 * contacts become recipients, how a handle becomes a WhatsApp id, and which autosaved draft
 * belongs to a person. Functions that may have no answer return an empty optional. The last tests
 * cover both halves of autosaving, with autosaveTarget choosing the platform and handle to save
 * under and findDraft looking a draft up by the same pair.
 */
#include "compose/ComposeSheetPolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

TEST(ComposeSheetPolicy, WhatLooksLikeAHandle)
{
    const struct {
        const char *text;
        bool handle;
    } cases[] = {
        { "+44 20 7946 0958", true },
        { "(555) 123-4567", true },
        { "1234567", true },
        { "123456", false },
        { "12345", false },
        { "a@b.c", true },
        { "a@bc", false },
        { "@b.c", false }, // four characters
        { "Anna", false },
        { "", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ComposeSheetPolicy::looksLikeHandle(QString::fromUtf8(c.text)), c.handle) << c.text;
    // Digits of other scripts count as numbers.
    EXPECT_TRUE(ComposeSheetPolicy::looksLikeHandle(QString::fromUtf8("٠١٢٣٤٥٦")));
}

TEST(ComposeSheetPolicy, TypedRecipientsKeepTheTextAndLowerCaseOnlyTheirId)
{
    const auto phone = ComposeSheetPolicy::manualRecipient(QStringLiteral("  +44 20 7946 0958 \n"));
    ASSERT_TRUE(phone);
    // Outer spaces and the line break are trimmed, while the spaces inside the number stay in the
    // id, title and handle.
    EXPECT_EQ(phone->id, "manual-+44 20 7946 0958");
    EXPECT_EQ(phone->title, "+44 20 7946 0958");
    EXPECT_EQ(phone->handle, "+44 20 7946 0958");
    EXPECT_EQ(phone->subtitle, "Typed recipient");
    EXPECT_FALSE(phone->platform);
    EXPECT_FALSE(phone->name);
    const auto mail = ComposeSheetPolicy::manualRecipient(QStringLiteral("Anna.Berg@Example.org"));
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->id, "manual-anna.berg@example.org");
    EXPECT_EQ(mail->handle, "Anna.Berg@Example.org");
    // Text that does not look like a handle gives no recipient: this address has no dot after the
    // @, and the number below has only five digits.
    EXPECT_FALSE(ComposeSheetPolicy::manualRecipient(QStringLiteral("anna@example")));
    EXPECT_FALSE(ComposeSheetPolicy::manualRecipient(QStringLiteral("12345")));
}

TEST(ComposeSheetPolicy, WhatsAppIds)
{
    // Ten digits get a leading 1, so "(555) 123-4567" and "+1 555 123 4567" end up as the same id.
    // Eight or nine digits give none. Text that is already a WhatsApp id is only trimmed and keeps
    // its own suffix.
    const struct {
        const char *handle;
        const char *jid; // empty: none
    } cases[] = {
        { "(555) 123-4567", "15551234567@s.whatsapp.net" },
        { "+1 555 123 4567", "15551234567@s.whatsapp.net" },
        { "+44 7946 095812", "447946095812@s.whatsapp.net" },
        { "555123456", "" },
        { "12345678", "" },
        { "anna@example.org", "" },
        { " 447946095812@s.whatsapp.net ", "447946095812@s.whatsapp.net" },
        { "120363025246125486@g.us", "120363025246125486@g.us" },
        { "98765432@lid", "98765432@lid" },
    };
    for (const auto &c : cases) {
        const auto jid = ComposeSheetPolicy::whatsappJID(QString::fromUtf8(c.handle));
        // A missing result becomes a null QString, which compares equal to the empty text in the
        // table.
        EXPECT_EQ(jid.value_or(QString()), QString::fromUtf8(c.jid)) << c.handle;
    }
}

TEST(ComposeSheetPolicy, ContactsWithoutAHandleGiveNoRecipient)
{
    ContactMatch match;
    match.name = "Anna Berg";
    EXPECT_FALSE(ComposeSheetPolicy::contactRecipient(match));
    match.bestHandle = "+15551234567";
    const auto recipient = ComposeSheetPolicy::contactRecipient(match);
    ASSERT_TRUE(recipient);
    EXPECT_EQ(recipient->id, "contact-+15551234567|Anna Berg");
    EXPECT_EQ(recipient->name, "Anna Berg");
    EXPECT_FALSE(recipient->platform);
    // A number as the address book formats it is messaged in its plain form.
    match.bestHandle = "+1 (617) 555-0103";
    EXPECT_EQ(ComposeSheetPolicy::contactRecipient(match)->handle, "+16175550103");
}

Draft autosave(const QString &id, const QString &handle, std::optional<Platform> platform = std::nullopt)
{
    Draft draft;
    draft.id = id;
    draft.to_handle = handle;
    draft.body = "unfinished";
    // This source marks a draft as an autosave. The lookup passes over drafts with another source,
    // even when the number matches.
    draft.source = QString::fromLatin1(ComposeSheetPolicy::kAutosaveSource);
    draft.platform = platform;
    return draft;
}

TEST(ComposeSheetPolicy, TheAutosaveDraftIsThePersonsWhateverTheWriting)
{
    using Target = ComposeSheetPolicy::AutosaveTarget;
    // This draft and the staged one carry the exact number of the first case and stand at the
    // front of the list, so they would be found first if sent drafts or other sources counted.
    Draft sent = autosave("sent", "+15551234567");
    sent.sent_at = "2026-01-01T00:00:00.000Z";
    Draft staged = autosave("staged", "+15551234567");
    staged.source = "Zarvo UI";
    const QList<Draft> drafts = { sent, staged, autosave("wa", "15551234567@s.whatsapp.net", Platform::WhatsApp),
        autosave("uk", "+44 5551234567"), autosave("us", "(555) 123-4567"), autosave("mail", "Anna@Example.org") };
    // The first case passes over "uk", which comes earlier and ends in the same ten digits,
    // because its country code differs. Drafts without a platform are found as iMessage, and "wa"
    // is found only when WhatsApp is asked for. Addresses match without regard to case.
    const struct {
        Target target;
        const char *found; // empty: none
    } cases[] = {
        { { Platform::IMessage, "+1 (555) 123-4567" }, "us" },
        { { Platform::IMessage, "5551234567" }, "uk" }, // no country code: the first with its last ten digits
        { { Platform::WhatsApp, "15551234567@s.whatsapp.net" }, "wa" },
        { { Platform::IMessage, "anna@example.org" }, "mail" },
        { { Platform::IMessage, "+15550000000" }, "" },
    };
    for (const auto &c : cases) {
        const auto draft = ComposerAutosavePolicy::findDraft(drafts, c.target.platform, c.target.handle);
        EXPECT_EQ(draft ? draft->id : QString(), QString::fromUtf8(c.found)) << qPrintable(c.target.handle);
    }
    // Two full international numbers that share their last ten digits are two people: the
    // British number's text never comes back for the American one, and the other way round.
    const QList<Draft> british = { autosave("uk", "+44 5551234567") };
    EXPECT_FALSE(ComposerAutosavePolicy::findDraft(british, Platform::IMessage, "+15551234567"));
    EXPECT_TRUE(ComposerAutosavePolicy::findDraft(british, Platform::IMessage, "+445551234567"));
}

TEST(ComposeSheetPolicy, AutosaveTargets)
{
    ComposeRecipient typed;
    typed.handle = "anna@example.org";
    EXPECT_EQ(ComposeSheetPolicy::autosaveTarget(typed, Platform::IMessage),
        (ComposeSheetPolicy::AutosaveTarget { Platform::IMessage, "anna@example.org" }));
    // An address cannot be a WhatsApp id: nothing to keep the text under.
    EXPECT_FALSE(ComposeSheetPolicy::autosaveTarget(typed, Platform::WhatsApp));
    // For WhatsApp the text is kept under the converted id, not under the number as written.
    typed.handle = "(555) 123-4567";
    EXPECT_EQ(ComposeSheetPolicy::autosaveTarget(typed, Platform::WhatsApp),
        (ComposeSheetPolicy::AutosaveTarget { Platform::WhatsApp, "15551234567@s.whatsapp.net" }));
    typed.platform = Platform::IMessage; // a recipient's own platform wins over the chosen one
    EXPECT_EQ(ComposeSheetPolicy::autosaveTarget(typed, Platform::WhatsApp)->platform, Platform::IMessage);
}

} // namespace
