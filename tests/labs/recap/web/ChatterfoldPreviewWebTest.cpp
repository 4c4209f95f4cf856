/*
 * Runs the preview in a real web engine view and checks what crosses the border between the page
 * and the application. The fixture writes a story page with pictures into a temporary folder,
 * gives it to the host and loads the QML preview around that host. Scripts in the page then post
 * messages that travel through the bridge to a recording file handler, and the replies are read
 * back out of the page. Other tests try to leave the page by script, mouse and keyboard, counting
 * refusals and opened links. The last ones cut the card out of the painted view and check the
 * saved pixels and permissions.
 */
#include "labs/recap/ChatterfoldPreviewBridge.h"
#include "labs/recap/ChatterfoldPreviewController.h"
#include "labs/recap/ChatterfoldPreviewExportController.h"
#include "labs/recap/ChatterfoldPreviewFileRequestHandler.h"
#include "labs/recap/web/ChatterfoldPreviewHost.h"

#include "core/AtomicFile.h"
#include "design/ViewHarness.h"
#include "platform/FakeFileShare.h"
#include "platform/FakeUrlOpener.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zarvo {
namespace {

// The upper limit of each single wait, not of a whole test; a wait ends as soon as its condition
// holds.
constexpr int kPageTimeoutMs = 30000;

// Records each request; one with its picture is taken as written, any other is refused.
class RecordingFileRequests final : public ChatterfoldPreviewFileRequestHandler {
public:
    // Stores the body before answering, and answers within the call, so bodies lists requests in
    // the order they came, refused ones included.
    void handleFileRequest(const QJsonObject &body, QObject *, Done done) override
    {
        bodies.push_back(body);
        done(body.value("base64").isString() ? Outcome::written : Outcome::invalidPayload);
    }
    std::vector<QJsonObject> bodies;
};

// The story page, the way the engine's page uses the bridge: it notes at its first script whether
// the marker and the handler were already there, collects replies, answers the snapshot question
// for its one card, shows an image from a web address and has a web link.
QByteArray storyPage(const QUrl &remoteImage, const QUrl &siblingImage, const QUrl &ownImage)
{
    // The fixed positions are what the tests below count on: the card covers x 40 to 160 and y 30
    // to 110, the link x 200 to 350 and y 150 to 250. The black background around them makes a
    // wrongly placed cut show up as a pixel that is not red.
    return QByteArray(R"(<!doctype html><html><head><title>story</title>
<script>
window.__markerAtStart = window.__LUMARO_NATIVE_PREVIEW === true;
window.__handlerAtStart = !!(window.webkit && window.webkit.messageHandlers
  && window.webkit.messageHandlers.lumaroChatterfold);
window.__replies = [];
window.__lumaroChatterfoldNativeResult = function (reply) { window.__replies.push(reply); };
window.__lumaroChatterfoldSnapshot = { current: function () {
  var r = document.getElementById('card').getBoundingClientRect();
  return { index: 0, key: 'cover', filename: 'card-01.png', rect: { x: r.x, y: r.y, width: r.width, height: r.height } };
} };
</script>
<style>
html, body { margin: 0; background: #000000; }
#card { position: absolute; left: 40px; top: 30px; width: 120px; height: 80px; background: #ff0000; }
#out { position: absolute; left: 200px; top: 150px; width: 150px; height: 100px; display: block; background: #0000ff; }
</style></head>
<body><div id="card"></div>
<img id="remote" src=")") + remoteImage.toEncoded() + R"(">
<img id="sibling" src=")" + siblingImage.toEncoded() + R"(">
<img id="own" src=")" + ownImage.toEncoded() + R"(">
<a id="out" href="https://example.org/clicked">out</a>
</body></html>)";
}

// The host is passed as an initial property through setSource, so the preview has it from its
// creation. The name previewHost is looked up in the root context, which therefore must be filled
// before this text is loaded.
const QByteArray kHost = R"(
import QtQuick
Item {
    width: 400; height: 300
    Loader {
        objectName: "loader"
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Zarvo/Recap/web/ChatterfoldHTMLPreview.qml", { host: previewHost })
    }
}
)";

class StoryPreview : public ::testing::Test {
protected:
    // The order matters: the server must run before its address goes into the page, the page must
    // be on disk before the host is given it, and the host must be in the QML context before the
    // view loads. An assertion that fails here ends the set-up, and the test body is then not run.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // The route exists so that a request that did get out would reach this server and appear
        // in its list of requests.
        server.route("GET", "/remote.png", HttpResponse { 200, { { "Content-Type", "image/png" } }, "x", 0, false });
        ASSERT_TRUE(root.isValid());
        folder = root.filePath(QStringLiteral("chatterfold"));
        ASSERT_TRUE(QDir().mkpath(folder));
        page = QUrl::fromLocalFile(folder + QStringLiteral("/chatterfold.html"));
        QFile file(page.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A picture beside the page and the same picture in a sibling folder with a longer name.
        QImage pixel(3, 2, QImage::Format_RGB32);
        pixel.fill(Qt::green);
        // The sibling folder is named chatterfold2, so its path begins with the same characters as
        // the story folder. A check that merely compared the start of the path would let its
        // picture through.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("2")));
        ASSERT_TRUE(pixel.save(folder + QStringLiteral("/own.png")));
        ASSERT_TRUE(pixel.save(folder + QStringLiteral("2/sibling.png")));
        file.write(storyPage(server.url(QStringLiteral("/remote.png")),
            QUrl::fromLocalFile(folder + QStringLiteral("2/sibling.png")), QUrl::fromLocalFile(folder + QStringLiteral("/own.png"))));
        // Closing flushes the page to disk before the web engine reads it.
        file.close();

        host.setExperience(page, folder);
        harness.view().rootContext()->setContextProperty("previewHost", &host);
        QString error;
        ASSERT_TRUE(harness.loadInline(kHost, &error)) << error.toStdString();
        harness.show();
        QObject *preview = harness.find(QStringLiteral("loader"))->property("item").value<QObject *>();
        ASSERT_NE(preview, nullptr) << "the preview loads where the web engine is installed";
        view = preview->findChild<QQuickItem *>(QStringLiteral("chatterfoldPreviewView"));
        ASSERT_NE(view, nullptr);
        // Both conditions are needed: loading is also false before a load has begun, and the title
        // shows that it is the story page that arrived.
        ASSERT_TRUE(eventually(
            [&] {
                return !view->property("loading").toBool() && view->property("title").toString() == "story";
            },
            kPageTimeoutMs));
    }

    // The value of a script in the page.
    QVariant evaluate(const QString &script)
    {
        bool done = false;
        QVariant result;
        // The engine answers through a callback, so the wait below turns it into a plain return
        // value. A script that fails gives an invalid QVariant, which compares unequal to the
        // values the tests expect.
        host.evaluate(script, [&](bool ok, const QVariant &value) {
            done = true;
            result = ok ? value : QVariant();
        });
        EXPECT_TRUE(eventually([&] { return done; }, kPageTimeoutMs)) << script.toStdString();
        return result;
    }

    // Members are declared in order of dependence: the bridge points at files, and the host at the
    // bridge, browser and cards. The harness comes after the host, so the view is destroyed while
    // the host it uses still exists.
    LoopbackHttpServer server;
    QTemporaryDir root;
    QString folder;
    QUrl page;
    RecordingFileRequests files;
    ChatterfoldPreviewBridge bridge { &files };
    FakeUrlOpener browser;
    ChatterfoldPreviewController cards { {} };
    ChatterfoldPreviewHost host { { &bridge, &browser, &cards } };
    ViewHarness harness;
    QQuickItem *view = nullptr;
};

// Follows messages from the page to the native side and the replies back, then checks that setting
// the same story again keeps the document.
TEST_F(StoryPreview, ThePageFindsTheMarkerAndTheHandlerAndGetsItsReplies)
{
    EXPECT_EQ(evaluate("window.__markerAtStart"), QVariant(true)) << "set before any page script";
    EXPECT_EQ(evaluate("window.__handlerAtStart"), QVariant(true));

    QSignalSpy interactions(&bridge, &ChatterfoldPreviewBridge::interactionReported);
    // Four posts with different fates: the function is not passed on as a request and does not
    // stop the statements after it; share_card lacks base64, so the recorder refuses it; the plain
    // string becomes an interaction; export_card has its picture and is taken as written.
    host.runScript(QStringLiteral(
        "var h = window.webkit.messageHandlers.lumaroChatterfold;"
        "h.postMessage(function () {});"
        "h.postMessage({ action: 'share_card', requestId: 'bad' });"
        "h.postMessage('advance');"
        "h.postMessage({ action: 'export_card', requestId: 'r-1', filename: 'card-01.png', mimeType: 'image/png',"
        "  base64: 'iVBORw0KGgo=' });"));
    // Two bodies, not four: just the share and export requests reach the file handler, with the
    // refused share at index 0 and the export at index 1.
    ASSERT_TRUE(eventually([&] { return files.bodies.size() == 2; }, kPageTimeoutMs));
    EXPECT_EQ(files.bodies[1].value("filename").toString(), QStringLiteral("card-01.png"));
    EXPECT_EQ(files.bodies[1].value("base64").toString(), QStringLiteral("iVBORw0KGgo="));
    ASSERT_EQ(interactions.count(), 1);
    EXPECT_EQ(interactions.at(0).at(0).toString(), QStringLiteral("advance"));

    QJsonArray replies;
    // Replies get back to the page some time after the handler has answered, so the page is asked
    // again until both are there. Passing them as JSON text lets whole objects be compared, extra
    // keys included.
    ASSERT_TRUE(eventually(
        [&] {
            replies = QJsonDocument::fromJson(evaluate("JSON.stringify(window.__replies)").toString().toUtf8()).array();
            return replies.size() == 2;
        },
        kPageTimeoutMs));
    // The recorder's invalidPayload outcome reaches the page as the text invalid_payload; the
    // successful reply below carries no error key at all.
    EXPECT_EQ(replies.at(0).toObject(),
        (QJsonObject { { "requestId", "bad" }, { "ok", false }, { "error", "invalid_payload" } }));
    EXPECT_EQ(replies.at(1).toObject(), (QJsonObject { { "requestId", "r-1" }, { "ok", true } }));

    // A redraw with the same story does not load the page again.
    host.runScript(QStringLiteral("window.__stillHere = 1;"));
    // A variable set on window is lost when a document is loaded again, so finding it afterwards
    // proves that the page stayed.
    host.setExperience(page, folder);
    EXPECT_EQ(evaluate("window.__stillHere"), QVariant(1));
}

TEST_F(StoryPreview, NothingLeavesTheMachineAndOnlyAClickedLinkReachesTheBrowser)
{
    // The saved picture is 3 by 2 pixels, so a natural width of 3 means it was loaded and decoded.
    // An image that could not be loaded reports 0, as the next two do.
    ASSERT_TRUE(eventually([&] { return evaluate("document.getElementById('own').naturalWidth") == QVariant(3); },
        kPageTimeoutMs))
        << "a picture below the folder loads";
    EXPECT_EQ(evaluate("document.getElementById('sibling').naturalWidth"), QVariant(0));
    EXPECT_EQ(evaluate("document.getElementById('remote').naturalWidth"), QVariant(0));
    EXPECT_TRUE(server.requests().isEmpty()) << "the image was never asked for";
    // A lower bound, because the test does not fix how many times the engine tries the refused
    // pictures.
    EXPECT_GE(host.blockedRequests(), 1);

    // The page moves itself to a web address: refused, nothing opened; then the user clicks the
    // link, which goes to the browser while the preview stays on its page.
    // (The engine reports the script's move as a link click; it is still refused.)
    host.runScript(QStringLiteral("location.href = 'https://example.org/scripted';"));
    // The count of refusals runs on through the test: 1 after the scripted move, 2 after the
    // popup, 3 after the move that follows a click. Waiting for each number makes sure the attempt
    // was handled before the browser is checked.
    ASSERT_TRUE(eventually([&] { return host.refusedNavigations() == 1; }, kPageTimeoutMs));
    host.runScript(QStringLiteral("window.open('https://example.org/popup');"));
    ASSERT_TRUE(eventually([&] { return host.refusedNavigations() == 2; }, kPageTimeoutMs));
    EXPECT_TRUE(browser.opened().isEmpty());
    // A click elsewhere on the page lets no later script move out either.
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, QPoint(20, 250));
    // The click before this landed at 20, 250, left of the link and below the card, so there was a
    // user action but no link under it.
    host.runScript(QStringLiteral("location.href = 'https://example.org/after-a-click';"));
    ASSERT_TRUE(eventually([&] { return host.refusedNavigations() == 3; }, kPageTimeoutMs));
    EXPECT_TRUE(browser.opened().isEmpty());

    // The middle of the link: 200 plus half of 150, and 150 plus half of 100.
    const QPoint link(275, 200);
    QTest::mouseMove(&harness.view(), link);
    QTest::mouseMove(&harness.view(), link + QPoint(1, 1));
    // The pointer's position reaches the web engine and the link's address comes back
    // asynchronously, so the click waits until the host knows which link is hovered.
    ASSERT_TRUE(eventually([&] { return !host.hoveredLink().isEmpty(); }, kPageTimeoutMs)) << "the pointer is on the link";
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, link + QPoint(1, 1));
    ASSERT_TRUE(eventually([&] { return !browser.opened().isEmpty(); }, kPageTimeoutMs))
        << "refused: " << host.refusedNavigations() << ", hovered: " << host.hoveredLink().toString().toStdString();
    // Ends the test unless exactly one address was opened, which also guards the index below.
    ASSERT_EQ(browser.opened().size(), 1);
    EXPECT_EQ(browser.opened()[0].url.toString(), QStringLiteral("https://example.org/clicked"));
    EXPECT_EQ(view->property("url").toUrl(), page);
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("story"));
    EXPECT_TRUE(server.requests().isEmpty());
}

// A link reached with the keyboard and activated with Return goes to the browser as a click does;
// Return pressed where no link has the focus lets no script move out.
TEST_F(StoryPreview, ALinkActivatedFromTheKeyboardReachesTheBrowser)
{
    // Key events go to the item with active focus, so without this wait Return could be sent
    // before the view takes it.
    view->forceActiveFocus();
    ASSERT_TRUE(eventually([&] { return view->hasActiveFocus(); }, kPageTimeoutMs));
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    host.runScript(QStringLiteral("location.href = 'https://example.org/scripted';"));
    // One refusal shows that the key press just before did not count as activating a link.
    ASSERT_TRUE(eventually([&] { return host.refusedNavigations() == 1; }, kPageTimeoutMs));
    EXPECT_TRUE(browser.opened().isEmpty());

    // Focus is set by script and the pointer is left alone, so the address that hoveredLink
    // reports next comes from the focus.
    host.runScript(QStringLiteral("document.getElementById('out').focus();"));
    ASSERT_TRUE(eventually([&] { return !host.hoveredLink().isEmpty(); }, kPageTimeoutMs))
        << "the engine reports the focused link";
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !browser.opened().isEmpty(); }, kPageTimeoutMs))
        << "refused: " << host.refusedNavigations();
    ASSERT_EQ(browser.opened().size(), 1);
    EXPECT_EQ(browser.opened()[0].url.toString(), QStringLiteral("https://example.org/clicked"));
    EXPECT_EQ(view->property("url").toUrl(), page);
}

// Goes through the export by hand, one step at a time: ask the page for the card's rectangle, grab
// it, encode it as PNG, write it and read it back.
TEST_F(StoryPreview, TheCardOnScreenIsCutOutOfTheViewAndSavedPrivately)
{
    const QVariantMap metadata = evaluate("__lumaroChatterfoldSnapshot.current();").toMap();
    ASSERT_EQ(metadata.value("filename").toString(), QStringLiteral("card-01.png"));
    const QVariantMap rect = metadata.value("rect").toMap();
    const QRectF card(rect.value("x").toDouble(), rect.value("y").toDouble(), rect.value("width").toDouble(),
        rect.value("height").toDouble());
    // The rectangle comes from the page's layout and equals the style's numbers, so page
    // coordinates can be used directly as the view's in grabCard.
    EXPECT_EQ(card, QRectF(40, 30, 120, 80));

    QImage image;
    // A page that has loaded may not have been painted yet, so the grab is repeated until its
    // middle pixel is red.
    ASSERT_TRUE(eventually(
        [&] {
            image = host.grabCard(card);
            return !image.isNull() && QColor(image.pixel(image.width() / 2, image.height() / 2)) == QColor(Qt::red);
        },
        kPageTimeoutMs))
        << "the card paints in the view";
    // The card is measured in points and the image in device pixels: 120 by 80 at a ratio of 1,
    // 240 by 160 at a ratio of 2.
    EXPECT_EQ(image.size(), QSize(120, 80) * image.devicePixelRatio());
    // Pixels close to two opposite corners show that the cut is neither shifted nor too large,
    // which the middle pixel alone would not reveal.
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(image.width() - 2, image.height() - 2)), QColor(Qt::red));

    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const QString target = folder + QStringLiteral("/exports/card-01.png");
    // Nothing has created the exports folder at this point, so the write must make it as well as
    // the file.
    ASSERT_TRUE(AtomicFile::writeAtomically(target, png));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask keeps the permission bits and drops the file type; 0600 leaves reading and writing
    // to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QImage reread(target);
    ASSERT_FALSE(reread.isNull());
    EXPECT_EQ(QColor(reread.pixel(10, 10)), QColor(Qt::red));
}

// The toolbar's export over the real view: the page names the card on screen, the host grabs the
// view, and the card's pixels are saved as a private PNG in the exports folder.
TEST_F(StoryPreview, TheToolbarsExportSavesTheCardOnScreenAsAPrivatePng)
{
    // The host made itself the toolbar's card source as its view attached.
    ChatterfoldPreviewController &controller = cards;
    // The desktop and the exports controller live on the stack until the test ends, so they
    // outlast the export that goes on after performCurrentCard returns.
    FakeFileShare desktop;
    const ChatterfoldPreviewExportController exports(folder + QStringLiteral("/exports"), folder + QStringLiteral("/share"), &desktop);
    // The page paints before the card can be cut out of it.
    ASSERT_TRUE(eventually(
        [&] {
            const QImage card = host.grabCard(QRectF(40, 30, 120, 80));
            return !card.isNull() && QColor(card.pixel(card.width() / 2, card.height() / 2)) == QColor(Qt::red);
        },
        kPageTimeoutMs));

    controller.performCurrentCard(ChatterfoldPreviewFileAction::exportCard, exports);
    // The status changes to working before the call returns; the wait below relies on that, since
    // otherwise it could end before the export had begun.
    EXPECT_EQ(controller.status().kind, ChatterfoldPreviewNativeStatus::Kind::working);
    ASSERT_TRUE(eventually([&] { return controller.status().kind != ChatterfoldPreviewNativeStatus::Kind::working; },
        kPageTimeoutMs));
    // The wait ends on failure too, so the kind is checked separately and the status text is
    // printed when it is not success.
    ASSERT_EQ(controller.status().kind, ChatterfoldPreviewNativeStatus::Kind::success) << controller.status().text.toStdString();
    const QString saved = folder + QStringLiteral("/exports/card-01.png");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(saved).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QImage card(saved);
    ASSERT_FALSE(card.isNull());
    // The scale is taken from a fresh grab of the same view, so the check holds at any device
    // pixel ratio.
    EXPECT_EQ(card.size(), QSize(120, 80) * host.grabCard(QRectF(40, 30, 120, 80)).devicePixelRatio());
    EXPECT_EQ(QColor(card.pixel(2, 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(card.pixel(card.width() - 3, card.height() - 3)), QColor(Qt::red));
    // Exporting writes a file and must not hand it to the desktop's share function as well.
    EXPECT_TRUE(desktop.shared().isEmpty());
}

} // namespace
} // namespace zarvo
