/*
 * Checks how the private runtime folder is chosen, made and refused, on real folders with real
 * permission bits. The choice reads XDG_RUNTIME_DIR and TMPDIR, so its tests set both before
 * asking for the path. The folder from XDG_RUNTIME_DIR comes first, then a per-user name in the
 * temporary folder, then a fresh name that extends it.
 */
#include "core/UserRuntimeFolder.h"

#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zarvo;

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// A runtime folder and a temporary folder of the test's own, in place of the session's.
struct Folders {
    // Declared first because the paths below are built from it in declaration order; its
    // destructor removes the whole tree.
    QTemporaryDir root;
    QString runtime = root.filePath(QStringLiteral("runtime"));
    QString temporary = root.filePath(QStringLiteral("tmp"));
    // Carries the effective user id, so user 1000 gets tmp/zarvo-1000. The constructor leaves it
    // unmade, so a test can let path() create it or put something else there first.
    QString named = temporary + QStringLiteral("/zarvo-%1").arg(::geteuid());
    Folders()
    {
        ::mkdir(native(runtime).constData(), 0700);
        ::mkdir(native(temporary).constData(), 0777);
    }
};

} // namespace

TEST(UserRuntimeFolder, IsTheRuntimeFolderWhileItIsThisUsersAlone)
{
    Folders f;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", native(f.runtime).constData());
    const ScopedEnv tmp("TMPDIR", native(f.temporary).constData());
    EXPECT_EQ(UserRuntimeFolder::path(), f.runtime);

    // Open to others, a link in its place, or not absolute: the named folder in the temporary one.
    ::chmod(native(f.runtime).constData(), 0755);
    EXPECT_EQ(UserRuntimeFolder::path(), f.named);
    struct stat st { };
    // lstat does not follow links, so a link at this name would show its own mode rather than its
    // target's. The mask below drops the file type bits.
    ASSERT_EQ(::lstat(native(f.named).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(native(f.runtime).constData(), 0700);
    const QString link = f.root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(f.runtime, link));
    {
        // The target is back at mode 0700 by now, so only the link itself can be the reason for
        // turning it down.
        const ScopedEnv linked("XDG_RUNTIME_DIR", native(link).constData());
        EXPECT_EQ(UserRuntimeFolder::path(), f.named);
    }
    {
        const ScopedEnv relative("XDG_RUNTIME_DIR", "runtime");
        EXPECT_EQ(UserRuntimeFolder::path(), f.named);
    }
    const ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(UserRuntimeFolder::path(), f.named);
}

// The named folder in the shared temporary folder made first by someone else, in whatever form,
// is never used: a fresh folder of this process's own is, the same one on every call.
TEST(UserRuntimeFolder, ANameTakenBySomeoneElseIsNotUsed)
{
    struct Taker {
        const char *what;
        bool needsRoot;
        std::function<void(const QString &)> take;
    };
    const QString elsewhere = QDir::tempPath();
    const std::vector<Taker> takers {
        { "a folder others may enter", false,
            [](const QString &p) {
                ::mkdir(native(p).constData(), 0777);
                ::chmod(native(p).constData(), 0777);
            } },
        { "a link to another folder", false, [&](const QString &p) { QFile::link(elsewhere, p); } },
        { "a file", false,
            [](const QString &p) {
                QFile file(p);
                (void)file.open(QIODevice::WriteOnly);
            } },
        { "another user's private folder", true,
            [](const QString &p) {
                ::mkdir(native(p).constData(), 0700);
                (void)::chown(native(p).constData(), 65534, 65534);
            } },
    };
    for (const Taker &taker : takers) {
        SCOPED_TRACE(taker.what);
        // Giving a folder to user 65534 needs root, so without it the case is skipped rather than
        // run on a folder still owned by the caller.
        if (taker.needsRoot && ::geteuid() != 0)
            continue;
        Folders f;
        const ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        const ScopedEnv tmp("TMPDIR", native(f.temporary).constData());
        // Has to come before path(): once that had made the named folder itself, the taker's mkdir
        // or link would fail and nothing would be taken.
        taker.take(f.named);
        const QString chosen = UserRuntimeFolder::path();
        EXPECT_NE(chosen, f.named);
        EXPECT_TRUE(chosen.startsWith(f.named + u'-')) << chosen.toStdString();
        EXPECT_TRUE(UserRuntimeFolder::isPrivate(chosen));
        EXPECT_EQ(UserRuntimeFolder::path(), chosen);
    }
}

TEST(UserRuntimeFolder, MakePrivateRefusesWhatItDidNotMakePrivate)
{
    QTemporaryDir root;
    const QString fresh = root.filePath(QStringLiteral("fresh"));
    EXPECT_TRUE(UserRuntimeFolder::makePrivate(fresh));
    EXPECT_TRUE(UserRuntimeFolder::makePrivate(fresh)) << "an existing private folder is fine";
    const QString open = root.filePath(QStringLiteral("open"));
    ::mkdir(native(open).constData(), 0755);
    EXPECT_FALSE(UserRuntimeFolder::makePrivate(open));
    // Only the last folder of a path is made; a missing parent is a failure.
    EXPECT_FALSE(UserRuntimeFolder::makePrivate(root.filePath(QStringLiteral("missing/child"))));
    EXPECT_FALSE(UserRuntimeFolder::makePrivate(QString()));
}
