/*
 * Checks the decisions behind an attachment bubble without building a view: which kind is drawn,
 * what a WhatsApp card says, and how sizes, byte counts and durations are worded. An attachment
 * record and a State of what is known so far, such as a failed decode or a finished download, go
 * in, and a plain value comes out. The kind rows also need real files on disk, which that test
 * writes first.
 */
#include "design/AttachmentBubblePolicy.h"

#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zarvo;
using Kind = AttachmentBubblePolicy::Kind;
using State = AttachmentBubblePolicy::State;

namespace {

// Arguments left out stay nullopt, so a row can tell no path at all from a path whose file is
// missing.
MessageAttachmentRef attachment(std::optional<QString> path, std::optional<QString> mime,
    bool whatsapp = false, std::optional<QString> name = std::nullopt)
{
    MessageAttachmentRef a;
    a.path = std::move(path);
    a.mimeType = std::move(mime);
    a.name = std::move(name);
    if (whatsapp) {
        a.whatsappThreadJID = QStringLiteral("15550100@s.whatsapp.net");
        a.whatsappMessageID = QStringLiteral("ABC");
    }
    return a;
}

} // namespace

TEST(AttachmentBubblePolicy, ChoosesTheKind)
{
    TempHome home;
    const QString photo = home.file("photo.jpg");
    const QString clip = home.file("clip.mov");
    for (const QString &path : { photo, clip }) {
        // One byte is enough because the kind depends on the file being there and on its type; a
        // failed decode is passed in through State instead. The file closes when f leaves scope,
        // before the rows run.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString missing = home.file("gone.png");
    const QUrl downloaded = QUrl::fromLocalFile(photo);

    struct Case {
        const char *what;
        MessageAttachmentRef attachment;
        State state;
        Kind kind;
    };
    // The rows pin precedence. A video type beats a .jpg name, and a path beats the WhatsApp ids
    // even when its file is gone. The State flags run undecodable image, no poster, loading,
    // failed, then the downloaded URL; that URL turns a photo card into a thumbnail unless the
    // first flag is set too.
    const Case cases[] = {
        { "local photo", attachment(photo, std::nullopt), {}, Kind::ImageThumbnail },
        { "local video", attachment(clip, QStringLiteral("video/quicktime")), {}, Kind::VideoThumbnail },
        { "video is tested before image", attachment(photo, QStringLiteral("video/mp4")), {},
            Kind::VideoThumbnail },
        { "undecodable photo", attachment(photo, std::nullopt), State { true, false, false, false, {} },
            Kind::FilePill },
        { "video without poster", attachment(clip, std::nullopt), State { false, true, false, false, {} },
            Kind::FilePill },
        { "missing image file", attachment(missing, QStringLiteral("image/png")), {}, Kind::FilePill },
        { "WhatsApp photo", attachment(std::nullopt, QStringLiteral("image/jpeg"), true), {},
            Kind::WhatsAppCard },
        { "WhatsApp photo downloaded", attachment(std::nullopt, QStringLiteral("image/jpeg"), true),
            State { false, false, false, false, downloaded }, Kind::ImageThumbnail },
        { "WhatsApp photo downloaded but undecodable",
            attachment(std::nullopt, QStringLiteral("image/jpeg"), true),
            State { true, false, false, false, downloaded }, Kind::WhatsAppCard },
        { "WhatsApp media with a path is a pill", attachment(missing, QStringLiteral("image/jpeg"), true), {},
            Kind::FilePill },
        { "plain file", attachment(home.file("notes.pdf"), QStringLiteral("application/pdf")), {},
            Kind::FilePill },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttachmentBubblePolicy::kind(c.attachment, c.state), c.kind) << c.what;
}

TEST(AttachmentBubblePolicy, WhatsAppCardContent)
{
    const auto photo = attachment(std::nullopt, QStringLiteral("image/jpeg"), true);
    const auto video = attachment(std::nullopt, QStringLiteral("video/mp4"), true);
    const auto doc
        = attachment(std::nullopt, QStringLiteral("application/pdf"), true, QStringLiteral("Plan.pdf"));
    using C = AttachmentBubblePolicy::CardContent;
    struct Case {
        MessageAttachmentRef attachment;
        State state;
        C content;
    };
    // In the last row loading and failed are both true, and failed wins.
    const Case cases[] = {
        { photo, {}, C { QStringLiteral("arrow.down.circle"), QStringLiteral("Click to load photo"), false } },
        { video, {}, C { QStringLiteral("play.circle"), QStringLiteral("Click to load video"), false } },
        { doc, {}, C { QStringLiteral("doc.fill"), QStringLiteral("Plan.pdf"), false } },
        { photo, State { false, false, true, false, {} },
            C { QString(), QStringLiteral("Loading\u2026"), true } },
        { video, State { false, false, true, true, {} },
            C { QStringLiteral("exclamationmark.triangle"), QStringLiteral("Couldn\u2019t load"), false } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttachmentBubblePolicy::whatsappCardContent(c.attachment, c.state), c.content)
            << c.content.text.toStdString();
    EXPECT_EQ(AttachmentBubblePolicy::whatsappCardSize(photo), QSize(240, 150));
    EXPECT_EQ(AttachmentBubblePolicy::whatsappCardSize(video), QSize(240, 135));
}

TEST(AttachmentBubblePolicy, SizesAndLabels)
{
    EXPECT_EQ(AttachmentBubblePolicy::imageFrameSize(std::nullopt), QSize(200, 140));
    EXPECT_EQ(AttachmentBubblePolicy::imageFrameSize(QSize(120, 80)), QSize(120, 80));

    struct Case {
        qint64 bytes;
        const char *text;
    };
    // Units step by 1000, and rounding can move a count up a unit: 999,499 stays 999 KB, while
    // 999,999 would round to 1000 KB and so reads 1 MB. Kilobytes get no decimals, megabytes up to
    // one, gigabytes up to two.
    const Case cases[] = {
        { 0, "" },
        { -5, "" },
        { 1, "1 byte" },
        { 999, "999 bytes" },
        { 1000, "1 KB" },
        { 1499, "1 KB" },
        { 1500, "2 KB" },
        { 999'499, "999 KB" },
        { 999'999, "1 MB" },
        { 1'234'567, "1.2 MB" },
        { 1'000'000, "1 MB" },
        { 1'234'567'890, "1.23 GB" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttachmentBubblePolicy::byteCountText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;

    EXPECT_EQ(
        AttachmentBubblePolicy::videoAccessibilityLabel(std::nullopt), QStringLiteral("Video attachment"));
    // 3725 seconds is 3600 + 120 + 5, hence 1:02:05.
    EXPECT_EQ(
        AttachmentBubblePolicy::videoAccessibilityLabel(3725.0), QStringLiteral("Video attachment, 1:02:05"));
    // With neither a name nor a path to show, the word Attachment stands in for the file name.
    EXPECT_EQ(AttachmentBubblePolicy::filePillAccessibilityLabel(attachment(std::nullopt, std::nullopt)),
        QStringLiteral("Attachment: Attachment"));
}
