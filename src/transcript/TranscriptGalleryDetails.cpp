/*
 * Builds real transcript details over canned messages and in-memory services, so each gallery
 * state looks the same on every run. A request by state name goes to a cache first; on a miss, a
 * conversation and its messages are chosen, the services are wired to answer, stall or fail, and
 * the detail is loaded and driven into its state. The details share one fixed-time scheduler,
 * which has to outlive them.
 */
#include "transcript/TranscriptGalleryDetails.h"

#include "conversations/TranscriptStableID.h"
#include "core/QtScheduler.h"
#include "design/TranscriptGallerySamples.h"
#include "design/TranscriptVariants.h"
#include "transcript/MessageConversationDetail.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QQmlEngine>

namespace zarvo {

namespace {

// Minute zero for the sample messages; say() takes offsets from here, and negative ones land
// earlier.
const QDateTime kDay(QDate(2026, 3, 12), QTime(9, 0), Qt::UTC);

// An empty who marks the message as sent by the user and leaves the sender fields unset. Otherwise
// the handle ends in the length of the name: "Ada Park" has 8 characters and gets +15550108, "Ben
// Ode" has 7 and gets +15550107. Two names of equal length would therefore share a handle.
ContextMessage say(const QString &guid, const QString &who, const QString &body, qint64 minutes)
{
    ContextMessage m;
    m.guid = guid;
    m.message_id = guid;
    m.from_me = who.isEmpty();
    if (!m.from_me) {
        m.sender_name = who;
        m.sender_handle = QStringLiteral("+1555010") + QString::number(who.size());
    }
    m.body = body;
    m.sent_at = kDay.addSecs(minutes * 60).toString(Qt::ISODateWithMs);
    return m;
}

// The first three messages sit a day before the rest, at 9:00, 9:01 and 9:02 on March 11, so the
// transcript spans two dates.
QList<ContextMessage> groupTranscript()
{
    QList<ContextMessage> out;
    out.append(say("g1", "Ada Park", "Are we still on for the station at nine?", -24 * 60));
    out.append(say("g2", "", "Yes! I'll bring the tickets.", -24 * 60 + 1));
    ContextMessage loved = say("g3", "Ben Ode", "Great, see you both there", -24 * 60 + 2);
    MessageReaction heart;
    heart.kind = MessageReaction::Kind::Loved;
    heart.sender_name = QStringLiteral("Ada");
    loved.reactions = { heart };
    out.append(loved);
    ContextMessage photo = say("g4", "Ada Park", "", 0);
    // Leaves the body absent rather than an empty string, so the message has an attachment and no
    // text.
    photo.body.reset();
    photo.attachments = { TranscriptVariants::attachmentFromVariant(
        TranscriptGallerySamples::create(nullptr, nullptr)->photo()) };
    out.append(photo);
    out.append(say("g5", "Ada Park", "The platform moved, we're at 4 now", 1));
    ContextMessage mine = say("g6", "", "On my way, two minutes", 3);
    // Five seconds after the message's own time of 9:03.
    mine.deliveredAt = kDay.addSecs(3 * 60 + 5);
    out.append(mine);
    return out;
}

MessageConversation groupConversation()
{
    MessageConversation c;
    c.recent.id = QStringLiteral("gallery-group");
    c.recent.platform = Platform::IMessage;
    c.recent.handle = QStringLiteral("chat100200");
    c.recent.title = QStringLiteral("Station crew");
    c.recent.subtitle = QStringLiteral("3 people");
    c.recent.isGroup = true;
    c.recent.threadID = 12;
    return c;
}

MessageConversation personConversation(Platform platform)
{
    MessageConversation c;
    c.recent.id = QStringLiteral("gallery-person");
    c.recent.platform = platform;
    c.recent.handle = platform == Platform::WhatsApp ? QStringLiteral("15550100@s.whatsapp.net")
                                                     : QStringLiteral("+15550100");
    c.recent.title = QStringLiteral("Maya Chen");
    c.recent.subtitle = QStringLiteral("+1 (555) 010-0");
    c.recent.threadID = 13;
    return c;
}

// The gallery's moment, the one its widgets read times against, so that pictures never change.
class GalleryScheduler final : public QtScheduler {
public:
    [[nodiscard]] QDateTime now() const override
    {
        // Same date as kDay and six hours later, so the newer group messages fall on the current
        // day and the older ones on the day before.
        return QDateTime(QDate(2026, 3, 12), QTime(15, 0), Qt::UTC);
    }
};

} // namespace

TranscriptGalleryDetails::TranscriptGalleryDetails(QObject *parent)
    : QObject(parent)
    , m_scheduler(std::make_unique<GalleryScheduler>())
{
}

TranscriptGalleryDetails::~TranscriptGalleryDetails()
{
    // The details were given a raw pointer to m_scheduler. Deleting them in the destructor body
    // comes before the members are destroyed, so the scheduler is still alive while they go.
    qDeleteAll(m_details);
}

TranscriptGalleryDetails *TranscriptGalleryDetails::create(QQmlEngine *, QJSEngine *)
{
    // Every call returns this one object, whichever engine asks. The application object is its
    // parent and C++ ownership is set, so an engine does not delete it.
    static TranscriptGalleryDetails *shared = [] {
        auto *details = new TranscriptGalleryDetails(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(details, QQmlEngine::CppOwnership);
        return details;
    }();
    return shared;
}

// The cache keys on the exact name, so asking again returns the same object with whatever has been
// changed in it since.
QObject *TranscriptGalleryDetails::detail(const QString &state)
{
    if (MessageConversationDetail *found = m_details.value(state))
        return found;
    MessageConversationDetail *made = make(state).release();
    // An object without a parent that is returned from an invokable method would otherwise belong
    // to the QML engine and could be garbage collected while m_details still points to it.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    m_details.insert(state, made);
    return made;
}

// A name that matches no branch, "empty" among them, gives a one-to-one iMessage conversation with
// no messages.
std::unique_ptr<MessageConversationDetail> TranscriptGalleryDetails::make(const QString &state)
{
    const bool loadsForever = state == QLatin1String("loading") || state == QLatin1String("reconnecting");
    QList<ContextMessage> shown;
    MessageConversation conversation = personConversation(
        state == QLatin1String("reconnecting") ? Platform::WhatsApp : Platform::IMessage);
    if (state == QLatin1String("messages") || state == QLatin1String("staged")) {
        conversation = groupConversation();
        shown = groupTranscript();
    } else if (state == QLatin1String("optimistic") || state == QLatin1String("error")) {
        shown = { say("p1", "Maya Chen", "Can you send me the address?", 0),
            say("p2", "", "Sure, one second", 1) };
    }
    if (state == QLatin1String("staged")) {
        // Replaces the group conversation and messages picked above for this state.
        conversation = personConversation(Platform::IMessage);
        shown = { say("s1", "Maya Chen", "Dinner on Friday?", 0) };
        Draft draft;
        draft.id = QStringLiteral("gallery-draft");
        // Taken from the conversation so that the draft is addressed to the person on screen; its
        // time, 9:02, places it after the 9:00 message.
        draft.to_handle = conversation.recent.handle;
        draft.body = QStringLiteral("Friday works, shall we say seven?");
        draft.staged_at = kDay.addSecs(120).toString(Qt::ISODateWithMs);
        draft.source = QStringLiteral("Zarvo UI");
        DraftThread thread;
        thread.id = DraftThread::threadKey(draft);
        thread.displayName = conversation.recent.title;
        thread.drafts = { draft };
        conversation.draftThread = thread;
    }

    TranscriptServices services;
    services.scheduler = m_scheduler.get();
    // The messages are captured by value because the callback outlives this function. Whatever
    // range is asked for, the same page comes back.
    services.loadContext = [shown](const RecentComposeThread &, int, std::optional<qint64>) {
        return std::optional(TranscriptContextPage { shown, false, std::nullopt, false });
    };
    // Jobs run at once on the calling thread. For the two loading states they are dropped instead,
    // so a load handed to this runner does not complete.
    services.runner = [loadsForever](BackgroundPriority, std::function<void()> job) {
        if (!loadsForever)
            job();
    };
    const bool fails = state == QLatin1String("optimistic");
    services.sendText = [fails](const MessageSendTarget &, const QString &body) {
        QPromise<SendResult> promise;
        // Taken before the promise is moved into the list below; the future stays tied to the same
        // shared result.
        QFuture<SendResult> future = promise.future();
        promise.start();
        // The text picks the outcome: in "optimistic", a body starting with "Failed" gets a
        // finished failure, and other sends stay unanswered.
        if (fails && body.startsWith(QLatin1String("Failed"))) {
            promise.addResult(SendResult::failure(QStringLiteral("Not delivered"), 0));
            promise.finish();
        }
        // A send that never answers stays "Sending".
        static QList<std::shared_ptr<QPromise<SendResult>>> pending;
        // Destroying an unfinished QPromise cancels its future, so the promise is kept here for
        // the send to remain in flight.
        pending.append(std::make_shared<QPromise<SendResult>>(std::move(promise)));
        return future;
    };
    auto detail
        = std::make_unique<MessageConversationDetail>(conversation, WorkPersonalFilter::All, services);
    if (state == QLatin1String("reconnecting"))
        detail->loadMessages(1, false);
    else
        detail->loadMessages(0, false);
    // Delivers events already queued by the load before the state is driven further.
    QCoreApplication::processEvents();
    if (state == QLatin1String("optimistic")) {
        detail->setComposeBody(QStringLiteral("Failed: 12 Harbour Road"));
        // This send fails and the next one hangs, which puts both outcomes in one transcript.
        // Events are processed in between so that queued handling of the failure can run first.
        detail->send();
        QCoreApplication::processEvents();
        detail->setComposeBody(QStringLiteral("12 Harbour Road, flat 3"));
        detail->send();
    } else if (state == QLatin1String("error")) {
        // A tapback on an iMessage conversation is refused with its sentence.
        detail->setComposeBody(QStringLiteral("Let me check"));
        // Needs a message to react to; first() is valid because the "error" branch above filled
        // the list. The id has the form that the reaction menu gives its emoji rows.
        detail->triggerReaction(transcriptStableID(shown.first()), QStringLiteral("reaction-\u2764\uFE0F"));
    }
    return detail;
}

} // namespace zarvo
