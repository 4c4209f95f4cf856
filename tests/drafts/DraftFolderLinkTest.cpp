#include "DraftSenderFixture.h"

#include "drafts/ApprovalAuthenticator.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/Eventually.h"
#include "support/VirtualScheduler.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <map>
#include <unistd.h>

namespace zarvo::drafttest {
namespace {

// Every file below the folder with its bytes, so that a test sees any write, creation or removal.
std::map<QString, QByteArray> contentsBelow(const QString &folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[QDir(folder).relativeFilePath(path)] = readBytes(path);
    }
    return out;
}

struct LinkedFolderCase {
    const char *name;
    const char *folder; // below the storage home; replaced by a link to a folder outside it
    bool whatsapp; // the draft under test is a WhatsApp draft
    bool draftsRefused; // the store reports the folder and lists none of its drafts
};

class DraftFolderLinkTest : public DraftSenderFixture,
                            public ::testing::WithParamInterface<LinkedFolderCase> {
protected:
    // Moves the folder out of the storage home and leaves a symbolic link to it in its place.
    QString linkOut(const QString &relative)
    {
        const QString inside = home.mkdir(relative);
        const QString outsideFolder = outside.filePath(QStringLiteral("moved"));
        EXPECT_TRUE(QDir().rename(inside, outsideFolder));
        EXPECT_EQ(
            ::symlink(QFile::encodeName(outsideFolder).constData(), QFile::encodeName(inside).constData()),
            0);
        return outsideFolder;
    }

    QTemporaryDir outside;
    VirtualScheduler scheduler { clock.now() };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
};

// A drafts folder or the locks folder that is a link to elsewhere is never followed: no draft is
// read or sent from there, no sent time or lock file is written there, and the store says why.
TEST_P(DraftFolderLinkTest, LinkedFolderIsRefusedAndNothingOutsideIsTouched)
{
    const LinkedFolderCase &c = GetParam();
    ASSERT_TRUE(outside.isValid());
    auto f = c.whatsapp ? fields(QStringLiteral("linked"), QStringLiteral("15551230001@s.whatsapp.net"))
                        : fields(QStringLiteral("linked"));
    if (c.whatsapp)
        f.platform = QStringLiteral("whatsapp");
    const Draft reviewed = stage(f);
    const QString outsideFolder = linkOut(QString::fromLatin1(c.folder));
    const auto before = contentsBelow(outside.path());

    DraftStore store(scheduler, approvals, processes, home.path());
    ASSERT_TRUE(eventually([&] { return store.loaded(); }));
    if (c.draftsRefused) {
        EXPECT_TRUE(store.drafts().isEmpty());
        const QString error = store.lastRefreshError().value_or(QString());
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(home.file(QString::fromLatin1(c.folder)))
            + QStringLiteral(" is a symbolic link, not a folder")))
            << str(error);
        EXPECT_FALSE(store.readDraft(QStringLiteral("linked")));
    } else {
        EXPECT_EQ(store.drafts().size(), 1);
        EXPECT_FALSE(store.lastRefreshError());
    }

    const SendResult result = sender().send(reviewed);
    EXPECT_EQ(result,
        SendResult::refusal(
            c.draftsRefused ? DraftSender::kNoLongerAvailable : DraftSender::kAlreadyInProgress));
    EXPECT_TRUE(fake.calls().empty());

    // Changes through the store go nowhere either: a new draft into a linked drafts folder, and
    // any change that needs the draft's lock.
    const auto created = c.whatsapp ? store.createWhatsAppDraft(QStringLiteral("15551230002@s.whatsapp.net"),
                             std::nullopt, QStringLiteral("Hello"))
                                    : store.createIMessageDraft(QStringLiteral("+15551230002"), std::nullopt,
                                        std::nullopt, QStringLiteral("Hello"));
    EXPECT_EQ(created.error.has_value(), c.draftsRefused);
    EXPECT_TRUE(store.updateBody(QStringLiteral("linked"), QStringLiteral("Changed")).error);
    if (!c.whatsapp) {
        EXPECT_TRUE(store.markSent(QStringLiteral("linked"), clock.now(), QStringLiteral("iMessage")).error);
    }

    EXPECT_EQ(contentsBelow(outside.path()), before) << str(outsideFolder);
}

INSTANTIATE_TEST_SUITE_P(Folders, DraftFolderLinkTest,
    ::testing::Values(LinkedFolderCase { "IMessageDrafts", ".orrin-mcp/drafts", false, true },
        LinkedFolderCase { "WhatsAppDrafts", ".pelta-mcp/drafts", true, true },
        LinkedFolderCase { "LocksOfIMessage", ".orrin-mcp/locks", false, false },
        LinkedFolderCase { "LocksOfWhatsApp", ".orrin-mcp/locks", true, false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zarvo::drafttest
