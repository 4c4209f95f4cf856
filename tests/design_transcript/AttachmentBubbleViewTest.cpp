/*
 * Drives the attachment bubble as a real QML view, from the record set on it to the tap that
 * opens, downloads or plays it. AttachmentHost loads a small scene, hands the record to the view
 * and keeps the view's controller, so a test can compare controller state, item geometry and drawn
 * pixels. Fake services stand in for the opener, the WhatsApp fetcher and the video probe and
 * record what reaches them. Thumbnails and posters arrive asynchronously, so tests poll with
 * eventually before judging them.
 */
#include "TranscriptViewSupport.h"

#include "design/AttachmentBubbleController.h"
#include "design/TranscriptVariants.h"
#include "messages/AttachmentThumbnailLoader.h"
#include "messages/VideoPosterLoader.h"
#include "support/Eventually.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The bubble sits at (10, 10), an offset the pixel checks have to add. It has no size of its own
// here, so the width and height read back come from the view.
const QByteArray kAttachmentHost = R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 260; height: 300
    color: Appearance.palette.g100
    AttachmentBubbleView { objectName: "attachment"; x: 10; y: 10 }
}
)";

// A failed save is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the caller still gets the path.
QString writePicture(const TempHome &home, const QString &name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = home.file(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// One loaded scene for one attachment. A constructor cannot stop the test, so a failed load leaves
// loaded false and the view and controller null; tests assert loaded before touching either.
class AttachmentHost {
public:
    explicit AttachmentHost(
        const MessageAttachmentRef &attachment, const char *appearance = "light", bool inlineVideo = false)
        : services(inlineVideo)
    {
        // The loaders' caches outlive a single host, so they are emptied before the view exists.
        // Otherwise a picture or poster from an earlier test could answer this one.
        AttachmentThumbnailLoader::clearCaches();
        VideoPosterLoader::clearCaches();
        loaded = harness.loadInline(kAttachmentHost);
        if (!loaded) {
            ADD_FAILURE() << harness.lastError().toStdString();
            return;
        }
        harness.setAppearance(QString::fromLatin1(appearance));
        view = harness.find(QStringLiteral("attachment"));
        // Setting the record is what gives the bubble its content, so files it names must be
        // written and closed before the host is built.
        view->setProperty("attachment", TranscriptVariants::toVariant(attachment));
        controller = view->property("controller").value<AttachmentBubbleController *>();
        harness.show();
    }

    QString kind() const { return controller->kind(); }
    QQuickItem *item(const char *name) const
    {
        return view->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    // Clicks the centre of the bubble at its current size, so the same call works for a thumbnail,
    // a card or a pill.
    void tap() { click(harness, scenePoint(view, QPointF(view->width() / 2, view->height() / 2))); }

    // Declared before harness on purpose: members are destroyed in reverse order, so the view goes
    // away while the services it uses still exist.
    FakeTranscriptServices services;
    ViewHarness harness;
    bool loaded = false;
    QQuickItem *view = nullptr;
    // Borrowed from the view's property and usable only while the harness keeps that view alive.
    AttachmentBubbleController *controller = nullptr;
};

} // namespace

TEST(AttachmentBubbleView, PhotoShowsItsThumbnailAtItsPixelSizeAndOpensOnTap)
{
    TempHome home;
    MessageAttachmentRef photo;
    photo.path = writePicture(home, QStringLiteral("photo.png"), QSize(120, 90), QColor(0xC0, 0x30, 0x30));
    AttachmentHost host(photo);
    ASSERT_TRUE(host.loaded);
    EXPECT_EQ(host.kind(), QStringLiteral("image"));
    EXPECT_EQ(QSizeF(host.view->width(), host.view->height()), QSizeF(120, 90)) << "one point per pixel";
    // The frame already has its size above, before the picture is decoded; the pixels can be
    // checked only once the thumbnail has arrived.
    ASSERT_TRUE(eventually([&] { return !host.controller->thumbnail().isNull(); }));
    host.harness.show();
    const QImage shown = host.harness.grab();
    // The centre of the 120 by 90 picture is (60, 45), shifted by the bubble's offset of 10 both
    // ways.
    EXPECT_EQ(QColor(shown.pixel(10 + 60, 10 + 45)).name(), QStringLiteral("#c03030"));

    host.tap();
    ASSERT_EQ(host.services.opener.opened().size(), 1);
    EXPECT_EQ(host.services.opener.opened()[0].url, QUrl::fromLocalFile(*photo.path));
}

// The file exists and is named like an image, so only a failed decode can turn it into a pill.
// That result comes late, hence the polling, and the pill stays enabled because there is still a
// file to open.
TEST(AttachmentBubbleView, UnreadablePhotoFallsBackToThePill)
{
    TempHome home;
    MessageAttachmentRef broken;
    broken.path = home.file("broken.png");
    QFile file(*broken.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    AttachmentHost host(broken);
    ASSERT_TRUE(host.loaded);
    ASSERT_TRUE(eventually([&] { return host.kind() == QStringLiteral("filePill"); }));
    EXPECT_TRUE(host.controller->pillEnabled());
    host.tap();
    EXPECT_EQ(host.services.opener.opened().size(), 1) << "the pill opens the file";
}

// Here the kind is settled at once, without polling, because no file has to be decoded. The pill
// is dimmed, and a tap on it must not reach the opener.
TEST(AttachmentBubbleView, MissingFileIsADisabledPill)
{
    MessageAttachmentRef gone;
    gone.path = QStringLiteral("/nonexistent/zarvo/photo.jpg");
    gone.mimeType = QStringLiteral("image/jpeg");
    gone.byteCount = 0;
    AttachmentHost host(gone);
    ASSERT_TRUE(host.loaded);
    EXPECT_EQ(host.kind(), QStringLiteral("filePill"));
    EXPECT_FALSE(host.controller->pillEnabled());
    EXPECT_FALSE(host.item("attachmentPillSize")->isVisible()) << "no size line for 0 bytes";
    EXPECT_DOUBLE_EQ(host.item("attachmentPill")->opacity(), 0.45);
    host.tap();
    EXPECT_TRUE(host.services.opener.opened().isEmpty());
}

TEST(AttachmentBubbleView, VideoPosterWithDurationAndTheTapWithoutAnInlinePlayer)
{
    TempHome home;
    MessageAttachmentRef clip;
    clip.path = home.file("clip.mp4");
    QFile file(*clip.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("video");
    file.close();

    AttachmentHost host(clip, "dark");
    ASSERT_TRUE(host.loaded);
    // The probe belongs to the host, so the video can be registered only after the host has been
    // built with the clip.
    QImage frame(160, 90, QImage::Format_RGB32);
    frame.fill(QColor(0x20, 0x80, 0x40));
    host.services.probe->addVideo(*clip.path, { 3725.4, frame });
    host.controller->load();
    // The first load found no video registered; a fresh view of the file asks again.
    host.view->setProperty("attachment", QVariant());
    host.view->setProperty("attachment", TranscriptVariants::toVariant(clip));
    ASSERT_TRUE(eventually([&] { return !host.controller->poster().isNull(); }));
    EXPECT_EQ(host.kind(), QStringLiteral("video"));
    // The 160 by 90 frame is 16:9, and 240 wide at that ratio is 135 high.
    EXPECT_EQ(QSizeF(host.view->width(), host.view->height()), QSizeF(240, 135));
    // The registered length is 3725.4 seconds; the fraction is dropped, leaving 3600 + 120 + 5.
    EXPECT_EQ(host.controller->durationText(), QStringLiteral("1:02:05"));
    EXPECT_EQ(host.controller->accessibleName(), QStringLiteral("Video attachment, 1:02:05"));
    host.harness.show();
    EXPECT_TRUE(host.item("attachmentDuration")->isVisible());

    host.tap();
    ASSERT_EQ(host.services.opener.opened().size(), 1) << "no inline player: the video opens outside";
    EXPECT_EQ(host.services.opener.opened()[0].url, QUrl::fromLocalFile(*clip.path));
}

TEST(AttachmentBubbleView, VideoPlaysInlineWhereThePlayerRunsAndOpensOutsideWhenItFails)
{
    TempHome home;
    MessageAttachmentRef clip;
    clip.path = home.file("clip.mp4");
    QFile file(*clip.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("video");
    file.close();
    QImage frame(160, 90, QImage::Format_RGB32);
    frame.fill(Qt::darkGray);

    // Starting with an empty record leaves time to register the video first, so the clip's first
    // load already finds its poster.
    AttachmentHost host(MessageAttachmentRef {}, "light", true);
    ASSERT_TRUE(host.loaded);
    host.services.probe->addVideo(*clip.path, { 12.0, frame });
    host.view->setProperty("attachment", TranscriptVariants::toVariant(clip));
    ASSERT_TRUE(eventually([&] { return !host.controller->poster().isNull(); }));
    host.harness.show();

    host.tap();
    // Playing is set by the tap itself, before it is known whether a player can be made.
    EXPECT_TRUE(host.controller->playing());
    // Either the media module made a player, or the video went to the default application.
    ASSERT_TRUE(eventually([&] {
        return !itemsNamed(host.view, QStringLiteral("attachmentPlayer")).isEmpty()
            || !host.services.opener.opened().isEmpty();
    }));
    // If a player did appear, nothing has been opened yet and its failure is reported by hand. If
    // it did not, the video has already gone outside. Both paths meet below with exactly one
    // opened file.
    if (host.controller->playing()) {
        EXPECT_TRUE(host.services.opener.opened().isEmpty());
        host.controller->playerFailed();
        EXPECT_FALSE(host.controller->playing());
    }
    ASSERT_EQ(host.services.opener.opened().size(), 1);
    EXPECT_EQ(host.services.opener.opened()[0].url, QUrl::fromLocalFile(*clip.path));
}

// No video is registered with the probe, so the poster lookup fails and the bubble changes kind,
// as an undecodable photo does.
TEST(AttachmentBubbleView, VideoWithoutPosterBecomesAPill)
{
    TempHome home;
    MessageAttachmentRef clip;
    clip.path = home.file("clip.mov");
    QFile file(*clip.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("video");
    file.close();
    AttachmentHost host(clip);
    ASSERT_TRUE(host.loaded);
    ASSERT_TRUE(eventually([&] { return host.kind() == QStringLiteral("filePill"); }));
    host.tap();
    EXPECT_EQ(host.services.opener.opened().size(), 1) << "the pill opens the video";
}

TEST(AttachmentBubbleView, WhatsAppMediaCardDownloadsOnTap)
{
    TempHome home;
    const QString downloaded = writePicture(home, QStringLiteral("wa.png"), QSize(64, 48), Qt::darkCyan);
    // One row follows a card from idle text through a tap to the fetcher's answer. A nullopt
    // answer means the download failed; opened counts files handed to the opener after a
    // successful one.
    struct Case {
        const char *what;
        const char *mime;
        std::optional<QString> answer;
        const char *idleText;
        QSize card;
        const char *kindAfter;
        const char *textAfter;
        int opened;
    };
    // A fetched photo becomes a thumbnail in place and opens nothing, while a fetched document
    // keeps its card and is opened straight away. The failed video keeps its card with the error
    // text.
    const Case cases[] = {
        { "photo", "image/png", downloaded, "Click to load photo", { 240, 150 }, "image", "Click to load photo",
            0 },
        { "video card", "video/mp4", std::nullopt, "Click to load video", { 240, 135 }, "whatsappCard",
            "Couldn\u2019t load", 0 },
        { "document", "application/pdf", downloaded, "Plan.pdf", { 240, 150 }, "whatsappCard", "Plan.pdf",
            1 },
    };
    for (const Case &c : cases) {
        MessageAttachmentRef media;
        media.mimeType = QString::fromLatin1(c.mime);
        media.name = QStringLiteral("Plan.pdf");
        media.whatsappThreadJID = QStringLiteral("15550100@s.whatsapp.net");
        media.whatsappMessageID = QStringLiteral("3EB0");
        AttachmentHost host(media);
        ASSERT_TRUE(host.loaded);
        EXPECT_EQ(host.kind(), QStringLiteral("whatsappCard")) << c.what;
        EXPECT_EQ(host.controller->cardText(), QString::fromUtf8(c.idleText)) << c.what;
        EXPECT_EQ(QSize(qRound(host.view->width()), qRound(host.view->height())), c.card) << c.what;

        host.tap();
        ASSERT_EQ(host.services.fetcher.calls.size(), 1) << c.what;
        EXPECT_EQ(host.services.fetcher.calls[0].messageID, QStringLiteral("3EB0"));
        EXPECT_EQ(host.controller->cardText(), QStringLiteral("Loading\u2026")) << c.what;
        // The fetcher has not answered yet, so the card is still loading and the call count must
        // stay at one.
        host.tap();
        EXPECT_EQ(host.services.fetcher.calls.size(), 1) << "a tap while loading starts nothing";

        // The answer takes effect during this call, which is why the checks below do not poll.
        host.services.fetcher.answer(c.answer);
        EXPECT_EQ(host.kind(), QString::fromLatin1(c.kindAfter)) << c.what;
        // The photo row has turned into an image by now, so there is no card text left to compare.
        if (host.kind() == QStringLiteral("whatsappCard")) {
            EXPECT_EQ(host.controller->cardText(), QString::fromUtf8(c.textAfter)) << c.what;
        }
        EXPECT_EQ(host.services.opener.opened().size(), c.opened) << c.what;
    }
}

TEST(AttachmentBubbleView, FilePillWordsAndColours)
{
    TempHome home;
    MessageAttachmentRef doc;
    doc.path = home.file("Quarterly report.pdf");
    QFile file(*doc.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();
    // The file holds four bytes, so the 1.2 MB expected below shows that the size line comes from
    // the record and not from the disk.
    doc.byteCount = 1'234'567;
    // The host is rebuilt for both appearances, since it takes the appearance in its constructor.
    for (const auto &[appearance, fill] :
        { std::pair { "light", "#f1f4f8" }, std::pair { "dark", "#1e2127" } }) {
        AttachmentHost host(doc, appearance);
        ASSERT_TRUE(host.loaded);
        EXPECT_EQ(host.kind(), QStringLiteral("filePill"));
        EXPECT_EQ(host.item("attachmentPillName")->property("text").toString(),
            QStringLiteral("Quarterly report.pdf"));
        EXPECT_EQ(host.item("attachmentPillSize")->property("text").toString(), QStringLiteral("1.2 MB"));
        EXPECT_EQ(host.controller->accessibleName(), QStringLiteral("Attachment: Quarterly report.pdf"));
        const QImage image = host.harness.grab();
        const QQuickItem *pill = host.item("attachmentPill");
        // Samples the fill 12 points in from the right edge at mid height, mapped from the pill's
        // own coordinates to the scene.
        EXPECT_EQ(
            QColor(image.pixel(scenePoint(pill, QPointF(pill->width() - 12, pill->height() / 2)))).name(),
            QString::fromLatin1(fill))
            << appearance;
    }
}

} // namespace zarvo
