/*
 * Runs the web player against real pages: first alone, with a loopback server and a gate that
 * permits one address prefix, then inside the link card, where the card's controller is the gate.
 * The player asks its gate about a page; permitted pages load in place and the others are handed
 * to the gate to open outside. Pages are told apart by title, requests by the server's record and
 * handed-over addresses by the gate's list. The engine works in its own time, so its state is
 * polled with a long timeout.
 */
#include "NavigationGate.h"
#include "design_transcript/TranscriptViewSupport.h"

#include "design/TranscriptVariants.h"
#include "design/VideoLinkCardController.h"
#include "messages/VideoLinkDetector.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"

#include <QQmlProperty>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

constexpr int kPageTimeoutMs = 30000;

// The title is also the body text, so a test can tell by the view's title which page it shows.
QByteArray page(const char *title, const char *background = "transparent")
{
    return QByteArray("<!doctype html><html><head><title>") + title
        + "</title></head><body style=\"background: " + background + "\">" + title + "</body></html>";
}

// Each page offers a cookie with a lifetime of 86400 seconds, one day, so there is something a
// persistent profile would keep.
HttpResponse html(const QByteArray &body)
{
    return HttpResponse { 200,
        { { "Content-Type", "text/html; charset=utf-8" }, { "Set-Cookie", "seen=1; Max-Age=86400" } }, body,
        0, false };
}

QObject *webView(QObject *player)
{
    return player ? player->findChild<QObject *>(QStringLiteral("webVideoView")) : nullptr;
}

// A view that has not started is not loading either, so progress must also have reached 100.
bool settled(QObject *view)
{
    return view && !view->property("loading").toBool() && view->property("loadProgress").toInt() == 100;
}

// The view is known only as a QObject, so the call goes by name. A failed ASSERT leaves just this
// helper, not the test that called it.
void runJavaScript(QObject *view, const QString &script)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script)));
}

int requestsFor(const LoopbackHttpServer &server, const QByteArray &path)
{
    int count = 0;
    for (const HttpRequestRecord &request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// The player view on its own, the way the card's loader creates it.
const QByteArray kPlayerHost = R"(
import QtQuick
Loader { objectName: "player"; width: 240; height: 135; source: "qrc:/qt/qml/Zarvo/Design/web/WebVideoPlayer.qml" }
)";

const QByteArray kCardHost = R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 260; height: 200
    VideoLinkCardView { objectName: "card"; x: 10; y: 10 }
}
)";

} // namespace

TEST(WebVideoPlayer, ShowsPermittedPagesInAPrivateProfileAndHandsEveryOtherPageOutside)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("GET", "/embed/v1", html(page("player", "#ff0000")));
    server.route("GET", "/embed/v2", html(page("second")));
    server.route("GET", "/elsewhere", html(page("elsewhere")));
    NavigationGate gate(server.url(QStringLiteral("/embed/")).toString());

    ViewHarness harness;
    ASSERT_TRUE(harness.loadInline(kPlayerHost)) << harness.lastError().toStdString();
    QObject *player = harness.find(QStringLiteral("player"))->property("item").value<QObject *>();
    ASSERT_NE(player, nullptr) << "the player view loads where the web engine is installed";
    harness.show();

    // Nothing is kept: an off-the-record profile with its cache and cookies in memory.
    QObject *profile = player->property("profile").value<QObject *>();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->property("offTheRecord").toBool());
    EXPECT_EQ(QQmlProperty::read(profile, QStringLiteral("httpCacheType")).toInt(), 0) << "memory cache";
    EXPECT_EQ(QQmlProperty::read(profile, QStringLiteral("persistentCookiesPolicy")).toInt(), 0)
        << "no persistent cookies";
    QObject *view = webView(player);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->property("profile").value<QObject *>(), profile);

    // The gate goes in before the address, so the first navigation already has someone to ask.
    player->setProperty("gate", QVariant::fromValue<QObject *>(&gate));
    const QUrl first = server.url(QStringLiteral("/embed/v1"));
    player->setProperty("url", first);
    ASSERT_TRUE(eventually(
        [&] { return settled(view) && view->property("title").toString() == "player"; }, kPageTimeoutMs));
    EXPECT_EQ(view->property("url").toUrl(), first);
    // Painting follows loading with a delay, so frames are grabbed until the pixel turns red; 200,
    // 120 lies in the 240 by 135 player, away from the text at the top left.
    EXPECT_TRUE(
        eventually([&] { return QColor(harness.grab().pixel(200, 120)) == QColor(Qt::red); }, kPageTimeoutMs))
        << "the page paints inside the player";

    // The same address again (a redraw) does not load the page again.
    player->setProperty("url", QUrl(first));
    QMetaObject::invokeMethod(player, "show");
    EXPECT_EQ(requestsFor(server, "/embed/v1"), 1);

    // The page moves to another address: refused here, handed outside, the player stays put.
    runJavaScript(view, QStringLiteral("location.href = '/elsewhere'"));
    // The gate's list grows through the whole test: one entry here, two after the popup, and still
    // two after the permitted move.
    ASSERT_TRUE(eventually([&] { return gate.opened.size() == 1; }, kPageTimeoutMs));
    EXPECT_EQ(gate.opened[0], server.url(QStringLiteral("/elsewhere")));
    EXPECT_EQ(view->property("url").toUrl(), first);
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("player"));

    // A new window goes outside too; it never opens here.
    runJavaScript(view, QStringLiteral("window.open('https://example.org/popup')"));
    ASSERT_TRUE(eventually([&] { return gate.opened.size() == 2; }, kPageTimeoutMs));
    EXPECT_EQ(gate.opened[1], QUrl(QStringLiteral("https://example.org/popup")));

    // A move within the permitted pages goes ahead inside the player.
    runJavaScript(view, QStringLiteral("location.href = '/embed/v2'"));
    // The title is checked as well as the load state, because a settled view may still be showing
    // the earlier page.
    ASSERT_TRUE(eventually(
        [&] { return settled(view) && view->property("title").toString() == "second"; }, kPageTimeoutMs));
    // The refusal came before any request left, so the server has no record of this page.
    EXPECT_EQ(requestsFor(server, "/elsewhere"), 0);
    EXPECT_EQ(gate.opened.size(), 2);
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_TRUE(server.requests().first().header("Cookie").isEmpty()) << "a fresh profile sends no cookie";
}

// The fakes are installed when the members are built, before SetUp runs; SetUp then adds the web
// player to a copy of them. The link is held back until showLink, so each test picks the preview
// switch first.
class CardWithWebPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TranscriptMediaServices withPlayer = TranscriptMediaServices::current();
        withPlayer.inlineWebPlayer = true;
        TranscriptMediaServices::install(withPlayer);
        ASSERT_TRUE(harness.loadInline(kCardHost)) << harness.lastError().toStdString();
        card = harness.find(QStringLiteral("card"));
        link = *VideoLinkDetector::classify(
            QUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")));
        controller = card->property("controller").value<VideoLinkCardController *>();
        harness.show();
    }
    void showLink(bool previews)
    {
        card->setProperty("embeddedPreviews", previews);
        card->setProperty("link", TranscriptVariants::toVariant(link));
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
    // The loader's item, null while no player is loaded.
    QObject *player() const { return item("videoCardPlayer")->property("item").value<QObject *>(); }

    FakeTranscriptServices services;
    ViewHarness harness;
    QQuickItem *card = nullptr;
    VideoLink link;
    VideoLinkCardController *controller = nullptr;
};

TEST_F(CardWithWebPlayer, ATapWithPreviewsPlaysTheEmbedPageInsideTheCard)
{
    showLink(true);
    EXPECT_FALSE(item("videoCardExternalMark")->isVisible()) << "a tap plays inside";
    EXPECT_EQ(player(), nullptr) << "no web view before the tap";

    tapPoster();
    ASSERT_TRUE(controller->playing());
    // The playing state changes within the tap, but the loader may create the player later, so
    // only the player is waited for.
    ASSERT_TRUE(eventually([&] { return player() != nullptr; }));
    EXPECT_EQ(player()->property("gate").value<QObject *>(), controller);
    EXPECT_EQ(player()->property("url").toUrl(), *link.embedURL());
    QObject *view = webView(player());
    ASSERT_NE(view, nullptr);
    // The embed page was let through (nothing off the loopback address is reachable here, so it ends as an
    // error page).
    ASSERT_TRUE(
        eventually([&] { return view->property("url").toUrl() == *link.embedURL(); }, kPageTimeoutMs));
    EXPECT_TRUE(view->property("profile").value<QObject *>()->property("offTheRecord").toBool());
    EXPECT_TRUE(services.opener.opened().isEmpty());

    // The card answers the player: other hosts are not shown inside, web pages go to the browser.
    EXPECT_TRUE(controller->permitsNavigation(*link.embedURL()));
    // The watch page is on the provider's ordinary host, not its embed host, so it is refused
    // although it shows the same video.
    EXPECT_FALSE(controller->permitsNavigation(link.watchURL));
    // Two addresses are handed over and one is opened: the file address is dropped because it is
    // no web address.
    controller->openOutside(QUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=3")));
    controller->openOutside(QUrl(QStringLiteral("file:///etc/passwd")));
    ASSERT_EQ(services.opener.opened().size(), 1);
    EXPECT_EQ(services.opener.opened()[0].url.host(), QStringLiteral("www.youtube.com"));

    // Previews turned off: the player goes away and the card contacts nothing more.
    card->setProperty("embeddedPreviews", false);
    EXPECT_FALSE(controller->playing());
    ASSERT_TRUE(eventually([&] { return player() == nullptr; }));
    // With previews off even the embed page is refused, so a late question from a player on its
    // way out gets no page.
    EXPECT_FALSE(controller->permitsNavigation(*link.embedURL()));
}

TEST_F(CardWithWebPlayer, WithPreviewsOffNoWebViewIsMadeAndTheTapOpensTheBrowser)
{
    showLink(false);
    EXPECT_TRUE(item("videoCardExternalMark")->isVisible());
    tapPoster();
    // One turn of the event loop gives a loader the chance to create a view, so the null checks
    // below mean something.
    QTest::qWait(0);
    EXPECT_FALSE(controller->playing());
    EXPECT_EQ(player(), nullptr);
    EXPECT_EQ(card->findChild<QObject *>(QStringLiteral("webVideoView")), nullptr);
    EXPECT_FALSE(controller->permitsNavigation(*link.embedURL()));
    ASSERT_EQ(services.opener.opened().size(), 1);
    EXPECT_EQ(services.opener.opened()[0].url, link.watchURL);
}

} // namespace zarvo
