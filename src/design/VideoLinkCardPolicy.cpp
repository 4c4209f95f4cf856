/*
 * Holds the rules of a video card as functions without state: names and colours per provider, what
 * a tap does, which addresses the player may show or hand over, and when a poster is fetched. The
 * caller passes in the current settings, and showsExternalMark is derived from activation so that
 * the mark and the tap agree.
 */
#include "design/VideoLinkCardPolicy.h"

namespace zarvo {

QString VideoLinkCardPolicy::providerName(VideoLink::Provider provider)
{
    return provider == VideoLink::Provider::vimeo ? QStringLiteral("Vimeo") : QStringLiteral("YouTube");
}

QColor VideoLinkCardPolicy::providerColor(VideoLink::Provider provider, bool dark)
{
    if (provider == VideoLink::Provider::vimeo)
        return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
}

QString VideoLinkCardPolicy::accessibilityLabel(VideoLink::Provider provider)
{
    return providerName(provider) + QStringLiteral(" video");
}

VideoLinkCardPolicy::Activation VideoLinkCardPolicy::activation(
    const VideoLink &link, bool embeddedPreviews, bool inlinePlayerAvailable)
{
    // All three must hold; a link without an embed address goes to the browser even with previews
    // on and a player present.
    if (embeddedPreviews && inlinePlayerAvailable && link.embedURL())
        return Activation::PlayInline;
    return Activation::OpenExternally;
}

bool VideoLinkCardPolicy::showsExternalMark(
    const VideoLink &link, bool embeddedPreviews, bool inlinePlayerAvailable)
{
    return activation(link, embeddedPreviews, inlinePlayerAvailable) == Activation::OpenExternally;
}

bool VideoLinkCardPolicy::permitsPlayerNavigation(const QUrl &url)
{
    // QUrl gives port -1 when the address names none, so both the bare host and an explicit :443
    // pass, while :8443 is refused.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty()
        || (url.port() != -1 && url.port() != 443))
        return false;
    const QString host = url.host().toLower();
    // The whole host is compared, so another subdomain or a longer name that merely contains one
    // of these is refused.
    return host == QLatin1String("www.youtube-nocookie.com") || host == QLatin1String("player.vimeo.com");
}

bool VideoLinkCardPolicy::opensOutside(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

bool VideoLinkCardPolicy::shouldFetchThumbnail(
    const VideoLink &link, bool embeddedPreviews, bool hasThumbnail)
{
    return embeddedPreviews && !hasThumbnail && link.thumbnailURL().has_value();
}

} // namespace zarvo
