/*
 * Tests how handles such as phone numbers and mail addresses become verdicts on whether they reach
 * iMessage. status() turns the handles into prefixed destinations, asks a lookup for numeric
 * statuses, and maps these back to the handles as they were given; an override can supply the
 * statuses instead. The lookup answers through a completion that may run at once, twice, late,
 * from another thread or never, and status() reports unknown for whatever it did not learn in
 * time. A scripted lookup plays these cases without a real service.
 */
#include "imessage/IDSCapability.h"

#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace zarvo;

namespace {

// An identity service under the test's control: it records each query and keeps the completion,
// which the test calls when and as often as it likes (or never).
class ScriptedLookup : public IDSLookup {
public:
    bool available = true;
    std::optional<StatusMap> answerAtOnce;
    std::optional<StatusMap> secondAnswer; // called right after the first

    bool start(const QStringList &destinations, Completion completion) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Recorded before the availability check, so a refused query still counts.
        queries.append(destinations);
        if (!available)
            return false;
        // Stored before any answer is given, so takePending() also works when start() answers at
        // once. Those answers run with the lock held, so a completion must not call back into
        // takePending(): one thread cannot lock a std::mutex twice.
        pending = completion;
        if (answerAtOnce)
            completion(*answerAtOnce);
        if (secondAnswer)
            completion(*secondAnswer);
        return true;
    }

    // Returns a copy and leaves pending set, so repeated calls give the same completion, empty
    // until start() has stored one. The lock is needed because start() may run on another thread.
    Completion takePending()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return pending;
    }

    std::mutex lock;
    QList<QStringList> queries;
    Completion pending;
};

using Verdicts = std::map<QString, IDSVerdict>;

} // namespace

TEST(IDSCapabilityTest, DestinationsTrimAndPrefixHandles)
{
    const struct {
        const char *handle;
        const char *destination;
    } cases[] = {
        { "+15551234567", "tel:+15551234567" },
        { "  +1 (555) 123-4567\n", "tel:+1 (555) 123-4567" },
        { "ann@example.com", "mailto:ann@example.com" },
        { " Ann@Example.com ", "mailto:Ann@Example.com" },
        { "tel:+15551234567", "tel:+15551234567" },
        { "mailto:ann@example.com", "mailto:ann@example.com" },
        { "12345", "tel:12345" },
        { "", "tel:" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(IDSCapability::destination(QString::fromUtf8(c.handle)), QString::fromUtf8(c.destination))
            << c.handle;
}

TEST(IDSCapabilityTest, StatusesTranslateToVerdictsKeyedByTheHandleAsGiven)
{
    // Status 1 means iMessage and 2 means not; 0, 3 and a destination absent from the map all give
    // unknown.
    const IDSCapability::StatusMap statuses = {
        { QStringLiteral("tel:+15550000001"), 1 },
        { QStringLiteral("tel:+15550000002"), 2 },
        { QStringLiteral("tel:+15550000000"), 0 },
        { QStringLiteral("mailto:ann@example.com"), 3 },
    };
    const QStringList handles = { QStringLiteral(" +15550000001 "), QStringLiteral("+15550000002"),
        QStringLiteral("+15550000000"), QStringLiteral("ann@example.com"), QStringLiteral("+15550000009"),
        QStringLiteral("+15550000002") };
    // Six handles give five entries, because +15550000002 occurs twice. The first key keeps its
    // surrounding spaces although its status is found under the trimmed destination.
    const Verdicts expected = {
        { QStringLiteral(" +15550000001 "), IDSVerdict::iMessage },
        { QStringLiteral("+15550000002"), IDSVerdict::notIMessage },
        { QStringLiteral("+15550000000"), IDSVerdict::unknown },
        { QStringLiteral("ann@example.com"), IDSVerdict::unknown },
        { QStringLiteral("+15550000009"), IDSVerdict::unknown },
    };
    EXPECT_EQ(IDSCapability::verdicts(statuses, handles), expected);

    auto lookup = std::make_shared<ScriptedLookup>();
    lookup->answerAtOnce = statuses;
    IDSCapability capability;
    capability.lookup = lookup;
    EXPECT_EQ(capability.status(handles), expected);
    ASSERT_EQ(lookup->queries.size(), 1);
    EXPECT_EQ(lookup->queries.first().first(), QStringLiteral("tel:+15550000001"));
}

TEST(IDSCapabilityTest, AnEmptyListAsksNothing)
{
    auto lookup = std::make_shared<ScriptedLookup>();
    IDSCapability capability;
    capability.lookup = lookup;
    bool overrideCalled = false;
    EXPECT_TRUE(capability.status({}).empty());
    capability.lookupOverride = [&](const QStringList &) {
        overrideCalled = true;
        return std::optional<IDSCapability::StatusMap>();
    };
    EXPECT_TRUE(capability.status({}).empty());
    EXPECT_TRUE(lookup->queries.isEmpty());
    EXPECT_FALSE(overrideCalled);
}

TEST(IDSCapabilityTest, TheOverrideGetsTheHandlesUnchangedAndAnswersByDestination)
{
    QStringList seen;
    IDSCapability capability;
    capability.lookupOverride = [&](const QStringList &handles) {
        seen = handles;
        return std::optional<IDSCapability::StatusMap>({ { QStringLiteral("mailto:ann@example.com"), 1 } });
    };
    const QStringList handles = { QStringLiteral(" ann@example.com"), QStringLiteral("+15551234567") };
    EXPECT_EQ(capability.status(handles),
        (Verdicts { { handles.at(0), IDSVerdict::iMessage }, { handles.at(1), IDSVerdict::unknown } }));
    EXPECT_EQ(seen, handles);

    capability.lookupOverride = [](const QStringList &) { return std::optional<IDSCapability::StatusMap>(); };
    EXPECT_EQ(capability.status(handles),
        (Verdicts { { handles.at(0), IDSVerdict::unknown }, { handles.at(1), IDSVerdict::unknown } }));
}

TEST(IDSCapabilityTest, WithoutAnIdentityServiceEveryHandleIsUnknown)
{
    const QStringList handles = { QStringLiteral("+15551234567"), QStringLiteral("+15551234567"),
        QStringLiteral("ann@example.com") };
    const Verdicts allUnknown
        = { { handles.at(0), IDSVerdict::unknown }, { handles.at(2), IDSVerdict::unknown } };

    EXPECT_EQ(IDSCapability().status(handles), allUnknown); // this platform's own back end

    auto lookup = std::make_shared<ScriptedLookup>();
    lookup->available = false;
    IDSCapability capability;
    capability.lookup = lookup;
    EXPECT_EQ(capability.status(handles), allUnknown);
    EXPECT_EQ(lookup->queries.size(), 1);
}

TEST(IDSCapabilityTest, OnlyTheFirstAnswerBeforeTheDeadlineCounts)
{
    const QStringList handles = { QStringLiteral("+15551234567") };
    const IDSCapability::StatusMap yes = { { QStringLiteral("tel:+15551234567"), 1 } };
    const IDSCapability::StatusMap no = { { QStringLiteral("tel:+15551234567"), 2 } };

    // No answer by the deadline (here at once): unknown; a late answer is dropped harmlessly.
    auto silent = std::make_shared<ScriptedLookup>();
    IDSCapability expired;
    expired.lookup = silent;
    expired.timeoutSeconds = 0;
    EXPECT_EQ(expired.status(handles), (Verdicts { { handles.at(0), IDSVerdict::unknown } }));
    ASSERT_TRUE(silent->takePending());
    // status() has already returned, so the completion must not depend on anything that lived only
    // during that call.
    silent->takePending()(yes);

    // Two answers: the first wins.
    auto twice = std::make_shared<ScriptedLookup>();
    twice->answerAtOnce = no;
    twice->secondAnswer = yes;
    IDSCapability capability;
    capability.lookup = twice;
    EXPECT_EQ(capability.status(handles), (Verdicts { { handles.at(0), IDSVerdict::notIMessage } }));

    // An empty answer (the service replied without data): unknown.
    twice->answerAtOnce = IDSCapability::StatusMap {};
    // Leaves the empty map as the only answer in the next call.
    twice->secondAnswer.reset();
    EXPECT_EQ(capability.status(handles), (Verdicts { { handles.at(0), IDSVerdict::unknown } }));
}

TEST(IDSCapabilityTest, AWorkerThreadWaitsForAnAnswerFromAnotherThread)
{
    auto lookup = std::make_shared<ScriptedLookup>();
    IDSCapability capability;
    capability.lookup = lookup;
    capability.timeoutSeconds = 60; // the answer comes long before
    const QStringList handles = { QStringLiteral("ann@example.com") };

    // launch::async forces a separate thread. A deferred task would not start before get(), and
    // the loop below would wait forever for a completion.
    auto verdicts = std::async(std::launch::async, [&] { return capability.status(handles); });
    IDSLookup::Completion completion;
    // Polls until start() has run on the worker and stored its completion. The answer then comes
    // from a third thread, neither the one waiting in status() nor the test's own.
    while (!(completion = lookup->takePending()))
        std::this_thread::yield();
    std::thread service([completion] { completion({ { QStringLiteral("mailto:ann@example.com"), 1 } }); });
    service.join();
    EXPECT_EQ(verdicts.get(), (Verdicts { { handles.at(0), IDSVerdict::iMessage } }));
}
