#pragma once

#include "analytics/AnalyticsClient.h"
#include "core/Crypto.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DeliveryRecordAuthenticator.h"
#include "drafts/DraftSender.h"
#include "drafts/DraftStore.h"
#include "drafts/SendFailureLog.h"
#include "drafts/SendLock.h"
#include "platform/InMemorySecretStore.h"
#include "support/DraftFileBuilder.h"
#include "support/FakeExecutables.h"
#include "support/FakeOsascriptHarness.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

namespace zarvo::drafttest {

inline const QString kLocalDevice = QStringLiteral("mac-local-0001");
inline const QString kOtherDevice = QStringLiteral("mac-other-0002");
inline const QString kStagedAt = QStringLiteral("2026-05-31T10:00:00.000Z");
// The device secret of the tests' secret store, so a helper process can hold the same one.
inline const QByteArray kDeviceSecretHex = "3f1c0b7a9e2d4c6b8a0f1e3d5c7b9a8f6e4d2c0b1a3f5e7d9c8b6a4f2e0d1c3b";

// The secret store of a restarted application: the device secret it finds is the one the
// earlier run used.
inline void holdDeviceSecret(InMemorySecretStore &store)
{
    (void)store.set(QString::fromLatin1(ApprovalAuthenticator::kService),
        QString::fromLatin1(ApprovalAuthenticator::kAccount), QByteArray::fromHex(kDeviceSecretHex));
}

// A delivery record as the tests compare it: without the application's tag.
inline nlohmann::ordered_json withoutTag(nlohmann::ordered_json record)
{
    if (record.is_object())
        record.erase("record_tag");
    return record;
}

inline std::string str(const QString &text)
{
    return text.toStdString();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline nlohmann::ordered_json readJson(const QString &path)
{
    return nlohmann::ordered_json::parse(readBytes(path).toStdString(), nullptr, false);
}

// The delivery record as the sender writes it: the part in flight is null when there is none.
inline nlohmann::ordered_json progress(
    qint64 count, bool bodySent, std::optional<QString> ambiguous = std::nullopt)
{
    nlohmann::ordered_json record = DraftFileBuilder::deliveryProgress(count, bodySent, ambiguous);
    if (!ambiguous)
        record["ambiguous_part"] = nullptr;
    return record;
}

// A storage home with drafts, the osascript stand-in and a sender wired to both. Everything the
// sender reports (after-send notices, analytics captures, delivery-record writes) is kept for the
// test.
class DraftSenderFixture : public ::testing::Test {
public:
    DraftSenderFixture()
        : fake(home.file(QStringLiteral("fake")))
        , files(home.path())
    {
        home.mkdir(QStringLiteral("Library/Messages")); // where Messages keeps its send spool
        holdDeviceSecret(secrets);
    }

    // The environment every test starts from; tests change it before calling sender().
    DraftSender::Environment baseEnvironment()
    {
        DraftSender::Environment env;
        env.home = home.path();
        env.localDeviceID = [] { return std::optional<QString>(kLocalDevice); };
        env.appleScript = AppleScriptSender::Options { fakeOsascriptPath(), AppleScriptSender::kWatchdogMs };
        env.clock = &clock;
        env.didSend = [this](const QVariantMap &info) {
            std::lock_guard guard(mutex);
            notices.push_back(info);
        };
        analyticsClient.setUserEnabled(true);
        env.analytics = &analyticsClient;
        env.deliveryRecords = &records;
        env.approvals = &approvals;
        return env;
    }

    DraftSender &sender()
    {
        if (!m_sender)
            m_sender = std::make_unique<DraftSender>(env);
        return *m_sender;
    }

    // Writes the draft file and gives the draft as the review bubble would hold it.
    Draft stage(const DraftFileFields &fields)
    {
        const QString path = files.write(fields);
        auto draft = DraftStore::readDraftFile(path);
        EXPECT_TRUE(draft.has_value()) << str(path);
        return draft.value_or(Draft {});
    }

    DraftFileFields fields(const QString &id, const QString &toHandle = QStringLiteral("+15551230001"),
        const QString &body = QStringLiteral("See you at 8"))
    {
        return DraftFileBuilder::minimal(id, toHandle, body, kStagedAt);
    }

    // Writes a managed snapshot for the draft and gives its attachment record.
    nlohmann::ordered_json snapshot(const QString &draftId, const QByteArray &content)
    {
        const QString asset = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString folder = home.mkdir(QStringLiteral(".orrin-mcp/draft-attachments/") + draftId);
        const QString path = folder + QLatin1Char('/') + asset + QStringLiteral(".png");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        return DraftFileBuilder::attachment(path, QStringLiteral("photo.png"), QStringLiteral("image/png"),
            content.size(), asset, Crypto::sha256Hex(content));
    }

    // Keeps the delivery record as it stands in the file after every write of the send, without
    // its tag, which must prove it the application's own.
    void recordProgressWrites()
    {
        env.deliveryRecordWritten = [this](const QString &id) {
            EXPECT_TRUE(recordIsOwn(id)) << str(id);
            written.push_back(recordIn(id));
        };
    }

    // The draft file's delivery record without its tag (null when there is none).
    nlohmann::ordered_json recordIn(const QString &id) const
    {
        return withoutTag(readJson(draftPath(id)).value("delivery_progress", nlohmann::ordered_json()));
    }

    // Whether the draft file's record carries the application's valid tag for the draft as it
    // stands.
    bool recordIsOwn(const QString &id) const
    {
        const auto draft = DraftStore::readDraftFile(draftPath(id));
        return draft && DeliveryRecordAuthenticator(approvals).isOwn(*draft);
    }

    // Takes the staged draft's delivery record as one the sender wrote in this run, the only kind
    // it believes.
    void recordAsWrittenBySender(const Draft &draft)
    {
        ASSERT_TRUE(draft.delivery_progress.has_value());
        records.remember(draftPath(draft.id), draft.deliveryPayloadDigest(), *draft.delivery_progress);
    }

    QString draftPath(const QString &id) const { return DraftSender::iMessageDraftURL(id, home.path()); }
    QString lockPath(const QString &id) const
    {
        return SendLock::lockPath(home.file(QStringLiteral(".orrin-mcp/locks")), id);
    }
    bool lockExists(const QString &id) const { return QFile::exists(lockPath(id)); }

    std::vector<nlohmann::json> failureLines() const
    {
        std::vector<nlohmann::json> out;
        for (const QByteArray &line :
            readBytes(home.file(QStringLiteral(".orrin-mcp/logs/send-failures.log"))).split('\n')) {
            if (!line.isEmpty())
                out.push_back(nlohmann::json::parse(line.toStdString(), nullptr, false));
        }
        return out;
    }

    std::vector<std::string> callKinds() const
    {
        std::vector<std::string> out;
        for (const auto &call : fake.calls())
            out.push_back(call.value("kind", std::string()));
        return out;
    }

    QStringList spoolEntries() const
    {
        return QDir(home.file(QStringLiteral("Library/Messages/ZarvoSendSpool")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    size_t noticeCount()
    {
        std::lock_guard guard(mutex);
        return notices.size();
    }

    TempHome home;
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeOsascriptHarness fake;
    DraftFileBuilder files;
    VirtualClock clock { QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC) };
    AnalyticsClient analyticsClient { home.file(QStringLiteral(".orrin-mcp")) };
    std::mutex mutex;
    std::vector<QVariantMap> notices;
    DeliveryRecordLedger records;
    std::vector<nlohmann::ordered_json> written; // see recordProgressWrites()
    // Built from the members above, so it comes after them.
    DraftSender::Environment env = baseEnvironment();

    // The "draft_sent" captures as (transport, result, edit magnitude or "-").
    std::vector<std::array<QString, 3>> sentCaptures() const
    {
        std::vector<std::array<QString, 3>> out;
        for (const auto &capture : analyticsClient.captures()) {
            EXPECT_EQ(capture.event, AnalyticsEvent::draftSent);
            const auto text = [&](const char *key) {
                const auto found = capture.properties.find(QString::fromLatin1(key));
                return found != capture.properties.end() && found->second.text() ? *found->second.text()
                                                                                 : QStringLiteral("-");
            };
            out.push_back({ text("transport"), text("result"), text("edit_magnitude") });
        }
        return out;
    }

private:
    std::unique_ptr<DraftSender> m_sender;
};

} // namespace zarvo::drafttest
