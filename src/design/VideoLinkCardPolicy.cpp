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
    if (embeddedPreviews && inlinePlayerAvailable && link.embedURL())
        return Activation::PlayInline;
    return Activation::OpenExternally;
}

bool VideoLinkCardPolicy::showsExternalMark(
    const VideoLink &link, bool embeddedPreviews, bool inlinePlayerAvailable)
{
    return activation(link, embeddedPreviews, inlinePlayerAvailable) == Activation::OpenExternally;
}

bool VideoLinkCardPolicy::shouldFetchThumbnail(
    const VideoLink &link, bool embeddedPreviews, bool hasThumbnail)
{
    return embeddedPreviews && !hasThumbnail && link.thumbnailURL().has_value();
}

} // namespace zarvo
