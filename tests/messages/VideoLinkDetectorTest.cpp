/*
 * Checks how video links are recognised, described and pulled out of running text. Tables of URLs
 * go through VideoLinkDetector::classify, which yields a provider and video ID or nothing; the
 * addresses and the identity derived from those two are checked next. Whole sentences then go
 * through VideoLinkDetector::detect, which keeps one link per video, and through LinkFinder::find,
 * which returns links whether or not they lead to a video. The tests share only the sample ID, so
 * their order does not matter.
 */
#include "messages/VideoLinkDetector.h"
#include "messages/LinkFinder.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Eleven characters, the length a YouTube ID must have here: the table below refuses the same text
// with one character less or one more. The mixed case also shows up an ID that was lowercased
// together with its host.
const char *kId = "AbCdEfGhIjK";

} // namespace

TEST(VideoLinkDetector, ClassifiesEachLinkForm)
{
    using P = VideoLink::Provider;
    // A provider of nullopt means the URL must be refused; its videoID is then never read.
    struct Case {
        const char *url;
        std::optional<P> provider;
        const char *videoID;
    } cases[] = {
        { "https://www.youtube.com/watch?v=AbCdEfGhIjK", P::youtube, kId },
        { "https://youtube.com/watch?feature=share&v=AbCdEfGhIjK&t=30", P::youtube, kId },
        { "https://youtu.be/AbCdEfGhIjK?t=4", P::youtube, kId },
        { "https://www.youtube.com/shorts/AbCdEfGhIjK", P::youtube, kId },
        { "https://www.youtube.com/embed/AbCdEfGhIjK", P::youtube, kId },
        { "https://www.youtube.com/v/AbCdEfGhIjK", P::youtube, kId },
        { "https://www.youtube.com/live/AbCdEfGhIjK?si=x", P::youtube, kId },
        { "https://www.youtube-nocookie.com/embed/AbCdEfGhIjK", P::youtube, kId },
        { "https://m.youtube.com/watch?v=Ab_dEf-hIjK", P::youtube, "Ab_dEf-hIjK" },
        { "https://WWW.YouTube.COM/watch?v=AbCdEfGhIjK", P::youtube, kId },
        { "https://www.youtube.com/embed/AbCdEfGh%49jK", P::youtube, kId }, // percent-decoded path
        // An invalid "v" falls through to the path rule.
        { "https://www.youtube.com/embed/AbCdEfGhIjK?v=short", P::youtube, kId },
        { "https://www.youtube.com/watch?v=AbCdEfGhIj", std::nullopt, "" }, // 10 characters
        { "https://www.youtube.com/watch?v=AbCdEfGhIjKL", std::nullopt, "" }, // 12 characters
        { "https://www.youtube.com/watch?v=AbCdEfGh!jK", std::nullopt, "" },
        { "https://www.youtube.com/watch?V=AbCdEfGhIjK", std::nullopt, "" }, // query name in capitals
        { "https://www.youtube.com/Shorts/AbCdEfGhIjK", std::nullopt, "" }, // prefix in capitals
        { "https://www.youtube.com/watch/AbCdEfGhIjK", std::nullopt, "" },
        { "https://notyoutube.com/watch?v=AbCdEfGhIjK", std::nullopt, "" },
        { "https://youtube.com.evil.example/watch?v=AbCdEfGhIjK", std::nullopt, "" },
        { "https://youtu.be/too-short", std::nullopt, "" },
        { "https://www.youtu.be/AbCdEfGhIjK", std::nullopt, "" }, // the short host is exact
        { "https://vimeo.com/123456", P::vimeo, "123456" },
        { "https://vimeo.com/12345", std::nullopt, "" },
        { "https://player.vimeo.com/video/76979871", P::vimeo, "76979871" },
        { "https://vimeo.com/channels/staffpicks/76979871", P::vimeo, "76979871" },
        { "https://vimeo.com/76979871/staffpicks", std::nullopt, "" }, // last segment counts
        { "https://vimeo.com/\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4\xd9\xa5\xd9\xa6", std::nullopt,
            "" }, // Arabic-Indic digits
        { "https://notvimeo.com/123456", std::nullopt, "" },
        { "mailto:someone@youtube.com", std::nullopt, "" },
        { "https://example.org/watch?v=AbCdEfGhIjK", std::nullopt, "" },
    };
    for (const Case &c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        const std::optional<VideoLink> link = VideoLinkDetector::classify(url);
        // An assertion, not an expectation, because the lines below dereference both optionals.
        // Once the two agree, a link that is present guarantees an expected provider too.
        ASSERT_EQ(link.has_value(), c.provider.has_value()) << c.url;
        if (!link)
            continue;
        EXPECT_EQ(link->provider, *c.provider) << c.url;
        EXPECT_EQ(link->videoID, QString::fromUtf8(c.videoID)) << c.url;
        // The link keeps the URL as it was given, not a tidied form: the ?t=4 of the short link,
        // for one, must still be there.
        EXPECT_EQ(link->watchURL, url) << c.url;
    }
}

TEST(VideoLinkDetector, AddressesAndIds)
{
    // Built by hand, so these checks do not depend on classify. The embed address is on the
    // no-cookie host although watchURL names the short one.
    const VideoLink youtube { VideoLink::Provider::youtube, kId, QUrl("https://youtu.be/AbCdEfGhIjK") };
    EXPECT_EQ(youtube.id(), "youtube:AbCdEfGhIjK");
    EXPECT_EQ(youtube.thumbnailURL(), QUrl("https://i.ytimg.com/vi/AbCdEfGhIjK/hqdefault.jpg"));
    EXPECT_EQ(youtube.embedURL(), QUrl("https://www.youtube-nocookie.com/embed/AbCdEfGhIjK"));

    // Both URLs are forms the table above accepts, so the optionals are dereferenced unchecked.
    // Their id() must agree, since it joins only provider and video ID, while equality also sees
    // the differing watchURL.
    const VideoLink vimeo = *VideoLinkDetector::classify(QUrl("https://vimeo.com/76979871"));
    const VideoLink player = *VideoLinkDetector::classify(QUrl("https://player.vimeo.com/video/76979871"));
    EXPECT_EQ(vimeo.id(), "vimeo:76979871");
    EXPECT_EQ(vimeo.id(), player.id());
    EXPECT_NE(vimeo, player); // different links to one video
    EXPECT_FALSE(vimeo.thumbnailURL());
    EXPECT_EQ(vimeo.embedURL(), QUrl("https://player.vimeo.com/video/76979871"));

    // Hashing must fit that equality: the second vimeo is dropped as a duplicate and player stays,
    // so two of the three remain.
    QSet<VideoLink> set { vimeo, player, vimeo };
    EXPECT_EQ(set.size(), 2);
    for (VideoLink::Provider p : { VideoLink::Provider::youtube, VideoLink::Provider::vimeo })
        EXPECT_EQ(videoProviderFromString(toString(p)), p);
    EXPECT_FALSE(videoProviderFromString("YouTube"));
}

TEST(VideoLinkDetector, DetectKeepsTheFirstLinkOfEachVideoInTextOrder)
{
    // Three links here lead to one YouTube video, in the watch, short and shorts forms, the second
    // without a scheme. The comma, exclamation mark and closing bracket after links must not
    // become part of them, or the IDs would no longer match.
    const QString text = QStringLiteral("watch https://www.youtube.com/watch?v=AbCdEfGhIjK or "
                                        "youtu.be/AbCdEfGhIjK, also https://youtube.com/shorts/AbCdEfGhIjK! "
                                        "and (https://vimeo.com/123456). Docs: https://example.org/x");
    const std::vector<VideoLink> links = VideoLinkDetector::detect(text);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].id(), "youtube:AbCdEfGhIjK");
    EXPECT_EQ(links[0].watchURL, QUrl("https://www.youtube.com/watch?v=AbCdEfGhIjK"));
    EXPECT_EQ(links[1].id(), "vimeo:123456");
    EXPECT_EQ(links[1].watchURL, QUrl("https://vimeo.com/123456"));

    for (const char *none : { "", "no links here", "see https://example.org and www.example.com/video",
             "mail me at someone@youtube.com", "e.g. this" })
        EXPECT_TRUE(VideoLinkDetector::detect(QString::fromUtf8(none)).empty()) << none;
}

TEST(LinkFinder, FindsLinksAndLeavesOutSentencePunctuation)
{
    struct Case {
        const char *text;
        std::vector<const char *> links;
    } cases[] = {
        { "go to https://example.org/a.", { "https://example.org/a" } },
        { "HTTPS://Example.org/A?b=1&c=2#d", { "HTTPS://Example.org/A?b=1&c=2#d" } },
        { "(see https://en.example.org/wiki/Foo_(bar)) ok", { "https://en.example.org/wiki/Foo_(bar)" } },
        { "<https://example.org/x>", { "https://example.org/x" } },
        { "\"www.example.com/p\"", { "http://www.example.com/p" } },
        { "youtu.be/AbCdEfGhIjK?t=1, then", { "http://youtu.be/AbCdEfGhIjK?t=1" } },
        { "two: https://a.example/1 https://b.example/2", { "https://a.example/1", "https://b.example/2" } },
        { "example.org:8080/path!", { "http://example.org:8080/path" } },
        { "someone@example.org", {} },
        { "version 1.2.3 and file.x", {} },
        { "path/to/example.org", {} },
        { "http://", {} },
    };
    for (const Case &c : cases) {
        const std::vector<QUrl> found = LinkFinder::find(QString::fromUtf8(c.text));
        // Stops here on a wrong count, since the loop below indexes both lists by the same i.
        ASSERT_EQ(found.size(), c.links.size()) << c.text;
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], QUrl(QString::fromUtf8(c.links[i]))) << c.text;
    }
}
