/*
 * Follows a finished PNG to disk and to the desktop, using real folders in a temporary home. The
 * export controller writes the payload and calls back with a Delivery that holds a path or an
 * error; an export ends with the file, while a share is written to a private folder and then
 * passed to the fake desktop share. ChatterfoldShareFolder is also tested directly, for where that
 * folder lives, when it is refused and how it is emptied at launch. File modes are compared
 * exactly, because privacy rests on them.
 */
#include "labs/recap/ChatterfoldPreviewExportController.h"

#include "labs/recap/ChatterfoldShareFolder.h"
#include "platform/FakeFileShare.h"

#include "RecapCardFolders.h"
#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zarvo {
namespace {

using Action = ChatterfoldPreviewFileAction;

// A failed ASSERT returns from this helper only; the calling test is marked failed but goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so compare the result only with text that is not
// empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the payload directly and so passes by the checks of fromMessageBody. What is refused here
// is refused by the writing code itself.
ChatterfoldPreviewFilePayload payload(Action action, const QByteArray &bytes = "png-bytes", const QString &name = "card-01.png")
{
    ChatterfoldPreviewFilePayload out;
    out.action = action;
    out.filename = name;
    out.data = bytes;
    return out;
}

// The base supplies the temporary folders and is built first, so the exports and share paths are
// ready when the controller takes them.
struct ExportFixture : RecapCardFolders {
    FakeFileShare fileShare;
    QObject context;
    ChatterfoldPreviewExportController controller { exports, share, &fileShare };

    // Turns the callback into a return value by running until it arrives. A timeout marks the test
    // failed and gives an empty Delivery instead of reading an optional without a value.
    ChatterfoldPreviewExportController::Delivery deliver(const ChatterfoldPreviewFilePayload &p)
    {
        std::optional<ChatterfoldPreviewExportController::Delivery> got;
        controller.deliver(p, &context, [&](const auto &delivery) { got = delivery; });
        EXPECT_TRUE(eventually([&] { return got.has_value(); }, 20000));
        return got.value_or(ChatterfoldPreviewExportController::Delivery {});
    }
};

TEST(ChatterfoldPreviewExportController, AnExportIsWrittenPrivatelyAndReplacesTheFileBeforeIt)
{
    ExportFixture f;
    const auto first = f.deliver(payload(Action::exportCard, "first"));
    ASSERT_TRUE(first) << (first.error ? toString(*first.error).toStdString() : "");
    EXPECT_EQ(*first.path, f.exports + "/card-01.png");
    EXPECT_EQ(readFile(*first.path), "first");
    EXPECT_EQ(modeOf(*first.path), 0600);

    // An older copy that others could read is replaced, and the new one is private too.
    ::chmod(QFile::encodeName(*first.path).constData(), 0644);
    // A different action with the same default name, so both exports meet at one path. Writing
    // into the old file in place would have kept its 0644; the 0600 below shows that this does not
    // happen.
    const auto second = f.deliver(payload(Action::exportAll, "second"));
    ASSERT_TRUE(second);
    EXPECT_EQ(readFile(*second.path), "second");
    EXPECT_EQ(modeOf(*second.path), 0600);
    EXPECT_TRUE(f.fileShare.shared().isEmpty()); // exports are not shared
}

TEST(ChatterfoldPreviewExportController, AShareGoesIntoThePrivateFolderAndThenToTheDesktop)
{
    ExportFixture f;
    // An outcome with two different values, so the comparison at the end would notice if they were
    // swapped or replaced by defaults.
    f.fileShare.setOutcome({ true, false });
    const auto delivery = f.deliver(payload(Action::shareCard, "shared-bytes", "chatterfold-02.png"));
    ASSERT_TRUE(delivery);
    EXPECT_EQ(*delivery.path, f.share + "/chatterfold-02.png");
    EXPECT_EQ(modeOf(f.share), 0700);
    EXPECT_EQ(modeOf(*delivery.path), 0600);
    ASSERT_EQ(f.fileShare.shared().size(), 1);
    EXPECT_EQ(f.fileShare.shared().at(0).path, *delivery.path);
    EXPECT_EQ(f.fileShare.shared().at(0).png, "shared-bytes");
    EXPECT_EQ(delivery.shareOutcome, (FileShare::Outcome { true, false }));
}

TEST(ChatterfoldPreviewExportController, AWriteThatCannotHappenIsAWriteFailure)
{
    ExportFixture f;
    // A file where the exports folder should be.
    QDir().mkpath(f.home.path() + "/Downloads/chatterfold");
    // With a plain file at that path the folder can be neither made nor opened, so the write fails
    // whatever the permissions are.
    writeFile(f.exports, "not a folder");
    const auto blocked = f.deliver(payload(Action::exportCard));
    EXPECT_FALSE(blocked);
    EXPECT_EQ(blocked.error, ChatterfoldPreviewFileError::writeFailed);

    // A payload made by hand with an unsafe name never reaches a path.
    EXPECT_EQ(std::get<ChatterfoldPreviewFileError>(
                  ChatterfoldPreviewExportController::write(payload(Action::exportCard, "x", "../up.png"), f.home.path())),
        ChatterfoldPreviewFileError::writeFailed);
    // Joined to the home folder, ../up.png would land one level above it, which is the path
    // checked here.
    EXPECT_FALSE(QFileInfo::exists(f.home.path() + "/../up.png"));
}

TEST(ChatterfoldShareFolder, AFolderPlantedAsALinkOrOpenToOthersIsNeverUsed)
{
    ExportFixture f;
    // The link's target is given mode 0700 and would pass a check of its mode, so the refusal has
    // to come from the link itself.
    const QString elsewhere = f.home.mkdir("elsewhere");
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);

    // A link in the folder's place, pointing at a private folder: still refused, nothing written there.
    ASSERT_TRUE(QFile::link(elsewhere, f.share));
    const auto linked = f.deliver(payload(Action::shareCard));
    EXPECT_EQ(linked.error, ChatterfoldPreviewFileError::writeFailed);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_TRUE(f.fileShare.shared().isEmpty());
    EXPECT_FALSE(ChatterfoldShareFolder::prepareAtLaunch(f.share));
    EXPECT_TRUE(QFileInfo(f.share).isSymLink()); // left alone

    // A real folder that others may enter.
    QFile::remove(f.share);
    ASSERT_TRUE(QDir().mkdir(f.share));
    ::chmod(QFile::encodeName(f.share).constData(), 0755);
    // The folder is refused, not tightened: had this delivery changed the mode to 0700, the ensure
    // calls below would succeed.
    EXPECT_EQ(f.deliver(payload(Action::shareCard)).error, ChatterfoldPreviewFileError::writeFailed);
    EXPECT_FALSE(ChatterfoldShareFolder::ensure(f.share));
    EXPECT_FALSE(ChatterfoldShareFolder::ensure(f.share).error.isEmpty());

    ::chmod(QFile::encodeName(f.share).constData(), 0700);
    // The same folder is accepted once its mode is 0700, so an earlier refusal is not remembered.
    EXPECT_TRUE(f.deliver(payload(Action::shareCard)));
}

TEST(ChatterfoldShareFolder, LaunchEmptiesTheFolderWithoutFollowingLinks)
{
    ExportFixture f;
    ASSERT_TRUE(ChatterfoldShareFolder::ensure(f.share));
    const QString outside = f.home.mkdir("outside");
    writeFile(outside + "/keep.txt", "keep");
    writeFile(f.share + "/old-card.png", "old");
    // Nested two deep, so removing only the direct entries would not be enough.
    QDir().mkpath(f.share + "/sub/deeper");
    writeFile(f.share + "/sub/deeper/x.png", "x");
    // If the clean-up went through this link as if it were a folder, it would delete keep.txt
    // outside.
    ASSERT_TRUE(QFile::link(outside, f.share + "/link-to-folder"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", f.share + "/link-to-file"));

    const auto prepared = ChatterfoldShareFolder::prepareAtLaunch(f.share);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(*prepared.path, f.share);
    // Hidden and System are needed for a true count: without them dot files and broken links would
    // be left out and the folder could look empty.
    EXPECT_TRUE(QDir(f.share).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(readFile(outside + "/keep.txt"), "keep");
}

TEST(ChatterfoldShareFolder, TheDefaultLivesBelowTheRuntimeFolderOrAPrivateStandIn)
{
    ExportFixture f;
    const QString temporary = f.home.mkdir("tmp");
    ScopedEnv tmp("TMPDIR", temporary.toUtf8().constData());
    EXPECT_EQ(ChatterfoldShareFolder::defaultPath(), f.runtime + "/lumaro-chatterfold-share");

    // A runtime folder that others may enter is not used.
    ::chmod(QFile::encodeName(f.runtime).constData(), 0755);
    const QString fallback = ChatterfoldShareFolder::defaultPath();
    // The user id is part of the name, which keeps users of one temporary folder apart: id 1000
    // gives zarvo-1000.
    EXPECT_EQ(fallback, temporary + QStringLiteral("/zarvo-%1/lumaro-chatterfold-share").arg(::geteuid()));
    // Nothing but defaultPath has run, so it must have made this parent folder itself, closed to
    // others.
    EXPECT_EQ(modeOf(QFileInfo(fallback).absolutePath()), 0700);

    ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(ChatterfoldShareFolder::defaultPath(), fallback);
}

TEST(ChatterfoldPreviewExportController, TheExportsFolderFollowsTheStorageHome)
{
    TempHome home; // also sets the storage home
    EXPECT_EQ(ChatterfoldPreviewExportController::defaultExportDirectory(), home.path() + "/Downloads/chatterfold/exports");
}

} // namespace
} // namespace zarvo
