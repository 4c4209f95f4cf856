/*
 * Exercises the model behind the compose picker, which lists loaded conversations and address-book
 * contacts for a typed text and reports the choice as a MessagesComposePick. The fixture stands in
 * for the address book and collects the picks, while a ManualRunner holds each contact lookup
 * until the test lets it run. A test therefore fills addressBook, calls open(), sets a query,
 * drains the runner and only then reads contact rows or picks. Leaving out or delaying the drain
 * is how the tests reach the state in which an answer is still outstanding.
 */
#include "messagespane/MessagesComposePickerModel.h"

#include "viewstate/ViewStateFixtures.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

MessageConversation pickerRow(const QString &id, const QString &title, const QString &handle)
{
    MessageConversation c = testing::conversation(id);
    c.recent.title = title;
    c.recent.handle = handle;
    return c;
}

QList<MessageConversation> many(int count)
{
    QList<MessageConversation> rows;
    for (int i = 0; i < count; ++i)
        rows.append(pickerRow(QStringLiteral("imessage-%1").arg(i), QStringLiteral("Team %1").arg(i),
            QStringLiteral("team%1@example.com").arg(i)));
    return rows;
}

ContactMatch contact(const QString &name, std::optional<QString> handle)
{
    return ContactMatch { name, std::move(handle), {}, std::nullopt };
}

// Flattens one column of the rows into text so that a whole list compares in one expectation.
// Booleans come out as "true" or "false", and a missing key comes out as an empty string.
QStringList field(const QVariantList &rows, const char *key)
{
    QStringList out;
    for (const QVariant &r : rows)
        out.append(r.toMap().value(QString::fromLatin1(key)).toString());
    return out;
}

class PickerTest : public ::testing::Test {
protected:
    // Replaces the current picker, so a reference returned by an earlier call dangles after the
    // next one. The address book, the runner and the recorded lists belong to the fixture and
    // carry over, which is why looping tests clear what they compare.
    MessagesComposePickerModel &open(QList<MessageConversation> conversations)
    {
        MessagesComposePickerModel::Services services;
        services.searchContacts = [this](const QString &query, int limit) {
            asked.append(query);
            limits.append(limit);
            // The lookup is by exact key: a text with no entry answers with an empty list, and the
            // query must arrive already trimmed to find its entry.
            return addressBook.value(query);
        };
        services.runner = runner.runner();
        picker = std::make_unique<MessagesComposePickerModel>(std::move(conversations), services,
            [this](const MessagesComposePick &pick) { picks.append(pick); });
        return *picker;
    }

    testing::ManualRunner runner;
    QHash<QString, QList<ContactMatch>> addressBook;
    QStringList asked;
    QList<int> limits;
    QList<MessagesComposePick> picks;
    // Declared last so that it is destroyed first, while the runner and the lists its callbacks
    // write to still exist.
    std::unique_ptr<MessagesComposePickerModel> picker;
};

TEST_F(PickerTest, WhatIsListedForEachText)
{
    QList<MessageConversation> loaded = many(25);
    loaded.append(pickerRow(
        QStringLiteral("imessage-ana"), QStringLiteral("Ana Lima"), QStringLiteral("+15550101111")));
    // One contact per outcome: Ana Lima's number is the loaded +15550101111 in another format, so
    // she is left out as already listed; Ana Bell is new and stays; the last two have no usable
    // handle and are dropped.
    addressBook.insert(QStringLiteral("Ana"),
        { contact(QStringLiteral("Ana Lima"), QStringLiteral("(555) 010-1111")),
            contact(QStringLiteral("Ana Bell"), QStringLiteral("ana.bell@example.com")),
            contact(QStringLiteral("Ana NoHandle"), std::nullopt),
            contact(QStringLiteral("Ana Word"), QStringLiteral("not a handle")) });
    addressBook.insert(QStringLiteral("Team"),
        { contact(QStringLiteral("Team Nine"), QStringLiteral("team9@example.com")) });
    addressBook.insert(QStringLiteral("zz"), {});
    // An empty text lists 10 of the 26 loaded rows and "Team" lists 8 of its 25 matches. "q" and "
    // q" both skip the address book, yet only the first gets the typing hint, so the space counts
    // towards the length there. " Ana " is looked up as "Ana", so the lookup itself uses the
    // trimmed text.
    const struct {
        QString query;
        qsizetype conversations;
        QStringList contacts;
        QStringList asked;
        QString emptyText;
    } cases[] = {
        { "", 10, {}, {}, "" },
        { "q", 0, {}, {}, "Type a name, number, or email." },
        { " q", 0, {}, {}, "No matches." },
        { "Team", 8, {}, { "Team" }, "" }, // listed people are never offered, even beyond the eight
        { " Ana ", 1, { "Ana Bell" }, { "Ana" }, "" },
        { "zz", 0, {}, { "zz" }, "No matches." },
    };
    for (const auto &c : cases) {
        asked.clear();
        MessagesComposePickerModel &model = open(loaded);
        model.setQuery(c.query);
        runner.drain();
        EXPECT_EQ(model.conversationRows().size(), c.conversations) << c.query.toStdString();
        EXPECT_EQ(field(model.contactRows(), "title"), c.contacts) << c.query.toStdString();
        EXPECT_EQ(asked, c.asked) << c.query.toStdString();
        EXPECT_EQ(model.emptyText(), c.emptyText) << c.query.toStdString();
    }
    // The limits are not cleared between cases, so the first entry belongs to "Team", the first
    // text that reached the address book. If nothing was asked, value(0) yields 0 and the check
    // fails without reading out of range.
    EXPECT_EQ(limits.value(0), 12);
}

TEST_F(PickerTest, RowsCarryWhatTheViewDraws)
{
    QList<MessageConversation> loaded { pickerRow(
        QStringLiteral("imessage-1"), QStringLiteral("Bo"), QStringLiteral("bo@example.com")) };
    loaded[0].recent.subtitle = QStringLiteral("bo@example.com");
    loaded.append(pickerRow(
        QStringLiteral("whatsapp-2"), QStringLiteral("Bo's group"), QStringLiteral("123-456@g.us")));
    // The second row differs in what the view must tell apart: another platform, a preview that is
    // expected as its subtitle, and an @g.us handle that is expected to flag it as a group.
    loaded[1].recent.platform = Platform::WhatsApp;
    loaded[1].recent.lastMessagePreview = QStringLiteral("See you");
    addressBook.insert(
        QStringLiteral("Bo"), { contact(QStringLiteral("Bo Vance"), QStringLiteral("+44 20 7946 0000")) });
    MessagesComposePickerModel &model = open(loaded);
    model.setQuery(QStringLiteral("Bo"));
    runner.drain();
    EXPECT_EQ(field(model.conversationRows(), "subtitle"), (QStringList { "bo@example.com", "See you" }));
    EXPECT_EQ(field(model.conversationRows(), "platform"), (QStringList { "iMessage", "WhatsApp" }));
    EXPECT_EQ(field(model.conversationRows(), "isGroup"), (QStringList { "false", "true" }));
    EXPECT_EQ(field(model.contactRows(), "subtitle"), QStringList { "+44 20 7946 0000" });
    EXPECT_EQ(field(model.contactRows(), "platform"), QStringList { "iMessage" });
}

// "Bo" has both a conversation and a contact, and the conversation wins. "Eve" has only a contact,
// so that is picked. "nobody" has neither and adds nothing, which leaves two picks after three
// submits.
TEST_F(PickerTest, ReturnPicksTheFirstConversationElseTheFirstContact)
{
    addressBook.insert(
        QStringLiteral("Bo"), { contact(QStringLiteral("Bo Vance"), QStringLiteral("bo.v@example.com")) });
    addressBook.insert(
        QStringLiteral("Eve"), { contact(QStringLiteral("Eve Ray"), QStringLiteral("eve@example.com")) });
    MessagesComposePickerModel &model = open(
        { pickerRow(QStringLiteral("imessage-1"), QStringLiteral("Bo"), QStringLiteral("bo@example.com")) });

    model.setQuery(QStringLiteral("Bo"));
    runner.drain();
    model.submitFirstResult();
    model.setQuery(QStringLiteral("Eve"));
    runner.drain();
    model.submitFirstResult();
    model.setQuery(QStringLiteral("nobody"));
    runner.drain();
    model.submitFirstResult();
    EXPECT_EQ(picks,
        (QList<MessagesComposePick> { MessagesComposePick::conversation(QStringLiteral("imessage-1")),
            MessagesComposePick::newContact(QStringLiteral("Eve Ray"), QStringLiteral("eve@example.com")) }));

    picks.clear();
    open({}).submitFirstResult();
    EXPECT_TRUE(picks.isEmpty()) << "nothing listed: Return does nothing";
}

// Each case checks both sides: the row still shows the text as the address book has it, while the
// pick carries the plain form. Phone punctuation goes but no country code is added, so
// "617.555.0103" becomes "6175550103". An email is trimmed and lowercased, and a number with an
// extension passes through unchanged.
TEST_F(PickerTest, APickedContactIsDraftedToTheHandleAsTheMessagesDatabaseWritesIt)
{
    // The address book's formatting is shown, but the draft goes to the plain form, so that it
    // joins the person's conversation.
    struct Case {
        QString shown;
        QString drafted;
    };
    const QList<Case> cases {
        { "+1 (617) 555-0103", "+16175550103" },
        { "617.555.0103", "6175550103" },
        { " Eve.Ray@Example.com ", "eve.ray@example.com" },
        { "+1 617 555 0103 ext. 4", "+1 617 555 0103 ext. 4" },
    };
    for (const Case &c : cases) {
        addressBook.clear();
        addressBook.insert(QStringLiteral("Eve"), { contact(QStringLiteral("Eve Ray"), c.shown) });
        picks.clear();
        MessagesComposePickerModel &model = open({});
        model.setQuery(QStringLiteral("Eve"));
        runner.drain();
        EXPECT_EQ(field(model.contactRows(), "subtitle"), QStringList { c.shown }) << c.shown.toStdString();
        // The index counts contact rows, so the runner must have been drained first for row 0 to
        // exist.
        model.pickContact(0);
        EXPECT_EQ(picks,
            QList<MessagesComposePick> {
                MessagesComposePick::newContact(QStringLiteral("Eve Ray"), c.drafted) })
            << c.shown.toStdString();
    }
}

// Each setQuery queues its own lookup, and runOne takes the oldest. Return is remembered while the
// lookup for "Eve" is outstanding; if the late answer for "Ev" were accepted, Evan would be picked
// instead.
TEST_F(PickerTest, ReturnBeforeTheAddressBookAnswersWaitsForTheAnswerOfTheTextOnShow)
{
    addressBook.insert(
        QStringLiteral("Ev"), { contact(QStringLiteral("Evan"), QStringLiteral("evan@example.com")) });
    addressBook.insert(
        QStringLiteral("Eve"), { contact(QStringLiteral("Eve Ray"), QStringLiteral("eve@example.com")) });
    MessagesComposePickerModel &model = open({});
    model.setQuery(QStringLiteral("Ev"));
    model.setQuery(QStringLiteral("Eve"));
    model.submitFirstResult();
    EXPECT_TRUE(picks.isEmpty());
    runner.runOne(); // the answer for "Ev": dropped
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_TRUE(model.contactRows().isEmpty());
    runner.runOne();
    EXPECT_EQ(picks,
        QList<MessagesComposePick> {
            MessagesComposePick::newContact(QStringLiteral("Eve Ray"), QStringLiteral("eve@example.com")) });
}

TEST_F(PickerTest, AnAnswerArrivingAfterThePickerIsGoneIsDropped)
{
    addressBook.insert(
        QStringLiteral("Eve"), { contact(QStringLiteral("Eve Ray"), QStringLiteral("eve@example.com")) });
    open({}).setQuery(QStringLiteral("Eve"));
    // Leaves a Return waiting, so an answer that still got through after the reset would show up
    // as a pick.
    picker->submitFirstResult();
    picker.reset();
    runner.drain();
    EXPECT_TRUE(picks.isEmpty());
}

} // namespace
} // namespace zarvo
