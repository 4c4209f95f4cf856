/*
 * Checks the card's decision functions as plain calls, without a window or a network, by pairing
 * two classified links with the preview and player switches and deriving the expected external
 * mark from the expected tap.
 */
#include "design/VideoLinkCardPolicy.h"

#include "messages/VideoLinkDetector.h"

#include <gtest/gtest.h>

using namespace zarvo;
using A = VideoLinkCardPolicy::Activation;

TEST(VideoLinkCardPolicy, TapPlaysInlineOnlyWithPreviewsAndAPlayer)
{
    const auto youtube = VideoLinkDetector::classify(QUrl(QStringLiteral("https://youtu.be/dQw4w9WgXcQ")));
    const auto vimeo = VideoLinkDetector::classify(QUrl(QStringLiteral("https://vimeo.com/76979871")));
    // The table below binds references into both optionals, so an unrecognised address has to end
    // the test here.
    ASSERT_TRUE(youtube && vimeo);
    struct Case {
        const VideoLink &link;
        bool previews, player;
        A activation;
        bool fetch;
    };
    // Previews alone allow the YouTube picture, so row three fetches it although the tap leaves
    // the card; Vimeo fetches nothing even in row four, where it plays inline.
    const Case cases[] = {
        { *youtube, true, true, A::PlayInline, true },
        { *youtube, false, true, A::OpenExternally, false },
        { *youtube, true, false, A::OpenExternally, true },
        { *vimeo, true, true, A::PlayInline, false },
        { *vimeo, false, false, A::OpenExternally, false },
    };
    for (const Case &c : cases) {
        const auto what
            = c.link.id().toStdString() + (c.previews ? " previews" : "") + (c.player ? " player" : "");
        EXPECT_EQ(VideoLinkCardPolicy::activation(c.link, c.previews, c.player), c.activation) << what;
        EXPECT_EQ(VideoLinkCardPolicy::showsExternalMark(c.link, c.previews, c.player),
            c.activation == A::OpenExternally)
            << what;
        EXPECT_EQ(VideoLinkCardPolicy::shouldFetchThumbnail(c.link, c.previews, false), c.fetch) << what;
        // With the last argument true, no row fetches.
        EXPECT_FALSE(VideoLinkCardPolicy::shouldFetchThumbnail(c.link, c.previews, true)) << what;
    }
    EXPECT_EQ(VideoLinkCardPolicy::accessibilityLabel(VideoLink::Provider::youtube),
        QStringLiteral("YouTube video"));
    EXPECT_EQ(VideoLinkCardPolicy::providerName(VideoLink::Provider::vimeo), QStringLiteral("Vimeo"));
}
