/*
 * Drives the link card in a real scene with fake services and checks what it shows, opens and
 * requests. A host loads the QML, hands the card its preview switch and link, and exposes the
 * controller; the tests then find items by object name, sample pixels of a grabbed frame and click
 * the poster. The thumbnail loader and the player source are static state shared by the tests, so
 * tests that count or cache pictures reset the loader first. The loader is also tested alone
 * against a loopback server.
 */
#include "TranscriptViewSupport.h"

#include "design/TranscriptVariants.h"
#include "design/VideoLinkCardController.h"
#include "design/VideoLinkCardPolicy.h"
#include "design/VideoLinkThumbnailLoader.h"
#include "messages/VideoLinkDetector.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

const QByteArray kCardHost = R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 260; height: 200
    color: Appearance.palette.g100
    VideoLinkCardView { objectName: "card"; x: 10; y: 10 }
}
)";

// Encodes a one-colour picture in memory, so the server can send a real PNG without a file on
// disk; 48 by 27 is the 16:9 shape of a video frame.
QByteArray pngBytes(QColor colour)
{
    QImage image(48, 27, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One card with its own services, from load to first show. A test checks loaded before anything
// else, because card and controller stay null when the QML does not load.
class CardHost {
public:
    CardHost(const char *url, bool previews, const char *appearance = "light")
    {
        loaded = harness.loadInline(kCardHost);
        if (!loaded) {
            // A constructor cannot use the fatal ASSERT macros, so the failure is recorded here
            // and the caller stops on loaded.
            ADD_FAILURE() << harness.lastError().toStdString();
            return;
        }
        harness.setAppearance(QString::fromLatin1(appearance));
        card = harness.find(QStringLiteral("card"));
        link = *VideoLinkDetector::classify(QUrl(QString::fromLatin1(url)));
        // The switch goes in before the link, so the card already knows whether previews are
        // allowed when the link arrives.
        card->setProperty("embeddedPreviews", previews);
        card->setProperty("link", TranscriptVariants::toVariant(link));
        controller = card->property("controller").value<VideoLinkCardController *>();
        harness.show();
    }
    QQuickItem *item(const char *name) const
    {
        return card->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    void tapPoster()
    {
        const QQuickItem *poster = item("videoCardPoster");
        click(harness, scenePoint(poster, QPointF(poster->width() / 2, poster->height() / 2)));
    }

    // Members are built in this order and destroyed in reverse: the fakes are in place before the
    // harness creates the card, and they outlast it.
    FakeTranscriptServices services;
    ViewHarness harness;
    bool loaded = false;
    QQuickItem *card = nullptr;
    VideoLink link;
    VideoLinkCardController *controller = nullptr;
};

} // namespace

TEST(VideoLinkCardView, PreviewsOffContactsNothingAndOpensTheLinkOutside)
{
    VideoLinkThumbnailLoader::resetForTests();
    CardHost host("https://www.youtube.com/watch?v=dQw4w9WgXcQ", false);
    ASSERT_TRUE(host.loaded);
    EXPECT_EQ(VideoLinkThumbnailLoader::requestCount(), 0);
    EXPECT_TRUE(host.item("videoCardExternalMark")->isVisible());
    EXPECT_EQ(host.item("videoCardProvider")->property("text").toString(), QStringLiteral("YouTube"));
    EXPECT_EQ(host.controller->accessibleName(), QStringLiteral("YouTube video"));

    // The fill is the provider's red at 0.16 over the card.
    const QImage image = host.harness.grab();
    const QColor fill(image.pixel(scenePoint(host.item("videoCardPoster"), QPointF(30, 100))));
    EXPECT_GT(fill.red(), fill.green() + 20);

    host.tapPoster();
    ASSERT_EQ(host.services.opener.opened().size(), 1);
    EXPECT_EQ(host.services.opener.opened()[0].url, host.link.watchURL);
    EXPECT_FALSE(host.controller->playing());
    EXPECT_EQ(VideoLinkThumbnailLoader::requestCount(), 0);
}

TEST(VideoLinkCardView, PreviewsOnShowTheCachedPosterWithoutARequest)
{
    VideoLinkThumbnailLoader::resetForTests();
    const auto link = *VideoLinkDetector::classify(QUrl(QStringLiteral("https://youtu.be/dQw4w9WgXcQ")));
    QImage poster(48, 27, QImage::Format_RGB32);
    poster.fill(QColor(0x30, 0x60, 0xC0));
    // The picture is stored under the link's own thumbnail address before the card exists, so the
    // card's first lookup already finds it.
    VideoLinkThumbnailLoader::insertForTests(*link.thumbnailURL(), poster);

    CardHost host("https://youtu.be/dQw4w9WgXcQ", true, "dark");
    ASSERT_TRUE(host.loaded);
    ASSERT_TRUE(eventually([&] { return !host.controller->thumbnail().isNull(); }));
    EXPECT_EQ(VideoLinkThumbnailLoader::requestCount(), 0);
    host.harness.show();
    const QImage image = host.harness.grab();
    // A one-colour picture keeps its colour when scaled, so the sampled pixel can be compared
    // exactly: 0x30, 0x60, 0xC0 reads as #3060c0.
    EXPECT_EQ(QColor(image.pixel(scenePoint(host.item("videoCardPoster"), QPointF(30, 100)))).name(),
        QStringLiteral("#3060c0"));

    // This build plays nothing inline: the tap opens the link, and the footer says it will.
    EXPECT_TRUE(host.item("videoCardExternalMark")->isVisible());
    host.tapPoster();
    EXPECT_EQ(host.services.opener.opened().size(), 1);
}

TEST(VideoLinkCardView, VimeoNeverFetchesAPicture)
{
    VideoLinkThumbnailLoader::resetForTests();
    CardHost host("https://vimeo.com/76979871", true);
    ASSERT_TRUE(host.loaded);
    // One turn of the event loop lets work queued by setting the link run before the requests are
    // counted.
    QTest::qWait(0);
    EXPECT_EQ(VideoLinkThumbnailLoader::requestCount(), 0);
    EXPECT_EQ(host.item("videoCardProvider")->property("text").toString(), QStringLiteral("Vimeo"));
    const QImage image = host.harness.grab();
    const QColor fill(image.pixel(scenePoint(host.item("videoCardPoster"), QPointF(30, 100))));
    EXPECT_GT(fill.blue(), fill.red() + 20) << "the blue fill stays";
}

TEST(VideoLinkThumbnailLoader, OnlyA200ImageIsKeptAndFailuresAreRetried)
{
    VideoLinkThumbnailLoader::resetForTests();
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    HttpResponse image { 200, { { "Content-Type", "image/png" } }, pngBytes(Qt::red), 0, false };
    server.route("GET", "/vi/ok/hqdefault.jpg", image);
    // This 404 carries a valid picture, so only its status can make the loader turn it down; the
    // text answer below fails on its content instead.
    server.route("GET", "/vi/missing/hqdefault.jpg", HttpResponse { 404, {}, pngBytes(Qt::red), 0, false });
    server.route("GET", "/vi/text/hqdefault.jpg", HttpResponse::text("not an image"));

    QObject context;
    auto fetch = [&](const char *path) {
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a picture. A timeout records a failure and then reads as no picture.
        std::optional<std::optional<QImage>> result;
        VideoLinkThumbnailLoader::load(server.url(QString::fromLatin1(path)), &context,
            [&](std::optional<QImage> picture) { result = std::move(picture); });
        EXPECT_TRUE(eventually([&] { return result.has_value(); })) << path;
        return result.value_or(std::nullopt);
    };

    EXPECT_TRUE(fetch("/vi/ok/hqdefault.jpg").has_value());
    EXPECT_TRUE(fetch("/vi/ok/hqdefault.jpg").has_value());
    EXPECT_FALSE(fetch("/vi/missing/hqdefault.jpg").has_value());
    EXPECT_FALSE(fetch("/vi/missing/hqdefault.jpg").has_value());
    EXPECT_FALSE(fetch("/vi/text/hqdefault.jpg").has_value());
    QStringList paths;
    for (const HttpRequestRecord &request : server.requests()) {
        paths.append(QString::fromLatin1(request.path));
        EXPECT_TRUE(request.header("Cookie").isEmpty());
    }
    // Five fetches make four requests: ok once because the second comes from the cache, missing
    // twice, text once.
    EXPECT_EQ(paths,
        (QStringList { QStringLiteral("/vi/ok/hqdefault.jpg"), QStringLiteral("/vi/missing/hqdefault.jpg"),
            QStringLiteral("/vi/missing/hqdefault.jpg"), QStringLiteral("/vi/text/hqdefault.jpg") }))
        << "the picture is cached, failures are asked again";
}

} // namespace zarvo

namespace zarvo {

// Where the build has a web player but the machine cannot create it, the tap that tried falls
// back to the browser, and so does every later one; the footer then says so.
TEST(VideoLinkCardView, APlayerThatCannotBeCreatedFallsBackToTheBrowser)
{
    VideoLinkThumbnailLoader::resetForTests();
    VideoLinkCardController::setPlayerSourceForTests(
        QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Design/web/Missing.qml")));
    CardHost host("https://vimeo.com/76979871", true);
    ASSERT_TRUE(host.loaded);
    // The host's constructor installs its own services, so the player switch is added afterwards,
    // to a copy that keeps the fakes.
    TranscriptMediaServices services = TranscriptMediaServices::current();
    services.inlineWebPlayer = true;
    TranscriptMediaServices::install(services);
    // The services changed after the link was set; the signal makes the card's bindings read their
    // answers again.
    emit host.controller->linkChanged();
    EXPECT_FALSE(host.item("videoCardExternalMark")->isVisible());

    host.tapPoster();
    // No wait comes between the tap and these checks: the fallback has to happen within the tap
    // itself.
    EXPECT_FALSE(host.controller->playing());
    ASSERT_EQ(host.services.opener.opened().size(), 1);
    EXPECT_EQ(host.services.opener.opened()[0].url, host.link.watchURL);
    EXPECT_TRUE(host.item("videoCardExternalMark")->isVisible());

    host.tapPoster();
    EXPECT_EQ(host.services.opener.opened().size(), 2);
    EXPECT_FALSE(host.controller->playing());
    VideoLinkCardController::setPlayerSourceForTests({});
}

// The player's questions to its card: only the providers' embed hosts are shown inside, and only
// web addresses are handed to the browser.
TEST(VideoLinkCardPolicy, PlayerNavigationStaysOnTheEmbedHosts)
{
    // Permission needs https, exactly an embed host, no user name and no other port. Host case
    // does not matter, and player.vimeo.com.example.net shows that a matching beginning is not
    // enough. Opening outside follows the scheme in this table, so http passes there while file,
    // javascript, mailto and zoommtg do not.
    const struct {
        const char *url;
        bool permitted;
        bool opensOutside;
    } cases[] = {
        { "https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ", true, true },
        { "https://WWW.YOUTUBE-NOCOOKIE.COM/embed/dQw4w9WgXcQ?autoplay=1", true, true },
        { "https://player.vimeo.com/video/76979871", true, true },
        { "http://player.vimeo.com/video/76979871", false, true },
        { "https://www.youtube.com/watch?v=dQw4w9WgXcQ", false, true },
        { "https://player.vimeo.com.example.net/video/1", false, true },
        { "https://evil@player.vimeo.com/video/1", false, true },
        { "https://player.vimeo.com:8443/video/1", false, true },
        { "https://example.org/", false, true },
        { "file:///etc/passwd", false, false },
        { "javascript:alert(1)", false, false },
        { "mailto:someone@example.org", false, false },
        { "zoommtg://join", false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(VideoLinkCardPolicy::permitsPlayerNavigation(url), c.permitted);
        EXPECT_EQ(VideoLinkCardPolicy::opensOutside(url), c.opensOutside);
    }
}

} // namespace zarvo
