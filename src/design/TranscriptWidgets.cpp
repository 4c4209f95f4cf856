/*
 * Gives QML one object for the questions transcript widgets ask. Most methods turn the incoming
 * variant into a record with TranscriptVariants, pass it to a policy class that makes the
 * decision, and return plain strings, maps or lists. Current time comes from now(), which can be
 * pinned by setFixedNow() or fed by the ticker from followRelativeTimes(); both emit nowChanged so
 * that bindings read it again. All engines share the one instance, so pinning the time affects
 * every view.
 */
#include "design/TranscriptWidgets.h"

#include "core/RelativeTimeTicker.h"
#include "design/BubbleReceiptLine.h"
#include "design/ContactAvatarPolicy.h"
#include "design/ContextBubblePolicy.h"
#include "design/ReactionBadgePolicy.h"
#include "design/TranscriptSeparatorPolicy.h"
#include "design/TranscriptVariants.h"
#include "design/VideoLinkCardPolicy.h"

#include <QJSValue>
#include <QQmlEngine>

namespace zarvo {

namespace {

Platform platformOf(const QString &raw)
{
    // An unknown or empty platform name is treated as iMessage, so styling and naming calls always
    // have a platform to work with.
    return platformFromString(raw).value_or(Platform::IMessage);
}

} // namespace

TranscriptWidgets::TranscriptWidgets(QObject *parent)
    : QObject(parent)
{
}

TranscriptWidgets *TranscriptWidgets::instance()
{
    static TranscriptWidgets *shared = new TranscriptWidgets();
    return shared;
}

TranscriptWidgets *TranscriptWidgets::create(QQmlEngine *, QJSEngine *)
{
    TranscriptWidgets *shared = instance();
    // The instance is a plain static pointer also used from C++. Without this call a QML engine
    // could delete it and leave that pointer dangling.
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

void TranscriptWidgets::setFixedNow(const QDateTime &now)
{
    if (now == m_fixedNow)
        return;
    // An invalid QDateTime removes the pin, after which now() falls back to the ticker's clock or
    // the system time.
    m_fixedNow = now;
    emit fixedNowChanged();
    // The pinned time takes precedence in now(), so changing it changes that value too and needs
    // both signals.
    emit nowChanged();
}

QDateTime TranscriptWidgets::now() const
{
    // The order sets the precedence: the pinned time, then the ticker's clock, then the system
    // time in UTC.
    if (m_fixedNow.isValid())
        return m_fixedNow;
    return m_relativeTimes ? m_relativeTimes->clock().now() : QDateTime::currentDateTimeUtc();
}

void TranscriptWidgets::followRelativeTimes(RelativeTimeTicker *ticker)
{
    m_relativeTimes = ticker;
    // The ticker receives the signal together with a function for the current local calendar day.
    // That function calls now(), so it follows a pinned time as well. A null ticker is allowed and
    // returns now() to the system time.
    if (ticker)
        ticker->retell(this, &TranscriptWidgets::nowChanged, [this] { return now().toLocalTime().date(); });
    // The source of the time has just changed, so bindings are told at once and do not wait for
    // the ticker.
    emit nowChanged();
}

QString TranscriptWidgets::senderLabel(const QVariant &message) const
{
    return ContextBubblePolicy::senderLabel(TranscriptVariants::messageFromVariant(message));
}

QString TranscriptWidgets::bodyText(const QVariant &message) const
{
    return ContextBubblePolicy::bodyText(TranscriptVariants::messageFromVariant(message));
}

bool TranscriptWidgets::hasTextBubble(const QVariant &message) const
{
    return ContextBubblePolicy::hasTextBubble(TranscriptVariants::messageFromVariant(message));
}

QVariantList TranscriptWidgets::videoLinks(const QVariant &message) const
{
    QVariantList out;
    for (const VideoLink &link :
        ContextBubblePolicy::videoLinks(TranscriptVariants::messageFromVariant(message)))
        out.append(TranscriptVariants::toVariant(link));
    return out;
}

QString TranscriptWidgets::timestampText(const QVariant &message, const QDateTime &now) const
{
    const auto date = TranscriptSeparatorPolicy::messageDate(TranscriptVariants::messageFromVariant(message));
    // A message whose time is absent or unreadable gets an empty string, so the view has no
    // timestamp to show.
    return date ? ContextBubblePolicy::timestamp(*date, nowOr(now)) : QString();
}

QString TranscriptWidgets::accessibilityLabel(const QVariant &message, const QDateTime &now) const
{
    return ContextBubblePolicy::accessibilityLabel(
        TranscriptVariants::messageFromVariant(message), nowOr(now));
}

QString TranscriptWidgets::bubbleStyle(bool fromMe, const QString &platform) const
{
    return toString(ContextBubblePolicy::style(fromMe, platformOf(platform)));
}

bool TranscriptWidgets::timeLineHasTicks(bool fromMe, const QString &platform) const
{
    return ContextBubblePolicy::timeLineHasTicks(fromMe, platformOf(platform));
}

QVariantMap TranscriptWidgets::receipt(const QVariant &value) const
{
    // The receipt is parsed from a plain variant, so a JavaScript object is unwrapped first. A
    // value that does not parse gives an empty map.
    const QVariant plain
        = value.typeId() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    const auto parsed = BubbleReceiptLine::fromVariant(plain);
    return parsed ? parsed->toVariant() : QVariantMap();
}

QVariantList TranscriptWidgets::reactionGroups(const QVariant &reactions) const
{
    QVariantList out;
    // Reactions are parsed before they are grouped, so one with an unknown kind takes part as
    // Reacted. Each group becomes one map holding its glyph and count.
    for (const auto &group :
        ReactionBadgePolicy::collapsed(TranscriptVariants::reactionsFromVariant(reactions))) {
        out.append(QVariantMap {
            { QStringLiteral("id"), group.id() },
            { QStringLiteral("glyph"), ReactionBadgePolicy::glyph(group.kind, group.emoji) },
            { QStringLiteral("count"), group.count },
        });
    }
    return out;
}

QString TranscriptWidgets::reactionLabel(const QVariant &reactions) const
{
    return ReactionBadgePolicy::accessibilityLabel(TranscriptVariants::reactionsFromVariant(reactions));
}

QVariantMap TranscriptWidgets::separatorLabel(const QDateTime &date, const QDateTime &now) const
{
    // Zone and locale are left to their defaults, so days are counted in the system time zone and
    // worded in the default locale.
    const auto label = TranscriptSeparatorPolicy::label(date, nowOr(now));
    return { { QStringLiteral("day"), label.day }, { QStringLiteral("time"), label.time } };
}

QString TranscriptWidgets::monogram(const QString &title) const
{
    return ContactAvatarPolicy::monogram(title);
}

QString TranscriptWidgets::serviceLabel(const QVariant &serviceName) const
{
    // Taking a QVariant lets QML pass null or undefined for a contact without a service. These
    // give an empty label, as does a name the policy has no label for.
    if (serviceName.typeId() != QMetaType::QString)
        return {};
    return ContactAvatarPolicy::serviceLabel(serviceName.toString()).value_or(QString());
}

QColor TranscriptWidgets::monogramTop(bool dark) const
{
    return ContactAvatarPolicy::monogramGradientTop(dark);
}

QColor TranscriptWidgets::monogramBottom(bool dark) const
{
    return ContactAvatarPolicy::monogramGradientBottom(dark);
}

QString TranscriptWidgets::platformName(const QString &platform) const
{
    return displayName(platformOf(platform));
}

QColor TranscriptWidgets::providerColor(const QString &provider, bool dark) const
{
    // An unknown provider name gets YouTube's colour, so a card always has one.
    return VideoLinkCardPolicy::providerColor(
        videoProviderFromString(provider).value_or(VideoLink::Provider::youtube), dark);
}

} // namespace zarvo
