/*
 * Checks two jobs of the analytics client: deciding which events it records, and measuring how far
 * a drafted message was edited. A capture has to pass consent, the kill switches and a check of
 * its properties before it is kept in memory and handed to the sink. For drafts, staging writes a
 * small file with the length and hash of the text; consuming compares the final text with it,
 * answers none, light or heavy, and deletes the file. Staging and consuming must use the same root
 * folder and id to meet.
 */
#include "analytics/AnalyticsClient.h"

#include "core/Crypto.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace zarvo;
using zarvo::analytics::AnalyticsClient;

namespace {

// The id becomes the file name as it stands, so it has to pass the client's check for such names.
const QString kDraftID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// A set of properties that draftSent accepts in full. The first test expects all three back under
// their written names, such as edit_magnitude.
AnalyticsClient::Properties sentProperties()
{
    return { { AnalyticsProperty::transport, AnalyticsValue::string(QStringLiteral("imessage")) },
        { AnalyticsProperty::result, AnalyticsValue::string(QStringLiteral("success")) },
        { AnalyticsProperty::editMagnitude, AnalyticsValue::string(QStringLiteral("none")) } };
}

QString fingerprintFile(const QString &root, const QString &id)
{
    return QDir(root).filePath(QStringLiteral("analytics-draft-fingerprints/") + id);
}

// Makes the parent folder first, since opening a QFile does not create it. A failed assertion
// leaves just this helper, so the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(AnalyticsClientTest, RecordsAllowedCapturesOnlyWhileTheUserOptedIn)
{
    TempHome home;
    // A clock that stands still lets the timestamp be compared exactly.
    auto clock = std::make_shared<VirtualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    AnalyticsClient client(home.file(QStringLiteral(".orrin-mcp")), clock);
    QList<AnalyticsClient::Capture> sunk;
    client.setSink([&](const AnalyticsClient::Capture &capture) { sunk.append(capture); });

    client.safeCapture(AnalyticsEvent::draftSent, sentProperties());
    EXPECT_TRUE(client.captures().isEmpty()) << "off until the user opts in";

    // The capture made before this was dropped, not held back for later: opting in does not bring
    // it into the list.
    client.setUserEnabled(true);
    client.safeCapture(AnalyticsEvent::draftSent, sentProperties());
    // One property the event does not list, or one value outside the property's domain, drops the
    // whole event and not just that property. Of the four captures made here, two remain.
    client.safeCapture(AnalyticsEvent::draftStaged,
        { { AnalyticsProperty::result, AnalyticsValue::string(QStringLiteral("success")) } }); // not allowed
    client.safeCapture(AnalyticsEvent::draftDiscarded,
        { { AnalyticsProperty::source,
            AnalyticsValue::string(QStringLiteral("Claude")) } }); // not a domain value
    client.safeCapture(AnalyticsEvent::appLaunched);

    const QList<AnalyticsClient::Capture> captures = client.captures();
    ASSERT_EQ(captures.size(), 2);
    EXPECT_EQ(captures.at(0).event, AnalyticsEvent::draftSent);
    EXPECT_EQ(captures.at(0).properties,
        (AnalyticsVocabulary::Properties {
            { QStringLiteral("transport"), AnalyticsValue::string(QStringLiteral("imessage")) },
            { QStringLiteral("result"), AnalyticsValue::string(QStringLiteral("success")) },
            { QStringLiteral("edit_magnitude"), AnalyticsValue::string(QStringLiteral("none")) } }));
    EXPECT_EQ(captures.at(0).timestamp, clock->now());
    EXPECT_EQ(captures.at(1).event, AnalyticsEvent::appLaunched);
    // The sink gets the same captures as the list, in the same order.
    EXPECT_EQ(sunk, captures);

    client.setUserEnabled(false);
    client.safeCapture(AnalyticsEvent::appLaunched);
    // Opting out stops new captures but keeps those already recorded.
    EXPECT_EQ(client.captures().size(), 2);

    // A failing sink never reaches the caller; the capture stays recorded.
    client.setUserEnabled(true);
    client.setSink([](const AnalyticsClient::Capture &) { throw std::runtime_error("sink down"); });
    EXPECT_NO_THROW(client.safeCapture(AnalyticsEvent::settingsOpened));
    EXPECT_EQ(client.captures().size(), 3);
}

TEST(AnalyticsClientTest, TheKillSwitchesStopCapture)
{
    TempHome home;
    const QString root = home.file(QStringLiteral(".orrin-mcp"));
    AnalyticsClient client(root);
    client.setUserEnabled(true);

    // The variable stops capture when it is exactly "1". Other values, "true" included, leave it
    // on, and nullptr stands for an unset variable.
    const struct {
        const char *value;
        bool captured;
    } variable[] = { { "1", false }, { "0", true }, { "true", true }, { nullptr, true } };
    for (const auto &c : variable) {
        client.clearCaptures();
        // The setting lasts for one pass of the loop. The client was built earlier, so it has to
        // read the variable at each capture for these rows to hold.
        const ScopedEnv env(AnalyticsClient::kKillSwitchVariable, c.value);
        client.safeCapture(AnalyticsEvent::settingsOpened);
        EXPECT_EQ(client.captures().size(), c.captured ? 1 : 0) << (c.value ? c.value : "<unset>");
    }

    client.clearCaptures();
    // This switch is looked up at capture time too, as the path did not exist when the client was
    // built.
    QDir().mkpath(QDir(root).filePath(QStringLiteral("analytics.disabled"))); // a folder counts too
    client.safeCapture(AnalyticsEvent::settingsOpened);
    EXPECT_TRUE(client.captures().isEmpty());
}

TEST(AnalyticsClientTest, KeepsTheNewestCapturesAndIsSafeAcrossThreads)
{
    TempHome home;
    AnalyticsClient client(home.file(QStringLiteral(".orrin-mcp")));
    client.setUserEnabled(true);
    // The counter is atomic because the sink is reached from several threads.
    std::atomic<int> sunk { 0 };
    client.setSink([&](const AnalyticsClient::Capture &) { ++sunk; });

    constexpr int kThreads = 8;
    constexpr int kEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied, since the loop changes t while the threads run. Odd threads
        // send one event and even ones another.
        threads.emplace_back([&client, t] {
            for (int i = 0; i < kEach; ++i) {
                client.safeCapture(t % 2 ? AnalyticsEvent::draftSent : AnalyticsEvent::draftStaged,
                    { { AnalyticsProperty::transport, AnalyticsValue::string(QStringLiteral("whatsapp")) } });
                // Reading now and then while other threads write tests that the list can be copied
                // in the middle of captures.
                if (i % 10 == 0)
                    (void)client.captures();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // The sink sees all 8 * 100 = 800 captures, while the list stops at its limit. The next check
    // can hold only if that limit is at most 800.
    EXPECT_EQ(sunk.load(), kThreads * kEach);
    EXPECT_EQ(client.captures().size(), AnalyticsClient::kRecordLimit);
}

TEST(AnalyticsClientTest, AFingerprintHoldsOnlyTheLengthAndHash)
{
    TempHome home;
    const QString root = home.file(QStringLiteral(".orrin-mcp"));
    const AnalyticsClient client(root);
    const QString body
        = QStringLiteral("See you at 6 \U0001F44D\U0001F3FD cafe\u0301"); // two multi-code-point graphemes

    client.rememberStagedDraft(kDraftID, body);
    QFile file(fingerprintFile(root, kDraftID));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The length counts graphemes, what a reader sees as one character: 13 up to the emoji, 1 for
    // the thumb with its skin tone, 1 space and 4 for the word whose last letter carries a
    // combining accent, 19 in all.
    EXPECT_EQ(file.readAll(), QByteArray("19\n") + Crypto::sha256Hex(body.toUtf8()).toLatin1());
    // Group and others must not be able to read the file, although it holds no message text.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    // Ids that are not safe as file names write nothing, and consuming them answers nothing.
    for (const QString &unsafe : { QStringLiteral("draft_1"), QStringLiteral("0f8fad5g"),
             QStringLiteral("../x"), QString(), QString(65, QLatin1Char('a')) }) {
        // The underscore in "draft_1" and the g in "0f8fad5g" are not hex digits, "../x" would
        // leave the folder, the empty id names no file, and 65 characters is one too many.
        client.rememberStagedDraft(unsafe, body);
        EXPECT_FALSE(AnalyticsClient::consumeEditMagnitude(unsafe, body, root)) << unsafe.toStdString();
    }
    // Listing the folder shows that no unsafe id left a file there, under whatever name.
    EXPECT_EQ(
        QDir(QDir(root).filePath(QStringLiteral("analytics-draft-fingerprints"))).entryList(QDir::Files),
        QStringList { kDraftID });
    // 64 characters is still accepted, and so are capital letters.
    client.rememberStagedDraft(QString(64, QLatin1Char('A')), body);
    EXPECT_TRUE(QFileInfo::exists(fingerprintFile(root, QString(64, QLatin1Char('A')))));
}

TEST(AnalyticsClientTest, ConsumingComparesOnceAndForgettingDeletes)
{
    TempHome home;
    const QString root = home.file(QStringLiteral(".orrin-mcp"));
    const AnalyticsClient client(root);

    client.rememberStagedDraft(kDraftID, QStringLiteral("Running late, 10 minutes"));
    EXPECT_EQ(
        AnalyticsClient::consumeEditMagnitude(kDraftID, QStringLiteral("Running late, 10 minutes"), root),
        AnalyticsEditMagnitude::none);
    // Consuming deletes the file, so each staged draft is measured at most once; the second call
    // below has nothing to compare and gives no answer.
    EXPECT_FALSE(QFileInfo::exists(fingerprintFile(root, kDraftID)));
    EXPECT_FALSE(AnalyticsClient::consumeEditMagnitude(kDraftID, QStringLiteral("Running late"), root));

    client.rememberStagedDraft(kDraftID, QStringLiteral("first"));
    client.rememberStagedDraft(kDraftID, QStringLiteral("second")); // replaces
    // Were "first" still stored, this would come out as light and not none.
    EXPECT_EQ(AnalyticsClient::consumeEditMagnitude(kDraftID, QStringLiteral("second"), root),
        AnalyticsEditMagnitude::none);

    client.rememberStagedDraft(kDraftID, QStringLiteral("hello"));
    client.forgetStagedDraft(kDraftID);
    EXPECT_FALSE(AnalyticsClient::consumeEditMagnitude(kDraftID, QStringLiteral("hello"), root));
    client.forgetStagedDraft(kDraftID); // nothing to delete: ignored

    // The shared client and the one-argument form both use the storage home's analytics folder.
    AnalyticsClient::shared().rememberStagedDraft(kDraftID, QStringLiteral("hello"));
    EXPECT_TRUE(QFileInfo::exists(fingerprintFile(home.file(QStringLiteral(".orrin-mcp")), kDraftID)));
    // The texts differ by one character, 5 against 6, well within the limit for a light edit.
    EXPECT_EQ(AnalyticsClient::consumeEditMagnitude(kDraftID, QStringLiteral("hello!")),
        AnalyticsEditMagnitude::light);
}

TEST(AnalyticsClientTest, StoredFingerprintsOfOtherShapes)
{
    TempHome home;
    const QString root = home.file(QStringLiteral(".orrin-mcp"));
    const QString body = QString(50, QLatin1Char('x'));
    // Files written by hand, compared with a text of 50 characters. The first line must start with
    // a number, with or without a plus sign; the second is the hash. When the hash is missing or
    // different the text counts as changed, so equal lengths give light, while a stored 10 is 40
    // away and gives heavy.
    const struct {
        const char *name;
        QByteArray content;
        std::optional<AnalyticsEditMagnitude> expected;
    } cases[] = {
        { "only a length: changed, the lengths decide", "50", AnalyticsEditMagnitude::light },
        { "only a length, far off", "10", AnalyticsEditMagnitude::heavy },
        { "signed length", "+50\nnot-the-hash", AnalyticsEditMagnitude::light },
        { "the same hash", "50\n" + Crypto::sha256Hex(body.toUtf8()).toLatin1(),
            AnalyticsEditMagnitude::none },
        { "empty file", "", std::nullopt },
        { "not a number", "fifty\nabc", std::nullopt },
        { "blank before the number", " 50\nabc", std::nullopt },
    };
    for (const auto &c : cases) {
        // The file is written anew for each row, because the row before has consumed it.
        writeFile(fingerprintFile(root, kDraftID), c.content);
        EXPECT_EQ(AnalyticsClient::consumeEditMagnitude(kDraftID, body, root), c.expected) << c.name;
        EXPECT_FALSE(QFileInfo::exists(fingerprintFile(root, kDraftID)))
            << c.name << ": consumed whatever it held";
    }
}

TEST(AnalyticsClientTest, EditMagnitudeThresholds)
{
    // The limit is 20 characters or a fifth of the original length, whichever is larger, and a
    // difference equal to the limit is still light. From 50 to 70 is 20, light; to 71 is 21,
    // heavy. For 104 a fifth is 20.8, so 21 is heavy; for 105 it is 21, so 21 is light.
    const struct {
        qint64 original;
        qint64 current;
        // Equal lengths alone do not mean an unchanged text: 300 to 300 is light unless this flag
        // is set, which gives none.
        bool unchanged;
        AnalyticsEditMagnitude expected;
    } cases[] = {
        { 50, 71, false, AnalyticsEditMagnitude::heavy },
        { 50, 70, false, AnalyticsEditMagnitude::light },
        { 50, 29, false, AnalyticsEditMagnitude::heavy },
        { 100, 120, false, AnalyticsEditMagnitude::light },
        { 100, 121, false, AnalyticsEditMagnitude::heavy },
        { 104, 125, false, AnalyticsEditMagnitude::heavy },
        { 105, 126, false, AnalyticsEditMagnitude::light },
        { 300, 300, false, AnalyticsEditMagnitude::light },
        { 300, 300, true, AnalyticsEditMagnitude::none },
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnalyticsClient::editMagnitude(c.original, c.current, c.unchanged), c.expected)
            << c.original << " -> " << c.current;
}
