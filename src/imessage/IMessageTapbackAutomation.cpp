/*
 * Drives one reaction as a chain of short steps on the scheduler. sendReaction() checks its input,
 * opens the conversation link and hands over to a Run, which first polls until Messages is running
 * and then polls its windows for the target bubble. A missing window or bubble leads to another
 * try, while an ambiguous bubble, an absent action or a performed action ends the run.
 * Run::finish() is the one place that calls the completion, and the Run lives as long as a pending
 * callback holds it.
 */
#include "imessage/IMessageTapbackAutomation.h"

#include "core/Scheduler.h"

#include <QPointer>
#include <memory>

namespace zarvo::IMessageTapbackAutomation {

namespace {

using Kind = AutomationError::Kind;

// Makes titles and names comparable: compatibility decomposition splits accents off and turns
// full-width letters into plain ones, the non-spacing marks are then dropped, and case is folded
// last. "É" becomes "E" plus a mark, then "E", then "e".
QString fold(const QString &text)
{
    const QString decomposed = text.trimmed().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out.toCaseFolded();
}

// An attribute that is absent or of another type gives nothing, which callers treat as a mismatch,
// not as a failure.
std::optional<QString> stringAttribute(
    const AccessibilityDriver &driver, AccessibilityElement element, const char *name)
{
    const AccessibilityValue value = driver.attribute(element, QLatin1String(name));
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    return std::nullopt;
}

QList<AccessibilityElement> elementList(
    const AccessibilityDriver &driver, AccessibilityElement element, const char *name)
{
    const AccessibilityValue value = driver.attribute(element, QLatin1String(name));
    if (const auto *list = std::get_if<QList<AccessibilityElement>>(&value))
        return *list;
    return {};
}

// Climbs from the element through AXParent, nearest ancestor first, and leaves out the element's
// own description. It stops early at the first missing or invalid parent.
QStringList ancestorDescriptions(
    const AccessibilityDriver &driver, AccessibilityElement element, int maxDepth)
{
    QStringList descriptions;
    AccessibilityElement current = element;
    for (int level = 0; level < maxDepth; ++level) {
        const AccessibilityValue parent = driver.attribute(current, QStringLiteral("AXParent"));
        const auto *next = std::get_if<AccessibilityElement>(&parent);
        if (!next || !next->isValid())
            break;
        current = *next;
        if (const auto text = stringAttribute(driver, current, "AXDescription"); text && !text->isEmpty())
            descriptions << *text;
    }
    return descriptions;
}

bool isTargetBubble(
    const AccessibilityDriver &driver, AccessibilityElement element, const QString &body, bool fromMe)
{
    // All three attributes must be present and equal, since an empty optional differs from every
    // string. The text must match exactly, without the folding used for titles.
    if (stringAttribute(driver, element, "AXRole") != QStringLiteral("AXTextArea")
        || stringAttribute(driver, element, "AXIdentifier") != QStringLiteral("CKBalloonTextView")
        || stringAttribute(driver, element, "AXValue") != body)
        return false;
    // The direction is read from the ancestors: one description that begins with "Your iMessage"
    // marks the bubble as sent by the user. Without one it counts as received, so the same text
    // sent by the other side is not taken for the user's own.
    bool outgoing = false;
    for (const QString &description : ancestorDescriptions(driver, element, kAncestorDepth))
        outgoing = outgoing || description.startsWith(QStringLiteral("Your iMessage"));
    return outgoing == fromMe;
}

// Depth-first, pre-order; one budget of visits for the whole walk.
void walk(const AccessibilityDriver &driver, AccessibilityElement element, int &visited, const QString &body,
    bool fromMe, QList<AccessibilityElement> &found)
{
    if (visited >= kNodeBudget)
        return;
    ++visited;
    if (isTargetBubble(driver, element, body, fromMe))
        found << element;
    // The walk goes on below and after a match, because attempt() has to see a second match to
    // refuse an ambiguous target.
    for (const AccessibilityElement child : elementList(driver, element, "AXChildren"))
        walk(driver, child, visited, body, fromMe, found);
}

std::optional<AccessibilityElement> verifiedConversationWindow(const AccessibilityDriver &driver,
    AccessibilityElement app, const QString &handle, const std::optional<QString> &displayName)
{
    for (const AccessibilityElement window : elementList(driver, app, "AXWindows")) {
        const auto title = stringAttribute(driver, window, "AXTitle");
        if (title && conversationTitleMatchesTarget(*title, displayName, handle))
            return window;
    }
    return std::nullopt;
}

// Accepts the plain action name or a custom action whose text starts with "Name:", the name and a
// line break. The line break keeps "Heart" from matching a longer name that merely begins with it.
// The name is returned as the driver listed it, since performAction() is given that string.
std::optional<QString> matchingAction(const QStringList &names, const QString &wanted)
{
    const QString custom = QStringLiteral("Name:") + wanted + u'\n';
    for (const QString &name : names) {
        if (name == wanted || name.startsWith(custom))
            return name;
    }
    return std::nullopt;
}

// One reaction in progress; it keeps itself alive through the callbacks it schedules.
struct Run : std::enable_shared_from_this<Run> {
    // Held by reference, so the driver and the scheduler must outlive the run; only the context is
    // watched for destruction.
    AccessibilityDriver &driver;
    Scheduler &scheduler;
    QPointer<QObject> context;
    QString handle;
    std::optional<QString> displayName;
    QString body;
    bool fromMe = false;
    QString action;
    Completion done;
    int launchWaits = 0;
    int attempts = 0;

    Run(AccessibilityDriver &d, Scheduler &s, QObject *c)
        : driver(d)
        , scheduler(s)
        , context(c)
    {
    }

    void finish(std::optional<AutomationError> error)
    {
        if (!context)
            return;
        // Emptying `done` before the call makes a second finish() do nothing, even one made from
        // inside the callback.
        if (Completion callback = std::exchange(done, {}))
            callback(std::move(error));
    }

    void later(qint64 delayMs, void (Run::*step)())
    {
        // The callback holds a shared pointer, which keeps the run alive between steps. This works
        // only for a Run owned by a shared_ptr, as sendReaction() creates it.
        auto self = shared_from_this();
        scheduler.schedule(delayMs, context.data(), [self, step] { ((*self).*step)(); });
    }

    void waitForMessages()
    {
        if (driver.runningApplication(QLatin1String(kMessagesBundleIdentifier))) {
            attempt();
            return;
        }
        // With 20 waits of 250 ms, Messages is looked for 21 times over about five seconds before
        // the run gives up.
        if (launchWaits == kLaunchWaits) {
            finish(AutomationError { Kind::MessagesDidNotLaunch });
            return;
        }
        ++launchWaits;
        later(kStepMs, &Run::waitForMessages);
    }

    void attempt()
    {
        ++attempts;
        // The process, its window and the bubble are looked up afresh on every attempt, so no
        // element from an earlier attempt is reused. If Messages has quit meanwhile, the attempt
        // counts as a miss.
        if (const auto pid = driver.runningApplication(QLatin1String(kMessagesBundleIdentifier))) {
            const AccessibilityElement app = driver.applicationElement(*pid);
            if (const auto window = verifiedConversationWindow(driver, app, handle, displayName)) {
                int visited = 0;
                QList<AccessibilityElement> found;
                walk(driver, *window, visited, body, fromMe, found);
                // Checked before any action is performed, so two equal bubbles end the run with
                // nothing sent.
                if (found.size() > 1) {
                    finish(AutomationError { Kind::AmbiguousTarget });
                    return;
                }
                if (found.size() == 1) {
                    const auto name = matchingAction(driver.actionNames(found.first()), action);
                    if (!name) {
                        finish(AutomationError { Kind::ActionUnavailable, action });
                        return;
                    }
                    const int code = driver.performAction(found.first(), *name);
                    finish(code == 0
                            ? std::nullopt
                            : std::optional(AutomationError { Kind::ActionFailed, QString(), code }));
                    return;
                }
            }
        }
        // Reached when there was no process, no matching window or no matching bubble. The 24
        // attempts have 23 pauses of 250 ms between them, just under six seconds.
        if (attempts >= kSearchAttempts) {
            finish(AutomationError { Kind::TargetNotVisible });
            return;
        }
        later(kStepMs, &Run::attempt);
    }
};

} // namespace

// Only UnsupportedEmoji and ActionUnavailable put `text` into the sentence; `code` is not shown
// for a rejected action.
QString AutomationError::description() const
{
    switch (kind) {
    case Kind::UnsupportedEmoji:
        return QStringLiteral("Messages did not expose ") + text
            + QStringLiteral(" as a Tapback action for that bubble.");
    case Kind::ActionUnavailable:
        return QStringLiteral("Messages.app did not expose the ") + text
            + QStringLiteral(" Tapback for that bubble.");
    case Kind::ActionFailed:
        return QStringLiteral("Messages.app rejected the Tapback action.");
    case Kind::UnsupportedGroup:
        return QStringLiteral("Experimental iMessage reactions only support 1:1 conversations for now.");
    case Kind::MissingBody:
        return QStringLiteral("That message does not expose readable text for the prototype to target.");
    case Kind::BadConversationURL:
        return QStringLiteral("Could not open that conversation in Messages.app.");
    case Kind::AccessibilityPermissionRequired:
        return QStringLiteral("Turn on Accessibility access for Zarvo, then try the reaction again.");
    case Kind::MessagesDidNotLaunch:
        return QStringLiteral("Messages.app did not become available.");
    case Kind::TargetNotVisible:
        return QStringLiteral(
            "Couldn't confirm Messages.app was showing that conversation and message, so no "
            "reaction was sent. Open the thread near the message and try again.");
    case Kind::AmbiguousTarget:
        return QStringLiteral(
            "Messages.app showed multiple matching bubbles, so the prototype refused to guess.");
    }
    return {};
}

std::optional<QString> actionName(const QString &emoji)
{
    // The symbols are compared exactly and before trimming, including the variation selector
    // U+FE0F where an entry has one.
    static const QList<std::pair<QString, QString>> table {
        { QStringLiteral(u"\u2764\uFE0F"), QStringLiteral("Heart") },
        { QStringLiteral(u"\U0001F44D"), QStringLiteral("Thumbs up") },
        { QStringLiteral(u"\U0001F44E"), QStringLiteral("Thumbs down") },
        { QStringLiteral(u"\U0001F602"), QStringLiteral("Ha ha!") },
        { QStringLiteral(u"\u203C\uFE0F"), QStringLiteral("Exclamation mark") },
        { QStringLiteral(u"\u2753"), QStringLiteral("Question mark") },
    };
    for (const auto &[symbol, name] : table) {
        if (emoji == symbol)
            return name;
    }
    const QString trimmed = emoji.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QUrl> conversationURL(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The handle is tried unchanged first, so one that already forms a valid link is not encoded a
    // second time.
    QUrl url(QStringLiteral("imessage:") + trimmed, QUrl::StrictMode);
    if (url.isValid())
        return url;
    // The listed characters stay as they are, which keeps the "+" of a phone number and the "@" of
    // an address; a space becomes "%20", so "+1 555" gives "imessage:+1%20555".
    const QByteArray encoded = QUrl::toPercentEncoding(trimmed, "/:@+!$&'()*,;=");
    url = QUrl(QStringLiteral("imessage:") + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (url.isValid())
        return url;
    return std::nullopt;
}

QString digits(const QString &text)
{
    QString out;
    // Goes by code points, not UTF-16 units, so that digits outside the basic plane are recognised
    // too.
    for (const uint c : text.toUcs4()) {
        if (QChar::isDigit(char32_t(c)))
            out += QStringView(QChar::fromUcs4(char32_t(c)));
    }
    return out;
}

bool conversationTitleMatchesTarget(
    const QString &title, const std::optional<QString> &displayName, const QString &handle)
{
    const QString foldedTitle = fold(title);
    // A window without a title proves nothing about its conversation, so it never matches.
    if (foldedTitle.isEmpty())
        return false;
    if (displayName) {
        const QString name = fold(*displayName);
        if (!name.isEmpty() && name == foldedTitle)
            return true;
    }
    const QString foldedHandle = fold(handle);
    if (!foldedHandle.isEmpty() && foldedHandle == foldedTitle)
        return true;
    const QString titleDigits = digits(title);
    const QString handleDigits = digits(handle);
    // The minimum applies to both sides, because a suffix test on a few digits, or none, would
    // match unrelated titles.
    if (titleDigits.size() < kMinimumTitleDigits || handleDigits.size() < kMinimumTitleDigits)
        return false;
    // Either side may lack the country code: the title "555-010-1234" gives 5550101234, which ends
    // the 15550101234 of the handle "+1 555 010 1234".
    return titleDigits == handleDigits || titleDigits.endsWith(handleDigits)
        || handleDigits.endsWith(titleDigits);
}

void sendReaction(AccessibilityDriver &driver, Scheduler &scheduler, QObject *context, const QString &handle,
    const std::optional<QString> &displayName, const ContextMessage &message, const QString &emoji,
    bool isGroupConversation, Completion done)
{
    auto run = std::make_shared<Run>(driver, scheduler, context);
    run->done = std::move(done);
    // Early failures also go through the scheduler, with no delay, so that `done` is not called
    // before sendReaction() returns. The inner callback copies the run and the error, as the
    // locals are gone by then.
    const auto fail = [&](AutomationError error) {
        scheduler.schedule(0, context, [run, error] { run->finish(error); });
    };
    if (isGroupConversation)
        return fail({ Kind::UnsupportedGroup });
    run->body = message.body.value_or(QString()).trimmed();
    if (run->body.isEmpty())
        return fail({ Kind::MissingBody });
    const auto action = actionName(emoji);
    if (!action)
        return fail({ Kind::UnsupportedEmoji, emoji });
    run->action = *action;
    // Asked only once the conversation type, the text and the emoji have passed, so an unusable
    // request fails without reaching the permission check.
    if (!driver.isProcessTrusted(true))
        return fail({ Kind::AccessibilityPermissionRequired });
    const auto url = conversationURL(handle);
    if (!url)
        return fail({ Kind::BadConversationURL });
    run->handle = handle;
    run->displayName = displayName;
    run->fromMe = message.from_me;
    // The context may be destroyed before the driver answers; the guard then ends the run without
    // touching the driver or scheduler again.
    QPointer<QObject> guard(context);
    driver.openInBackground(*url, [run, guard](bool opened) {
        if (!guard)
            return;
        if (!opened)
            run->finish(AutomationError { Kind::BadConversationURL });
        else
            run->waitForMessages();
    });
}

} // namespace zarvo::IMessageTapbackAutomation
