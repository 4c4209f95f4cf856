#include "composition/WhatsAppMediaDownloads.h"

#include "composition/TranscriptMediaSetup.h"
#include "composition/WebEngineSetup.h"
#include "core/PoolJob.h"
#include "design/TranscriptMediaServices.h"

#include "support/Eventually.h"
#include "support/FakeWhatsAppService.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zarvo {
namespace {

using nlohmann::json;

class WhatsAppMediaDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(service.listen(dir.filePath(QStringLiteral("daemon.sock"))));
        options.socketPath = service.socketPath();
        options.timeoutMs = 5000;
    }

    // What the adapter hands the bubble for one tap.
    std::optional<std::optional<QString>> download(WhatsAppMediaDownloads &downloads,
        const QString &thread = QStringLiteral("123@s.whatsapp.net"),
        const QString &message = QStringLiteral("3EB0AB"))
    {
        std::optional<std::optional<QString>> got;
        int calls = 0;
        QObject context;
        downloads.downloadMedia(thread, message, &context, [&](std::optional<QString> path) {
            ++calls;
            got = std::move(path);
        });
        EXPECT_TRUE(eventually([&] { return got.has_value(); }, 20000));
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        return got;
    }

    QTemporaryDir dir;
    FakeWhatsAppService service;
    WhatsAppRPCClient::CallOptions options;
};

TEST_F(WhatsAppMediaDownloadsTest, OnlyAnAbsolutePathToASafeFileReachesTheBubble)
{
    const QString media = dir.filePath(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(media));
    auto file = [&](const QString &name, QFile::Permissions permissions) {
        const QString path = media + QLatin1Char('/') + name;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("bytes");
        out.close();
        EXPECT_TRUE(QFile::setPermissions(path, permissions));
        return path;
    };
    const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner;
    const QString image = file(QStringLiteral("IMG-1.jpg"), plain);
    const QString program = file(QStringLiteral("run.jpg"), plain | QFile::ExeOwner);
    const QString groupProgram = file(QStringLiteral("run2.pdf"), plain | QFile::ExeOther);
    const QString launcher = file(QStringLiteral("open-me.Desktop"), plain);
    const QString link = media + QStringLiteral("/link.jpg");
    ASSERT_TRUE(QFile::link(image, link));
    const QString foreign = file(QStringLiteral("foreign.jpg"), plain);
    const bool canChown = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;

    struct Case {
        const char *name;
        FakeRpcReply reply;
        std::optional<QString> expected;
    };
    auto at = [](const QString &path) { return FakeRpcReply::ok({ { "path", path.toStdString() } }); };
    QList<Case> cases = {
        { "regular file of the user",
            FakeRpcReply::ok({ { "path", image.toStdString() }, { "mime", "image/jpeg" } }), image },
        { "path with dot segments", at(media + QStringLiteral("/./x/../IMG-1.jpg")), image },
        { "symbolic link to a good file", at(link), std::nullopt },
        { "owner may execute it", at(program), std::nullopt },
        { "others may execute it", at(groupProgram), std::nullopt },
        { "desktop entry", at(launcher), std::nullopt },
        { "a folder", at(media), std::nullopt },
        { "nothing there", at(media + QStringLiteral("/gone.jpg")), std::nullopt },
        { "relative path", FakeRpcReply::ok({ { "path", "media/IMG-1.jpg" } }), std::nullopt },
        { "empty path", FakeRpcReply::ok({ { "path", "" } }), std::nullopt },
        { "no path", FakeRpcReply::ok({ { "mime", "image/jpeg" } }), std::nullopt },
        { "service error", FakeRpcReply::error(-32004, "media expired"), std::nullopt },
        { "closed without answer", FakeRpcReply::closeAtOnce(), std::nullopt },
    };
    if (canChown)
        cases.append({ "another user's file", at(foreign), std::nullopt });
    WhatsAppMediaDownloads downloads(options);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.enqueueReply(QStringLiteral("downloadMedia"), c.reply);
        const auto got = download(downloads);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
    }
    const auto requests = service.requests(QStringLiteral("downloadMedia"));
    ASSERT_EQ(requests.size(), cases.size());
    EXPECT_EQ(requests.first().params,
        json({ { "thread_jid", "123@s.whatsapp.net" }, { "message_id", "3EB0AB" } }));
}

TEST_F(WhatsAppMediaDownloadsTest, NoServiceOrNoIdsIsAFailureAndAGoneViewHearsNothing)
{
    WhatsAppRPCClient::CallOptions nowhere = options;
    nowhere.socketPath = dir.filePath(QStringLiteral("absent.sock"));
    WhatsAppMediaDownloads unreachable(nowhere);
    const auto noService = download(unreachable);
    ASSERT_TRUE(noService.has_value());
    EXPECT_FALSE(noService->has_value());

    WhatsAppMediaDownloads downloads(options);
    const auto noThread = download(downloads, QString(), QStringLiteral("3EB0AB"));
    ASSERT_TRUE(noThread.has_value());
    EXPECT_FALSE(noThread->has_value());
    EXPECT_TRUE(service.requests(QStringLiteral("downloadMedia")).isEmpty()) << "nothing to ask for";

    service.setReply(QStringLiteral("downloadMedia"), FakeRpcReply::ok({ { "path", "/var/wa/IMG.jpg" } }));
    bool called = false;
    {
        QObject context;
        downloads.downloadMedia(QStringLiteral("1@s.whatsapp.net"), QStringLiteral("M"), &context,
            [&](std::optional<QString>) { called = true; });
    }
    ASSERT_TRUE(
        eventually([&] { return service.requests(QStringLiteral("downloadMedia")).size() == 1; }, 20000));
    ASSERT_TRUE(eventually([] { return PoolJob::applicationPool()->activeThreadCount() == 0; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace zarvo

namespace zarvo {

// The widgets get every service for the run; the web player only where the web engine started,
// which never happens in this binary.
TEST(TranscriptMediaSetup, InstallsTheRunsServicesOnce)
{
    installTranscriptMediaServices();
    const TranscriptMediaServices first = TranscriptMediaServices::current();
    EXPECT_NE(first.urlOpener, nullptr);
    EXPECT_NE(first.videoProbe, nullptr);
    EXPECT_NE(dynamic_cast<WhatsAppMediaDownloads *>(first.whatsappMedia), nullptr);
    EXPECT_TRUE(first.inlineVideoPlayer);
    EXPECT_FALSE(WebEngineSetup::available());
    EXPECT_FALSE(first.inlineWebPlayer);

    installTranscriptMediaServices();
    EXPECT_EQ(TranscriptMediaServices::current().urlOpener, first.urlOpener);
    EXPECT_EQ(TranscriptMediaServices::current().whatsappMedia, first.whatsappMedia);
    TranscriptMediaServices::install({});
}

} // namespace zarvo
