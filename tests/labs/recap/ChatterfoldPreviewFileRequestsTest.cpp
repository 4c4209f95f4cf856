/*
 * Posts export and share requests into the preview bridge, as the page would, and checks both what
 * reaches the disk and what script is handed back. One post runs from the bridge through the
 * request handler and the export controller to a written file, and ends in a reply script that the
 * fixture parses back into JSON. Scripts gather in a list that awaitReply() drains one at a time,
 * so each post is followed by its own wait before the next one. One test takes both actions to
 * success; the other feeds payloads that are refused and a folder that cannot be made.
 */
#include "labs/recap/ChatterfoldPreviewFileRequests.h"

#include "labs/recap/ChatterfoldPreviewBridge.h"
#include "platform/FakeFileShare.h"

#include "RecapCardFolders.h"
#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zarvo {
namespace {

// The page's requests through the bridge to the real writer: the file lands in the folder of its
// action, privately, and the page hears back once the write has ended.
struct FileRequestsFixture : RecapCardFolders {
    // The order of these three members matters: files takes the address of fileShare and bridge
    // the address of files, so each must be built before its user and destroyed after it.
    FakeFileShare fileShare;
    ChatterfoldPreviewFileRequests files { ChatterfoldPreviewExportController(exports, share, &fileShare) };
    ChatterfoldPreviewBridge bridge { &files };
    QObject view;
    QStringList scripts;

    FileRequestsFixture()
    {
        // A plain QObject and a lambda take the place of a web view: a script the bridge would run
        // in the page is only recorded.
        bridge.setWebView(&view, [this](const QString &script) { scripts << script; });
    }

    void post(const QJsonObject &body) { bridge.postMessage(QJsonValue(body)); }
    // The page's reply object, once it came.
    QJsonObject awaitReply()
    {
        // On a timeout the failure is recorded and an empty object returned, because takeFirst()
        // must not be called on an empty list.
        EXPECT_TRUE(eventually([&] { return !scripts.isEmpty(); }, 20000));
        if (scripts.isEmpty())
            return {};
        const QString script = scripts.takeFirst();
        // Cuts out the call's argument: from the first bracket after "?." to the last one in the
        // script, so a?.b({"ok":true}) gives {"ok":true}. Brackets inside the JSON do no harm.
        const qsizetype open = script.indexOf('(', script.indexOf("?.")) + 1;
        return QJsonDocument::fromJson(script.mid(open, script.lastIndexOf(')') - open).toUtf8()).object();
    }
};

QJsonObject request(const char *action, const char *id, const QString &name, const QByteArray &bytes)
{
    return { { "action", action }, { "requestId", id }, { "filename", name }, { "mimeType", "image/png" },
        { "base64", QString::fromLatin1(bytes.toBase64()) } };
}

TEST(ChatterfoldPreviewFileRequests, CardsAreWrittenPrivatelyIntoTheFolderOfTheirAction)
{
    FileRequestsFixture f;
    // The spy must exist before the first post, since it counts only signals emitted after its
    // creation.
    QSignalSpy interactions(&f.bridge, &ChatterfoldPreviewBridge::interactionReported);

    f.post(request("export_card", "e1", "chatterfold-01-cover.png", "cover-png"));
    EXPECT_EQ(f.awaitReply(), (QJsonObject { { "requestId", "e1" }, { "ok", true } }));
    const QString exported = f.exports + "/chatterfold-01-cover.png";
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("cover-png"));
    EXPECT_EQ(modeOf(exported), 0600);
    // A folder needs the execute bit to be entered, hence 0700 here against 0600 for the file.
    EXPECT_EQ(modeOf(f.exports), 0700);
    EXPECT_TRUE(f.fileShare.shared().isEmpty()) << "an export is only saved";
    EXPECT_EQ(interactions.count(), 0);

    f.post(request("share_card", "s1", "chatterfold-02-reply-speed.png", "speed-png"));
    EXPECT_EQ(f.awaitReply(), (QJsonObject { { "requestId", "s1" }, { "ok", true } }));
    const QString shared = f.share + "/chatterfold-02-reply-speed.png";
    EXPECT_EQ(modeOf(shared), 0600);
    EXPECT_EQ(modeOf(f.share), 0700);
    ASSERT_EQ(f.fileShare.shared().size(), 1);
    EXPECT_EQ(f.fileShare.shared()[0].path, shared);
    EXPECT_EQ(f.fileShare.shared()[0].png, QByteArray("speed-png"));
    ASSERT_EQ(interactions.count(), 1);
    EXPECT_EQ(interactions.at(0).at(0).toString(), QStringLiteral("share"));
}

TEST(ChatterfoldPreviewFileRequests, ARefusedOrUnwritableRequestWritesNothingAndSaysWhy)
{
    FileRequestsFixture f;
    // A file where the exports folder should be.
    QDir().mkpath(f.home.path() + "/Downloads/chatterfold");
    {
        // A plain file at the folder's path makes every write below it fail, whatever rights the
        // test runs with.
        QFile blocker(f.exports);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The first three bodies are refused for their content: a path in the name, a wrong extension,
    // and text that is not base64. The last is well formed, so only the blocked folder can stop
    // it.
    const struct {
        QJsonObject body;
        const char *error;
    } cases[] = {
        { request("export_card", "x", "../card.png", "png"), "invalid_payload" },
        { request("export_card", "x", "card.jpg", "png"), "invalid_payload" },
        { QJsonObject { { "action", "export_card" }, { "requestId", "x" }, { "filename", "card.png" },
              { "mimeType", "image/png" }, { "base64", "***" } },
            "invalid_payload" },
        { request("export_card", "x", "card.png", "png"), "writeFailed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        f.post(c.body);
        EXPECT_EQ(f.awaitReply(), (QJsonObject { { "requestId", "x" }, { "ok", false }, { "error", c.error } }));
    }
    EXPECT_FALSE(QFileInfo(f.home.path() + "/Downloads/card.png").exists());
    EXPECT_TRUE(QFileInfo(f.exports).isFile()) << "the file in the way is left alone";
}

} // namespace
} // namespace zarvo
