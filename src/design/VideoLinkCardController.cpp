/*
 * Keeps the state of one video card and turns taps into inline play or a browser launch. The
 * choices come from VideoLinkCardPolicy, fed with the link, the previews setting and whether an
 * inline player is usable; shared services come from TranscriptMediaServices and the poster from
 * VideoLinkThumbnailLoader. A new link resets poster and play state, and later events such as a
 * tap, a finished fetch or a failed player change members first and then emit, so that bindings
 * read the new values.
 */
#include "design/VideoLinkCardController.h"

#include "design/TranscriptMediaServices.h"
#include "design/TranscriptVariants.h"
#include "design/VideoLinkCardPolicy.h"
#include "design/VideoLinkThumbnailLoader.h"
#include "platform/UrlOpener.h"

namespace zarvo {

VideoLinkCardController::VideoLinkCardController(QObject *parent)
    : QObject(parent)
{
}

QVariant VideoLinkCardController::linkVariant() const
{
    return m_link ? QVariant(TranscriptVariants::toVariant(*m_link)) : QVariant();
}

// A value that does not parse as a video link is ignored, and the card keeps the link it had.
void VideoLinkCardController::setLink(const QVariant &link)
{
    if (const auto parsed = TranscriptVariants::videoLinkFromVariant(link))
        setLink(*parsed);
}

void VideoLinkCardController::setLink(const VideoLink &link)
{
    // The same id again keeps the poster and an inline player that is running.
    if (m_link && m_link->id() == link.id())
        return;
    m_link = link;
    m_thumbnail = {};
    m_playing = false;
    emit linkChanged();
    emit stateChanged();
}

void VideoLinkCardController::setEmbeddedPreviews(bool allowed)
{
    if (allowed == m_embeddedPreviews)
        return;
    m_embeddedPreviews = allowed;
    // embeddedPreviews and showsExternalMark both name linkChanged as their notify signal, so it
    // is emitted though the link is the same.
    emit linkChanged();
    // Without previews nothing may stay connected to the provider.
    if (!allowed && m_playing) {
        m_playing = false;
        emit stateChanged();
    }
}

namespace {
// One value for all cards. playerSource is a CONSTANT property, so an override has to be set
// before a card's binding reads it.
QUrl &playerSourceOverride()
{
    static QUrl source;
    return source;
}
} // namespace

QUrl VideoLinkCardController::playerSource()
{
    if (!playerSourceOverride().isEmpty())
        return playerSourceOverride();
    return QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Design/web/WebVideoPlayer.qml"));
}

void VideoLinkCardController::setPlayerSourceForTests(const QUrl &source)
{
    playerSourceOverride() = source;
}

bool VideoLinkCardController::inlineWebPlayer() const
{
    // The failure flag belongs to this card and stays set when the link changes.
    return !m_webPlayerFailed && TranscriptMediaServices::current().inlineWebPlayer;
}

QString VideoLinkCardController::provider() const
{
    return m_link ? toString(m_link->provider) : QString();
}

QString VideoLinkCardController::providerName() const
{
    return m_link ? VideoLinkCardPolicy::providerName(m_link->provider) : QString();
}

QString VideoLinkCardController::accessibleName() const
{
    return m_link ? VideoLinkCardPolicy::accessibilityLabel(m_link->provider) : QString();
}

bool VideoLinkCardController::showsExternalMark() const
{
    return !m_link || VideoLinkCardPolicy::showsExternalMark(*m_link, m_embeddedPreviews, inlineWebPlayer());
}

QUrl VideoLinkCardController::embedUrl() const
{
    return m_link ? m_link->embedURL().value_or(QUrl()) : QUrl();
}

void VideoLinkCardController::activate()
{
    if (!m_link)
        return;
    if (VideoLinkCardPolicy::activation(*m_link, m_embeddedPreviews, inlineWebPlayer())
        == VideoLinkCardPolicy::Activation::PlayInline) {
        if (!m_playing) {
            m_playing = true;
            emit stateChanged();
        }
        return;
    }
    openWatchURL();
}

void VideoLinkCardController::openWatchURL()
{
    UrlOpener *opener = TranscriptMediaServices::current().urlOpener;
    if (m_link && opener && UrlOpener::isOpenable(m_link->watchURL))
        (void)opener->open(m_link->watchURL);
}

bool VideoLinkCardController::permitsNavigation(const QUrl &url) const
{
    return m_playing && m_embeddedPreviews && VideoLinkCardPolicy::permitsPlayerNavigation(url);
}

void VideoLinkCardController::openOutside(const QUrl &url)
{
    UrlOpener *opener = TranscriptMediaServices::current().urlOpener;
    if (opener && VideoLinkCardPolicy::opensOutside(url))
        (void)opener->open(url);
}

void VideoLinkCardController::webPlayerUnavailable()
{
    if (m_webPlayerFailed)
        return;
    m_webPlayerFailed = true;
    // Remembered before the reset: only a card that was playing still owes its tap a result, so
    // only then is the browser opened.
    const bool wasPlaying = m_playing;
    m_playing = false;
    emit linkChanged();
    emit stateChanged();
    if (wasPlaying)
        openWatchURL();
}

void VideoLinkCardController::loadThumbnailIfAllowed()
{
    if (!m_link || m_fetching
        || !VideoLinkCardPolicy::shouldFetchThumbnail(*m_link, m_embeddedPreviews, !m_thumbnail.isNull()))
        return;
    // The dereference relies on shouldFetchThumbnail, which is true only for a link with a
    // thumbnail address.
    const QUrl url = *m_link->thumbnailURL();
    const QString id = m_link->id();
    // Set before the call because a cached picture runs the callback inside load(); set
    // afterwards, the flag would stay true and block later fetches.
    m_fetching = true;
    VideoLinkThumbnailLoader::load(url, this, [this, id](std::optional<QImage> image) {
        m_fetching = false;
        // The card may have moved to another link during the fetch; the id captured at the start
        // keeps an old poster off the new link.
        if (!image || !m_link || m_link->id() != id)
            return;
        m_thumbnail = *image;
        emit stateChanged();
    });
}

} // namespace zarvo
