#pragma once

#include "messages/VideoLink.h"

#include <QColor>
#include <QString>

namespace zarvo {

// What a video link card does and shows. With embedded previews allowed it may fetch its poster
// and play inline; without them it contacts nothing and a tap hands the link to the browser. A
// build without an inline web player treats every tap as the browser case.
class VideoLinkCardPolicy {
public:
    enum class Activation { PlayInline, OpenExternally };

    static constexpr int kWidth = 240;
    static constexpr int kPosterHeight = 135;

    // "YouTube" or "Vimeo".
    [[nodiscard]] static QString providerName(VideoLink::Provider provider);
    // The red of YouTube and the blue of Vimeo, in the scheme's shade.
    [[nodiscard]] static QColor providerColor(VideoLink::Provider provider, bool dark);
    // "YouTube video".
    [[nodiscard]] static QString accessibilityLabel(VideoLink::Provider provider);

    [[nodiscard]] static Activation activation(
        const VideoLink &link, bool embeddedPreviews, bool inlinePlayerAvailable);

    // The footer's "opens outside" mark is shown exactly when a tap would open the link outside.
    [[nodiscard]] static bool showsExternalMark(
        const VideoLink &link, bool embeddedPreviews, bool inlinePlayerAvailable);

    // Whether the inline player may show a page in its own view: only the two providers' embed
    // pages, over https. Everything else the page links to is opened outside.
    [[nodiscard]] static bool permitsPlayerNavigation(const QUrl &url);
    // Whether a page the player refused is handed to the browser: web addresses only.
    [[nodiscard]] static bool opensOutside(const QUrl &url);

    // Only with previews allowed, only once, and only for links that have a poster address.
    [[nodiscard]] static bool shouldFetchThumbnail(
        const VideoLink &link, bool embeddedPreviews, bool hasThumbnail);
};

} // namespace zarvo
