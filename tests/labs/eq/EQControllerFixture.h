/*
 * Gives the controller tests one wired set of parts: a temporary home, in-memory settings and key
 * storage, a usage ledger on a virtual clock, and a loopback server that answers for both AI
 * hosts. A test writes chats, and a key where it needs one, then builds a controller and drives it
 * through helpers that wait for a finish signal and turn it into a bool. The controller gets raw
 * pointers to several members, so it must not outlive the fixture.
 */
#pragma once

#include "EQFixture.h"
#include "aiusage/AIUsageLedger.h"
#include "analytics/AnalyticsClient.h"
#include "labs/eq/EQController.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/ChatDbBuilder.h"
#include "support/LoopbackHttpServer.h"
#include "support/VirtualClock.h"

#include <QSignalSpy>
#include <QThreadPool>

namespace zarvo::eqtest {

// A controller over a fixture home, the loopback vendor, an in-memory key store and a usage
// ledger on virtual time.
class EQControllerFixture : public ::testing::Test {
protected:
    EQControllerFixture()
    {
        EXPECT_TRUE(server.start());
        analytics.setUserEnabled(true);
        AIUsageLedger::Options options;
        options.filePath = home.dir.filePath(".orrin-mcp/ai-usage.json");
        // The ledger runs on the clock that controllers use by default. UTC keeps month limits
        // independent of the machine: midnight on 1 May would still be April in a zone behind UTC.
        options.clock = &clock;
        options.timeZone = QTimeZone::utc();
        ledger = std::make_unique<AIUsageLedger>(options);
    }

    // Ana: 100 readable messages up to a day ago; Ben: 30, all over a year old.
    void writeChats()
    {
        ChatDbBuilder db(home.paths.chatDatabase);
        db.begin();
        const auto ana = db.addDirectChat("+15550100001", "iMessage", QStringLiteral("Ana"));
        // One message an hour, oldest first: "ana 0" is 99 hours older than "ana 99", which lands
        // exactly one day before kNow.
        for (int i = 0; i < 100; ++i)
            db.addText(ana, QStringLiteral("ana %1").arg(i), daysAgo(1).addSecs(-3600 * (99 - i)), i % 3 == 0);
        const auto ben = db.addDirectChat("+15550100002", "iMessage", QStringLiteral("Ben"));
        for (int i = 0; i < 30; ++i)
            db.addText(ben, QStringLiteral("ben %1").arg(i), daysAgo(400).addSecs(-3600 * (29 - i)), i % 2 == 0);
        db.commit();
    }

    // A failed assertion returns from this helper only, so the calling test would go on without a
    // key.
    void saveKey(VadivozArireProvider provider = VadivozArireProvider::Anthropic)
    {
        ASSERT_FALSE(keychain.saveAPIKey(QStringLiteral("sk-test"), provider));
    }

    // On the fixture's clock, or on another one.
    std::unique_ptr<EQController> makeController(const Clock *on = nullptr)
    {
        EQController::Dependencies deps;
        deps.paths = home.paths;
        deps.preferences = &preferences;
        deps.ledger = ledger.get();
        deps.analytics = &analytics;
        deps.hosts.anthropic = server.baseUrl();
        deps.hosts.openAI = server.baseUrl();
        deps.pool = &pool;
        deps.clock = on ? on : &clock;
        return std::make_unique<EQController>(std::move(deps));
    }

    // The spy is attached before the load starts, so even a signal sent at once is counted. A
    // timeout and a failed load both give false.
    bool loadPeople(EQController &c)
    {
        QSignalSpy done(&c, &EQController::peopleLoadFinished);
        c.loadPeople();
        return eventually([&] { return done.size() == 1; }, 30000) && done.first().first().toBool();
    }

    // Starts a run and waits for it to end; true when it published a report.
    bool runReport(EQController &c, const std::optional<EQPerson> &person, const QString &relationship,
        EQContextDepth depth, const QString &prompt)
    {
        QSignalSpy done(&c, &EQController::reportRunFinished);
        c.generate(person, relationship, depth, prompt);
        // A refused request is not busy when generate returns, so there is no run to wait for.
        // This relies on a started run still being busy at that point.
        if (!c.isBusy())
            return false;
        if (!eventually([&] { return done.size() == 1; }, 30000))
            return false;
        return done.first().first().toBool();
    }

    QStringList captureNames() const
    {
        QStringList names;
        for (const AnalyticsClient::Capture &capture : analytics.captures())
            names.append(toString(capture.event));
        return names;
    }

    // Reads the newest capture only. No capture, a missing property and a value that is not text
    // all give an empty string.
    QString lastProperty(AnalyticsProperty property) const
    {
        const QList<AnalyticsClient::Capture> captures = analytics.captures();
        if (captures.isEmpty())
            return {};
        const auto it = captures.last().properties.find(toString(property));
        return it == captures.last().properties.end() || !it->second.text() ? QString() : *it->second.text();
    }

    static QByteArray anthropicReply(const std::string &text)
    {
        return QByteArray::fromStdString(nlohmann::json({ { "content",
                                                              nlohmann::json::array({ { { "type", "text" }, { "text", text } } }) },
            { "usage", { { "input_tokens", 30000 }, { "output_tokens", 900 } } } })
                                             .dump());
    }

    // Declared first because the analytics folder and the ledger file are placed below it.
    Home home;
    VirtualClock clock { kNow };
    InMemoryDefaults defaults;
    InMemorySecretStore secrets;
    VadivozArireKeychain keychain { secrets };
    LabModelPreferences preferences { defaults, keychain };
    std::unique_ptr<AIUsageLedger> ledger;
    AnalyticsClient analytics { home.dir.filePath("analytics") };
    LoopbackHttpServer server;
    // Declared last, so destroyed first: a QThreadPool waits for its tasks on destruction, while
    // the members above still exist.
    QThreadPool pool;
};

} // namespace zarvo::eqtest
