/*
 * Checks how a reaction is set on a message through the accessibility tree of the Messages
 * application. A call first validates its input, opens the conversation, waits for the
 * application, then finds the window and the one matching bubble and performs the action named for
 * the emoji. The fake driver supplies the tree and records what was opened and performed, and the
 * virtual scheduler supplies the time, so retries and limits can be tested to the millisecond.
 * Driver and test must share one scheduler, or the answers of the driver would not come as the
 * clock is moved.
 */
#include "imessage/IMessageTapbackAutomation.h"

#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QHash>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::IMessageTapbackAutomation;
using Kind = AutomationError::Kind;

namespace {

// An accessibility tree held in memory: each element has string attributes, children, a parent
// and action names.
class FakeAccessibilityDriver final : public AccessibilityDriver {
public:
    // The order of the fields matters, because the helpers below fill a Node by position: strings,
    // children, parent, actions.
    struct Node {
        QHash<QString, QString> strings;
        QList<AccessibilityElement> children;
        AccessibilityElement parent;
        QStringList actions;
    };

    explicit FakeAccessibilityDriver(Scheduler &scheduler)
        : m_scheduler(scheduler)
    {
        // Done in the body, when the node table and the id counter are initialised; both are
        // declared after the scheduler, with the counter last.
        m_app = add({});
    }

    bool trusted = true;
    bool opens = true;
    bool running = true;
    int prompts = 0;
    // The code that performAction returns. 0 stands for success, and another value must reach the
    // caller in the error.
    int performResult = 0;
    QList<QUrl> opened;
    // Holds attempts, including those that performResult makes fail.
    QList<std::pair<AccessibilityElement, QString>> performed;

    // Links both ways: the new node stores its parent, and the parent lists the new node among its
    // children in the order of the calls. The parent must have been added before, or operator[]
    // would create an empty node for it.
    AccessibilityElement add(Node node, AccessibilityElement parent = {})
    {
        const AccessibilityElement e { m_nextId++ };
        node.parent = parent;
        m_nodes.insert(e.id, node);
        if (parent.isValid())
            m_nodes[parent.id].children << e;
        return e;
    }
    // A window has no parent and is not a child of the application element. It is reached only
    // through AXWindows, in the order in which windows were added.
    AccessibilityElement addWindow(const QString &title)
    {
        const AccessibilityElement w = add({ { { QStringLiteral("AXTitle"), title } }, {}, {}, {} });
        m_windows << w;
        return w;
    }
    // A bubble inside a container, as the conversation shows it.
    AccessibilityElement addBubble(AccessibilityElement under, const QString &text, bool outgoing,
        QStringList actions = { QStringLiteral("Heart"), QStringLiteral("Thumbs up") })
    {
        // The direction of a message is stated only here, by the start of the row's description;
        // the bubble itself carries just the text.
        const AccessibilityElement row = add({ { { QStringLiteral("AXDescription"),
                                                   outgoing ? QStringLiteral("Your iMessage, ") + text
                                                            : QStringLiteral("Message from Ann, ") + text } },
                                                 {}, {}, {} },
            under);
        // An extra level between row and bubble, so the direction cannot be read from the direct
        // parent and the search has to climb further.
        const AccessibilityElement group = add({}, row);
        return add({ { { QStringLiteral("AXRole"), QStringLiteral("AXTextArea") },
                         { QStringLiteral("AXIdentifier"), QStringLiteral("CKBalloonTextView") },
                         { QStringLiteral("AXValue"), text } },
                       {}, {}, actions },
            group);
    }

    bool isAvailable() const override { return true; }
    // Counts only the calls that would show the permission prompt to the user.
    bool isProcessTrusted(bool prompt) override
    {
        prompts += prompt ? 1 : 0;
        return trusted;
    }
    void openInBackground(const QUrl &url, std::function<void(bool)> done) override
    {
        opened << url;
        // Answers through the scheduler even at no delay, so the callback never runs inside the
        // call. The value of opens is read when the callback runs, not when the URL is opened.
        m_scheduler.schedule(0, [this, done] { done(opens); });
    }
    // Knows the Messages bundle identifier alone, and gives no process while running is false, as
    // for an application that has not started.
    std::optional<qint64> runningApplication(const QString &bundleIdentifier) const override
    {
        if (running && bundleIdentifier == QLatin1String(kMessagesBundleIdentifier))
            return 4242;
        return std::nullopt;
    }
    AccessibilityElement applicationElement(qint64 pid) const override
    {
        return pid == 4242 ? m_app : AccessibilityElement {};
    }
    // An unknown element or a missing attribute gives an empty value, not an error.
    AccessibilityValue attribute(AccessibilityElement element, const QString &name) const override
    {
        const auto it = m_nodes.constFind(element.id);
        if (it == m_nodes.constEnd())
            return {};
        if (element == m_app && name == QLatin1String("AXWindows"))
            return m_windows;
        if (name == QLatin1String("AXChildren"))
            return it->children;
        if (name == QLatin1String("AXParent")) {
            // An element without a parent gives an empty value and not an invalid element, which
            // ends a climb towards the root.
            if (it->parent.isValid())
                return it->parent;
            return {};
        }
        if (it->strings.contains(name))
            return it->strings.value(name);
        return {};
    }
    QStringList actionNames(AccessibilityElement element) const override
    {
        // value() gives a default node for an unknown id, so the list is then empty and no node is
        // created.
        return m_nodes.value(element.id).actions;
    }
    int performAction(AccessibilityElement element, const QString &action) override
    {
        performed << std::pair { element, action };
        return performResult;
    }

private:
    Scheduler &m_scheduler;
    QHash<quint64, Node> m_nodes;
    QList<AccessibilityElement> m_windows;
    AccessibilityElement m_app;
    quint64 m_nextId = 1;
};

ContextMessage tapbackMessage(std::optional<QString> body, bool fromMe)
{
    ContextMessage m;
    m.body = std::move(body);
    m.from_me = fromMe;
    return m;
}

// Success is an empty error, so finished is needed to tell it from a call that has not answered.
struct Outcome {
    bool finished = false;
    std::optional<AutomationError> error;
};

// Runs one reaction to its end and returns the answer. The callback writes to locals of this
// function, so the call has to be over before it returns.
Outcome react(FakeAccessibilityDriver &driver, VirtualScheduler &scheduler, const ContextMessage &m,
    const QString &emoji = QStringLiteral(u"\u2764\uFE0F"), bool group = false,
    const QString &handle = QStringLiteral("+14155550100"))
{
    QObject context;
    Outcome outcome;
    sendReaction(driver, scheduler, &context, handle, QStringLiteral("Ann Lee"), m, emoji, group,
        [&](std::optional<AutomationError> error) {
            outcome.finished = true;
            outcome.error = error;
        });
    // The answer must come later than the call, even for input refused at once, so that callers
    // need not handle a callback during their own call.
    EXPECT_FALSE(outcome.finished) << "answered from inside the call";
    // Virtual time, so the minute costs nothing; it is meant to outlast the retries, and tests
    // that need the exact moment call sendReaction themselves.
    scheduler.advance(60'000);
    return outcome;
}

} // namespace

// The order is group, body, emoji, permission, handle. Each case also breaks what is checked after
// it: the group case has a blank body, no emoji, no permission and no handle, and must still
// report the group. Swapping two checks would therefore change an expected error.
TEST(IMessageTapbackAutomationTest, ChecksComeInOrderBeforeAnythingIsOpened)
{
    const struct {
        const char *what;
        bool group;
        std::optional<QString> body;
        QString emoji;
        bool trusted;
        QString handle;
        AutomationError error;
    } cases[] = {
        { "group before all", true, QString(), QString(), false, QString(), { Kind::UnsupportedGroup } },
        { "blank body", false, QStringLiteral("  \n"), QString(), false, QString(), { Kind::MissingBody } },
        { "no body", false, std::nullopt, QString(), false, QString(), { Kind::MissingBody } },
        { "blank emoji", false, QStringLiteral("hi"), QStringLiteral(" "), false, QString(),
            { Kind::UnsupportedEmoji, QStringLiteral(" ") } },
        { "no grant", false, QStringLiteral("hi"), QStringLiteral("x"), false, QString(),
            { Kind::AccessibilityPermissionRequired } },
        { "blank handle", false, QStringLiteral("hi"), QStringLiteral("x"), true, QStringLiteral("  "),
            { Kind::BadConversationURL } },
    };
    for (const auto &c : cases) {
        VirtualScheduler scheduler;
        FakeAccessibilityDriver driver(scheduler);
        driver.trusted = c.trusted;
        const Outcome outcome
            = react(driver, scheduler, tapbackMessage(c.body, false), c.emoji, c.group, c.handle);
        EXPECT_EQ(outcome.error, c.error) << c.what;
        EXPECT_TRUE(driver.opened.isEmpty()) << c.what;
        // Allows none or one, since the checks that come before the permission need not ask for
        // it.
        EXPECT_LE(driver.prompts, 1) << c.what;
    }
}

TEST(IMessageTapbackAutomationTest, OpeningAndLaunchFailures)
{
    VirtualScheduler scheduler;
    FakeAccessibilityDriver driver(scheduler);
    driver.opens = false;
    EXPECT_EQ(react(driver, scheduler, tapbackMessage(QStringLiteral("hi"), false)).error,
        AutomationError { Kind::BadConversationURL });
    // One entry only: a failed open is reported and not tried again.
    EXPECT_EQ(driver.opened, QList<QUrl>({ QUrl(QStringLiteral("imessage:+14155550100")) }));

    driver.opens = true;
    driver.running = false;
    QObject context;
    std::optional<AutomationError> error;
    bool finished = false;
    // Called directly, because react moves the clock by a minute at once and would hide the moment
    // of the answer.
    sendReaction(driver, scheduler, &context, QStringLiteral("+14155550100"), std::nullopt,
        tapbackMessage(QStringLiteral("hi"), false), QStringLiteral("x"), false, [&](auto e) {
            finished = true;
            error = e;
        });
    // One millisecond short of 20 steps, then the last one: the wait for the application must end
    // exactly there, neither earlier nor later.
    scheduler.advance(20 * kStepMs - 1);
    EXPECT_FALSE(finished);
    scheduler.advance(1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(error, AutomationError { Kind::MessagesDidNotLaunch });
}

TEST(IMessageTapbackAutomationTest, ReactsToTheOneBubbleInTheRightDirection)
{
    VirtualScheduler scheduler;
    FakeAccessibilityDriver driver(scheduler);
    driver.addWindow(QStringLiteral("Bo Ng")); // another conversation first
    // Differs from the target name "Ann Lee" in case and accent, and must match all the same.
    const AccessibilityElement window = driver.addWindow(QStringLiteral("ANN LÉE"));
    // The same text in the other direction. Without the check of direction this bubble would make
    // the target ambiguous.
    driver.addBubble(window, QStringLiteral("See you at 6"), false);
    // "Heartbeat" comes first and must not pass for "Heart", so the name has to be compared up to
    // the end of its line. The second entry is the expected one, and it is performed with its full
    // raw text, not the shortened name.
    const AccessibilityElement mine = driver.addBubble(window, QStringLiteral("See you at 6"), true,
        { QStringLiteral("Name:Heartbeat\n"), QStringLiteral("Name:Heart\nx-action"),
            QStringLiteral("Heart") });

    // The blanks around the body are not in the bubble, so the comparison has to trim them.
    EXPECT_EQ(
        react(driver, scheduler, tapbackMessage(QStringLiteral(" See you at 6 "), true)).error, std::nullopt);
    ASSERT_EQ(driver.performed.size(), 1);
    EXPECT_EQ(driver.performed.first().first, mine);
    EXPECT_EQ(driver.performed.first().second, QStringLiteral("Name:Heart\nx-action"));

    // The message is now the incoming one, whose actions include "Heart". The action is found and
    // tried, and the driver's code must come back unchanged.
    driver.performResult = -25205;
    EXPECT_EQ(react(driver, scheduler, tapbackMessage(QStringLiteral("See you at 6"), false)).error,
        (AutomationError { Kind::ActionFailed, QString(), -25205 }));
    // This emoji has no name in the table and stands for itself, which the bubble does not offer.
    // performResult still holds a failure, so getting ActionUnavailable shows that nothing was
    // performed.
    EXPECT_EQ(react(driver, scheduler, tapbackMessage(QStringLiteral("See you at 6"), false),
                  QStringLiteral(u"\U0001F525"))
                  .error,
        (AutomationError { Kind::ActionUnavailable, QStringLiteral(u"\U0001F525") }));
}

TEST(IMessageTapbackAutomationTest, RefusesToGuessOrToReachPastTheBudget)
{
    {
        VirtualScheduler scheduler;
        FakeAccessibilityDriver driver(scheduler);
        // The window title is a number, as for a person without a contact name, so it matches by
        // the digits of the handle and not by "Ann Lee".
        const AccessibilityElement window = driver.addWindow(QStringLiteral("(415) 555-0100"));
        driver.addBubble(window, QStringLiteral("ok"), false);
        // Two bubbles equal in text and direction. Nothing tells them apart, so the reaction is
        // refused instead of going to the first or the last.
        driver.addBubble(window, QStringLiteral("ok"), false);
        EXPECT_EQ(react(driver, scheduler, tapbackMessage(QStringLiteral("ok"), false)).error,
            AutomationError { Kind::AmbiguousTarget });
        EXPECT_TRUE(driver.performed.isEmpty());
    }
    {
        // Another conversation on screen: every attempt fails, 23 pauses in all.
        VirtualScheduler scheduler;
        FakeAccessibilityDriver driver(scheduler);
        driver.addBubble(driver.addWindow(QStringLiteral("Bo Ng")), QStringLiteral("ok"), false);
        QObject context;
        std::optional<AutomationError> error;
        bool finished = false;
        sendReaction(driver, scheduler, &context, QStringLiteral("+14155550100"), QStringLiteral("Ann"),
            tapbackMessage(QStringLiteral("ok"), false), QStringLiteral("x"), false, [&](auto e) {
                finished = true;
                error = e;
            });
        // The failure must not come before the 23rd pause is over, which shows that the attempts
        // go on for the whole time.
        scheduler.advance(23 * kStepMs - 1);
        EXPECT_FALSE(finished);
        scheduler.advance(1);
        EXPECT_EQ(error, AutomationError { Kind::TargetNotVisible });
    }
    // The bubble as element 8000 of the walk is seen; as element 8001 it is not.
    for (const int fillers : { kNodeBudget - 4, kNodeBudget - 3 }) {
        // The window counts as one element, then come the fillers, row, group and bubble, so the
        // bubble has the number fillers + 4. With kNodeBudget - 4 fillers it is the last element
        // within the budget, and with one more it lies just outside. The fillers are added first
        // because the walk follows the order of the children.
        VirtualScheduler scheduler;
        FakeAccessibilityDriver driver(scheduler);
        const AccessibilityElement window = driver.addWindow(QStringLiteral("Ann Lee"));
        for (int i = 0; i < fillers; ++i)
            driver.add({}, window);
        driver.addBubble(window, QStringLiteral("ok"), false); // row, group, bubble
        const auto error = react(driver, scheduler, tapbackMessage(QStringLiteral("ok"), false)).error;
        if (fillers == kNodeBudget - 4)
            EXPECT_EQ(error, std::nullopt);
        else
            EXPECT_EQ(error, AutomationError { Kind::TargetNotVisible });
    }
}

TEST(IMessageTapbackAutomationTest, TitleAndEmojiTables)
{
    // Names are compared after folding case, accents, full-width letters and outer blanks. For
    // numbers one digit string must end with the other: 4155550100 ends 14155550100, and so does
    // 5550100. At least seven digits are needed, so 555010 fails even against itself. A blank
    // title matches nothing, not even an empty name.
    const struct {
        const char *title;
        std::optional<QString> name;
        const char *handle;
        bool matches;
    } titles[] = {
        { "Zoë Brandt", QStringLiteral("zoe brandt"), "+14155550100", true },
        { "  ＡＮＮ ", QStringLiteral("Ann"), "x", true }, // full-width letters
        { "ann@example.com", std::nullopt, "Ann@Example.com", true },
        { "(415) 555-0100", std::nullopt, "+1 415 555 0100", true }, // one ends with the other
        { "555-0100", std::nullopt, "+1 415 555 0100", true },
        { "555-010", std::nullopt, "555010", false }, // six digits
        { "+1 415 555 0199", std::nullopt, "+1 415 555 0100", false },
        { "  ", QStringLiteral(""), "", false },
        { "Bo Ng", QStringLiteral("Ann"), "+14155550100", false },
    };
    for (const auto &t : titles) {
        EXPECT_EQ(
            conversationTitleMatchesTarget(QString::fromUtf8(t.title), t.name, QString::fromUtf8(t.handle)),
            t.matches)
            << t.title;
    }

    // Known emoji give the English action name and others stand for themselves after trimming. The
    // match is exact, so a heart without its variation selector U+FE0F is not "Heart". Blank text
    // gives no name.
    const struct {
        const char16_t *emoji;
        std::optional<QString> action;
    } emojis[] = {
        { u"\u2764\uFE0F", QStringLiteral("Heart") },
        { u"\U0001F44D", QStringLiteral("Thumbs up") },
        { u"\U0001F44E", QStringLiteral("Thumbs down") },
        { u"\U0001F602", QStringLiteral("Ha ha!") },
        { u"\u203C\uFE0F", QStringLiteral("Exclamation mark") },
        { u"\u2753", QStringLiteral("Question mark") },
        { u"\u2764", QStringLiteral(u"\u2764") }, // no variation selector: its own name
        { u" \U0001F525 ", QStringLiteral(u"\U0001F525") },
        { u" \n", std::nullopt },
    };
    for (const auto &e : emojis)
        EXPECT_EQ(actionName(QString::fromUtf16(e.emoji)), e.action);

    // Blanks are removed before the URL is formed, and a handle without text gives no URL instead
    // of one with an empty address.
    EXPECT_EQ(conversationURL(QStringLiteral(" ann@example.com ")),
        QUrl(QStringLiteral("imessage:ann@example.com")));
    EXPECT_EQ(conversationURL(QString()), std::nullopt);
}

TEST(IMessageTapbackAutomationTest, TheLinuxDriverEndsEveryCallAtOnce)
{
    VirtualScheduler scheduler;
    UnavailableAccessibilityDriver driver;
    EXPECT_FALSE(driver.isAvailable());
    QObject context;
    std::optional<AutomationError> error;
    bool finished = false;
    sendReaction(driver, scheduler, &context, QStringLiteral("+14155550100"), std::nullopt,
        tapbackMessage(QStringLiteral("hi"), false), QStringLiteral(u"\U0001F44D"), false, [&](auto e) {
            finished = true;
            error = e;
        });
    // The virtual clock is not moved here: the call must end with nothing more than the pending Qt
    // events, without waiting through any retry.
    QCoreApplication::processEvents();
    EXPECT_TRUE(finished);
    // The same error as for a conversation that could not be opened, and not the one for a missing
    // permission, which is checked earlier.
    EXPECT_EQ(error, AutomationError { Kind::BadConversationURL });
}
