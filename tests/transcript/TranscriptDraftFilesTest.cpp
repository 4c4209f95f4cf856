// The draft files the transcript's composer writes through a real draft store: staged drafts,
// scheduled drafts and the composer's autosave, compared whole as parsed JSON.
#include "core/JsonReader.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"
#include "transcript/MessageConversationDetail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace zarvo;
using Json = nlohmann::ordered_json;

namespace {

// The 250 ms are deliberate in effect: the files must show "12:00:00.250Z", so a timestamp cut to
// whole seconds would fail the comparison.
const QDateTime kDraftFilesNow(QDate(2026, 6, 1), QTime(12, 0, 0, 250), Qt::UTC);

// The guid is derived from the body, "Perfect" giving "g-Perfect", which is the form kContext
// expects. sent_at is taken as text and must reach the draft file unchanged.
ContextMessage fileMessage(const QString &body, bool fromMe, const QString &sentAt)
{
    ContextMessage m;
    m.guid = QStringLiteral("g-") + body;
    m.body = body;
    m.from_me = fromMe;
    m.sent_at = sentAt;
    return m;
}

// A chatID of 0 leaves threadID unset instead of storing a zero, which is how the WhatsApp
// conversations here are built.
MessageConversation fileConversation(const QString &id, const QString &handle, qint64 chatID,
    Platform platform = Platform::IMessage, const QString &title = QStringLiteral("Anna Berg"))
{
    MessageConversation c;
    c.recent.id = id;
    c.recent.platform = platform;
    c.recent.handle = handle;
    c.recent.title = title;
    if (chatID > 0)
        c.recent.threadID = chatID;
    return c;
}

// Each test gets its own temporary home, a real store writing into it, and virtual time. Tests
// open a transcript with open(), drive its composer and then compare the resulting file, or the
// store's list, with what they expect. Transcripts point to the store and the scheduler, so they
// have to be gone before the fixture is; as locals of the test body they are.
class DraftFiles : public ::testing::Test {
protected:
    DraftFiles()
        : scheduler(kDraftFilesNow)
    {
        processes.add(::getpid(), {});
        store = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        // The store loads on its own time, so the constructor waits until it is ready. EXPECT is
        // used because the fatal ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(eventually([this] { return store->loaded(); }));
    }

    // Returns a transcript that has already appeared and read its page, so a test can use the
    // composer right away. `shown` is copied into the read callback and therefore outlives this
    // call.
    std::unique_ptr<MessageConversationDetail> open(
        const MessageConversation &c, QList<ContextMessage> shown = {})
    {
        TranscriptServices s;
        s.scheduler = &scheduler;
        s.drafts = store.get();
        // Read through `this` at the time of the call, so a test can switch WhatsApp off after the
        // fixture has been set up.
        s.whatsappEnabled = [this] { return whatsappEnabled; };
        s.loadContext = [shown](const RecentComposeThread &, int, std::optional<qint64>) {
            return std::optional(TranscriptContextPage { shown, false, std::nullopt, false });
        };
        // Runs the job on the spot in the calling thread. With the events processed after
        // appear(), the page is in place before open() returns.
        s.runner = [](BackgroundPriority, std::function<void()> job) { job(); };
        auto detail = std::make_unique<MessageConversationDetail>(c, WorkPersonalFilter::All, s);
        detail->appear();
        QCoreApplication::processEvents();
        return detail;
    }

    // The store can also list drafts that have been sent; a draft counts as unsent as long as it
    // has no sent_at.
    QList<Draft> unsent() const
    {
        QList<Draft> out;
        for (const Draft &d : store->drafts())
            if (!d.sent_at)
                out.append(d);
        return out;
    }

    // The one draft file in the platform's folder, parsed.
    Json onlyFile(Platform platform) const
    {
        const QString folder = platform == Platform::WhatsApp ? DraftStore::whatsappDraftFolder(home.path())
                                                              : DraftStore::imessageDraftFolder(home.path());
        const QStringList files = QDir(folder).entryList({ QStringLiteral("*.json") }, QDir::Files);
        // Exactly one file is required, so a leftover or a duplicate draft fails here. The empty
        // value returned in that case keeps the caller from comparing against an arbitrary file.
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        if (files.size() != 1)
            return {};
        QFile file(QDir(folder).filePath(files.first()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto parsed = JsonReader::parseOrdered(file.readAll());
        return parsed ? *parsed.value : Json();
    }

    // The fields no test can fix in advance are checked for form and taken over.
    static Json withVariableFields(Json expected, const Json &actual)
    {
        EXPECT_TRUE(actual.contains("id"));
        if (actual.contains("id")) {
            // Parsing the id and writing it back must give the same text, which holds for a
            // lower-case UUID without braces. A malformed id parses to the null UUID and comes
            // back different.
            const std::string id = actual["id"].get<std::string>();
            EXPECT_EQ(
                QUuid::fromString(QString::fromStdString(id)).toString(QUuid::WithoutBraces).toStdString(),
                id);
            expected["id"] = id;
        }
        // Done only when the test expects a tag. A tag that appears unexpectedly is not copied
        // into `expected`, so the whole-object comparison still reports it.
        if (expected.contains("schedule_approval_tag")) {
            EXPECT_TRUE(actual.contains("schedule_approval_tag"));
            EXPECT_FALSE(actual.value("schedule_approval_tag", std::string()).empty());
            expected["schedule_approval_tag"] = actual.value("schedule_approval_tag", Json());
        }
        return expected;
    }

    // Two ordered_json objects are equal only if their keys also come in the same order. Callers
    // therefore pass both sides through nlohmann::json, which sorts the keys, so that names and
    // values count and their order in the file does not.
    static void expectSameObject(const Json &actual, const Json &expected)
    {
        EXPECT_EQ(actual, expected) << "actual:   " << actual.dump(2) << "\nexpected: " << expected.dump(2);
    }

    // Order matters: `approvals` is built from `secrets`, and the store, created last from home,
    // scheduler, approvals and processes, is declared after all of them and so destroyed first.
    TempHome home;
    VirtualScheduler scheduler;
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    std::unique_ptr<DraftStore> store;
    bool whatsappEnabled = true;
};

// The file form of the two messages the tests show. The guids follow from fileMessage(), so body
// and guid have to be changed together in both places.
const Json kContext = Json::array({
    Json { { "guid", "g-See you at six" }, { "from_me", false }, { "body", "See you at six" },
        { "sent_at", "2026-06-01T10:00:00.000Z" } },
    Json { { "guid", "g-Perfect" }, { "from_me", true }, { "body", "Perfect" },
        { "sent_at", "2026-06-01T10:01:00.000Z" } },
});

// The expected file for an iMessage draft. The id is a placeholder that withVariableFields() fills
// in, and message_count follows the context given: 2 for kContext, 0 for an empty array. `source`
// separates drafts staged by the user from the composer's autosave.
Json iMessageDraft(const char *source, const Json &context, int chatID = 7)
{
    Json d;
    d["id"] = "";
    d["to_handle"] = "+15551234567";
    d["to_handle_name"] = "Anna Berg";
    d["body"] = "Running ten minutes late";
    d["in_reply_to_thread_id"] = chatID;
    d["staged_at"] = "2026-06-01T12:00:00.250Z";
    d["send_service"] = "iMessage";
    d["source"] = source;
    d["context_messages"] = context;
    d["context_diagnostic"] = Json { { "status", "ok" }, { "canonical_recipient", "+15551234567" },
        { "matched_handle_ids", Json::array() }, { "chat_id", chatID }, { "message_count", context.size() } };
    return d;
}

TEST_F(DraftFiles, StagingAndSchedulingFromTheComposer)
{
    const QList<ContextMessage> shown { fileMessage("See you at six", false, "2026-06-01T10:00:00.000Z"),
        fileMessage("Perfect", true, "2026-06-01T10:01:00.000Z") };
    auto detail = open(fileConversation("imessage-7", "+15551234567", 7), shown);
    ASSERT_EQ(detail->messages().size(), 2);
    // The blanks and the line break around the text are there to be trimmed; the expected body has
    // none.
    detail->setComposeBody(QStringLiteral("  Running ten minutes late \n"));
    detail->setComposeAttachment(home.file(QStringLiteral("photo.png")));
    detail->stageDraft();
    EXPECT_TRUE(detail->composeErrorText().isEmpty()) << detail->composeErrorText().toStdString();
    EXPECT_TRUE(detail->composeBody().isEmpty());
    EXPECT_FALSE(detail->composeAttachment().isEmpty()) << "the attachment stays in the composer";
    ASSERT_EQ(unsent().size(), 1) << "listed by the store at once";

    const Json staged = onlyFile(Platform::IMessage);
    // The expected object has no key for an attachment, and the comparison covers the whole
    // object, so the file set above must leave no trace in the draft.
    expectSameObject(nlohmann::json::parse(staged.dump()),
        nlohmann::json::parse(withVariableFields(iMessageDraft("Zarvo UI", kContext), staged).dump()));

    // Scheduling writes the date, the approval and its tag; a date in the past is written as it is.
    ASSERT_TRUE(bool(store->discard(unsent().first().id, false)));
    detail->setComposeBody(QStringLiteral("Running ten minutes late"));
    detail->setShowingScheduleControls(true);
    detail->scheduleDraft(kDraftFilesNow.addDays(-1));
    EXPECT_FALSE(detail->showingScheduleControls()) << "the schedule row closes once staged";
    const Json scheduled = onlyFile(Platform::IMessage);
    Json expected = iMessageDraft("Zarvo UI", kContext);
    // One day before kDraftFilesNow with the milliseconds kept. staged_at stays at the current
    // time, so the two dates differ in the file.
    expected["scheduled_send_at"] = "2026-05-31T12:00:00.250Z";
    expected["schedule_approved"] = true;
    // Having the key here makes withVariableFields() demand a non-empty tag in the file and take
    // it over; the value itself is replaced.
    expected["schedule_approval_tag"] = "";
    expectSameObject(nlohmann::json::parse(scheduled.dump()),
        nlohmann::json::parse(withVariableFields(expected, scheduled).dump()));
}

// This conversation has no thread, so the expected file has neither in_reply_to_thread_id nor a
// chat_id in the diagnostic. It has no send_service either, but carries a schema version, the
// platform and a pending approval state.
TEST_F(DraftFiles, AWhatsAppConversationStagesThroughTheWhatsAppFolder)
{
    const QList<ContextMessage> shown { fileMessage("See you at six", false, "2026-06-01T10:00:00.000Z"),
        fileMessage("Perfect", true, "2026-06-01T10:01:00.000Z") };
    auto detail
        = open(fileConversation("whatsapp-1", "15551234567@s.whatsapp.net", 0, Platform::WhatsApp), shown);
    detail->setComposeBody(QStringLiteral(" Running ten minutes late"));
    detail->stageDraft();
    EXPECT_TRUE(detail->composeErrorText().isEmpty()) << detail->composeErrorText().toStdString();
    const Json staged = onlyFile(Platform::WhatsApp);
    Json expected;
    expected["id"] = "";
    expected["to_handle"] = "15551234567@s.whatsapp.net";
    expected["to_handle_name"] = "Anna Berg";
    expected["body"] = "Running ten minutes late";
    expected["staged_at"] = "2026-06-01T12:00:00.250Z";
    expected["source"] = "Zarvo UI";
    expected["context_messages"] = kContext;
    expected["context_diagnostic"]
        = Json { { "status", "ok" }, { "canonical_recipient", "15551234567@s.whatsapp.net" },
              { "matched_handle_ids", Json::array() }, { "message_count", 2 } };
    expected["schema_version"] = 1;
    expected["platform"] = "whatsapp";
    expected["approval_state"] = "pending";
    expected["induced_by_unknown_contact"] = false;
    expectSameObject(nlohmann::json::parse(staged.dump()),
        nlohmann::json::parse(withVariableFields(expected, staged).dump()));
}

// With no messages the context is an empty array, not a missing key, and the diagnostic still says
// "ok" with a count of 0.
TEST_F(DraftFiles, AnEmptyTranscriptStagesAnEmptyContext)
{
    auto detail = open(fileConversation("imessage-7", "+15551234567", 7));
    detail->setComposeBody(QStringLiteral("Running ten minutes late"));
    detail->stageDraft();
    const Json staged = onlyFile(Platform::IMessage);
    expectSameObject(nlohmann::json::parse(staged.dump()),
        nlohmann::json::parse(withVariableFields(iMessageDraft("Zarvo UI", Json::array()), staged).dump()));
}

TEST_F(DraftFiles, TheComposerAutosaveFollowsTheTextWhenTheUserLeaves)
{
    const QList<ContextMessage> shown { fileMessage("See you at six", false, "2026-06-01T10:00:00.000Z"),
        fileMessage("Perfect", true, "2026-06-01T10:01:00.000Z") };
    {
        auto detail = open(fileConversation("imessage-7", "+15551234567", 7), shown);
        detail->setComposeBody(QStringLiteral("Running ten minutes late "));
        // Leaving the view is what writes the autosave. The file is read straight afterwards, so
        // it has to be there when disappear() returns.
        detail->disappear();
    }
    const Json saved = onlyFile(Platform::IMessage);
    // Same content as a staged draft except for `source`, which marks it as the composer's own.
    expectSameObject(nlohmann::json::parse(saved.dump()),
        nlohmann::json::parse(withVariableFields(iMessageDraft("Zarvo composer", kContext), saved).dump()));
    ASSERT_EQ(unsent().size(), 1);
    const QString id = unsent().first().id;

    // Reopening puts the text back, and the autosave draft is no review bubble.
    auto again = open(fileConversation("imessage-7", "+15551234567", 7), shown);
    EXPECT_EQ(again->composeBody(), QStringLiteral("Running ten minutes late"));
    EXPECT_TRUE(again->inlineDrafts().isEmpty());
    // The same text writes nothing; another text updates the same draft; an empty composer removes it.
    again->disappear();
    EXPECT_EQ(unsent().first().body, QStringLiteral("Running ten minutes late"));
    again->appear();
    again->setComposeBody(QStringLiteral("Running late"));
    again->disappear();
    ASSERT_EQ(unsent().size(), 1);
    // The id is unchanged while the body is new, so the draft was updated in place and not
    // discarded and written again under another id.
    EXPECT_EQ(unsent().first().id, id);
    EXPECT_EQ(unsent().first().body, QStringLiteral("Running late"));
    again->appear();
    again->setComposeBody(QString());
    // Leaving with an empty composer deletes the earlier autosave; otherwise the old text would
    // return on the next opening.
    again->disappear();
    EXPECT_TRUE(unsent().isEmpty());
}

// Two people whose numbers share their last ten digits, in different countries: each keeps their
// own composer text.
TEST_F(DraftFiles, AutosavesOfNumbersSharingTheirLastTenDigitsStayApart)
{
    // Both numbers end in 7700900123 and differ only in the country code, 44 against 1. Matching
    // on the last ten digits would treat them as one person.
    const MessageConversation london
        = fileConversation("imessage-1", "+447700900123", 1, Platform::IMessage, "Liam");
    const MessageConversation boston
        = fileConversation("imessage-2", "+17700900123", 2, Platform::IMessage, "Bo");
    {
        auto detail = open(london);
        detail->setComposeBody(QStringLiteral("for Liam"));
        detail->updateConversation(boston); // saves Liam's text, opens Bo's composer
        EXPECT_TRUE(detail->composeBody().isEmpty()) << "Bo never gets Liam's text";
        detail->setComposeBody(QStringLiteral("for Bo"));
        detail->disappear();
    }
    ASSERT_EQ(unsent().size(), 2) << "two drafts, not one updated twice";
    // Keyed by handle, so two drafts for the same person would collapse into one entry; the size
    // check above has already ruled out a single draft.
    QMap<QString, QString> bodies;
    for (const Draft &d : unsent())
        bodies.insert(d.to_handle, d.body);
    EXPECT_EQ(bodies.value("+447700900123"), QStringLiteral("for Liam"));
    EXPECT_EQ(bodies.value("+17700900123"), QStringLiteral("for Bo"));

    // Bo sends directly: only Bo's autosave goes.
    auto bo = open(boston);
    EXPECT_EQ(bo->composeBody(), QStringLiteral("for Bo"));
    // The draft goes because the composer is empty when the view disappears. Liam's draft has to
    // stay although his number has the same last ten digits.
    bo->setComposeBody(QString());
    bo->disappear();
    ASSERT_EQ(unsent().size(), 1);
    EXPECT_EQ(unsent().first().to_handle, QStringLiteral("+447700900123"));
    auto liam = open(london);
    EXPECT_EQ(liam->composeBody(), QStringLiteral("for Liam"));
}

TEST_F(DraftFiles, GroupChatsAndRefusalsWriteNothing)
{
    MessageConversation group = fileConversation("imessage-9", "chat123456", 9);
    // The group mark and not the handle or the missing thread is set apart here: the conversation
    // has thread 9 like any other, yet drafting is refused.
    group.recent.isGroup = true;
    {
        auto detail = open(group);
        EXPECT_FALSE(detail->allowsDrafting());
        detail->setComposeBody(QStringLiteral("for the group"));
        detail->disappear();
        EXPECT_TRUE(unsent().isEmpty()) << "no autosave for an iMessage group";
    }

    // Switched off before the transcript is opened; open() passes a callback that reads this
    // field, so the refusal below sees the new value.
    whatsappEnabled = false;
    auto wa = open(fileConversation("whatsapp-1", "15551234567@s.whatsapp.net", 0, Platform::WhatsApp));
    wa->setComposeBody(QStringLiteral("hola"));
    wa->stageDraft();
    EXPECT_EQ(wa->composeErrorText(),
        QStringLiteral("Turn on WhatsApp in Settings before sending a WhatsApp message."));
    EXPECT_EQ(wa->composeBody(), QStringLiteral("hola"));
    // The refused text is still in the composer at this point, and leaving must not save it as an
    // autosave either while WhatsApp is off.
    wa->disappear();
    EXPECT_TRUE(unsent().isEmpty());

    // The handle consists of blanks alone. The conversation does have a thread, but that does not
    // replace a recipient, so staging is refused and nothing is written.
    auto blank = open(fileConversation("imessage-3", "  ", 3));
    blank->setComposeBody(QStringLiteral("hi"));
    blank->stageDraft();
    EXPECT_EQ(blank->composeErrorText(), QStringLiteral("Recipient cannot be empty"));
    EXPECT_TRUE(unsent().isEmpty());
}

} // namespace
