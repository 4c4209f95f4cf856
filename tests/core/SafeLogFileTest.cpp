/*
 * Checks which paths a log may be opened at for appending, and what reaches the disk when it is.
 * Each case of the table builds its situation in a new temporary folder, then sends the same path
 * through openForAppending() and append(), which must give the same verdict, and finally reads the
 * files back with plain QFile. The other two tests write through the returned descriptors
 * directly, to check their lifetime, the mode of a new file and where the bytes of several handles
 * land.
 */
#include "core/SafeLogFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

// Gives a marker instead of empty bytes when the file can't be opened, so a missing file can't
// pass for an empty one in a comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The file is closed when the helper returns, so its bytes are on disk before the code under test
// opens the path. A failed ASSERT leaves only this helper, not the test that called it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// lchown changes a link itself, not its target. Handing a file to another user takes privilege, so
// false here normally means that the tests don't run as root.
bool giveAway(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// Only puts paths together. The test loop creates logs/, and each setup creates whatever else its
// case needs.
struct Layout {
    QString root;
    QString logDir() const { return root + "/logs"; }
    QString log() const { return logDir() + "/app.log"; }
    QString other() const { return logDir() + "/other.log"; }
};

} // namespace

TEST(SafeLogFile, RefusesAndAcceptsByWhatThePathIs)
{
    struct Case {
        const char *name;
        // Builds the situation and gives the path to open; an empty result skips the case.
        std::function<QString(const Layout &)> setup;
        // The verdict expected from both openForAppending() and append().
        bool accepted;
        // Checks afterwards that the write went where it must (and nowhere else).
        std::function<void(const Layout &)> check;
    };
    const QByteArray payload = "line one\n";
    const Case cases[] = {
        { "missing file in own folder", [](const Layout &l) { return l.log(); }, true,
            [&](const Layout &l) { EXPECT_EQ(readAll(l.log()), payload); } },
        { "existing data is kept, bytes land after it",
            [](const Layout &l) {
                writeBytes(l.log(), "old\n");
                return l.log();
            },
            true, [&](const Layout &l) { EXPECT_EQ(readAll(l.log()), "old\n" + payload); } },
        { "hard link to own file",
            [](const Layout &l) {
                // Both names lead to one file, so the payload written through app.log is read back
                // through other.log, after the "x".
                writeBytes(l.other(), "x");
                EXPECT_EQ(
                    ::link(QFile::encodeName(l.other()).constData(), QFile::encodeName(l.log()).constData()),
                    0);
                return l.log();
            },
            true, [&](const Layout &l) { EXPECT_EQ(readAll(l.other()), "x" + payload); } },
        { "file is a link to own file",
            [](const Layout &l) {
                writeBytes(l.other(), "target");
                QFile::link(l.other(), l.log());
                return l.log();
            },
            false, [](const Layout &l) { EXPECT_EQ(readAll(l.other()), "target"); } },
        { "file is a dangling link",
            [](const Layout &l) {
                // The target is never created. An open that followed the link while creating files
                // would make other.log, which the check would find.
                QFile::link(l.other(), l.log());
                return l.log();
            },
            false, [](const Layout &l) { EXPECT_FALSE(QFile::exists(l.other())); } },
        { "folder is a link to own folder",
            [](const Layout &l) {
                QDir().mkpath(l.root + "/real");
                QFile::link(l.root + "/real", l.root + "/linked");
                return l.root + "/linked/app.log";
            },
            false, [](const Layout &l) { EXPECT_FALSE(QFile::exists(l.root + "/real/app.log")); } },
        { "folder is missing", [](const Layout &l) { return l.root + "/absent/app.log"; }, false,
            [](const Layout &l) { EXPECT_FALSE(QFile::exists(l.root + "/absent")); } },
        { "parent is a regular file",
            [](const Layout &l) {
                writeBytes(l.other(), "x");
                return l.other() + "/app.log";
            },
            false, [](const Layout &l) { EXPECT_EQ(readAll(l.other()), "x"); } },
        { "file is a folder",
            [](const Layout &l) {
                QDir().mkpath(l.log());
                return l.log();
            },
            false, nullptr },
        { "file is a pipe",
            [](const Layout &l) {
                // Nothing reads from this pipe, so a plain blocking open for writing would hang
                // the test rather than fail it.
                EXPECT_EQ(::mkfifo(QFile::encodeName(l.log()).constData(), 0600), 0);
                return l.log();
            },
            false, nullptr },
        { "file owned by another user",
            [](const Layout &l) {
                // Written before it is given away. Root may write to the file whatever its mode,
                // so the refusal has to come from a look at the owner.
                writeBytes(l.log(), "theirs");
                return giveAway(l.log()) ? l.log() : QString();
            },
            false, [](const Layout &l) { EXPECT_EQ(readAll(l.log()), "theirs"); } },
        { "folder owned by another user",
            [](const Layout &l) { return giveAway(l.logDir()) ? l.log() : QString(); }, false,
            [](const Layout &l) { EXPECT_FALSE(QFile::exists(l.log())); } },
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Layout l { dir.path() };
        ASSERT_TRUE(QDir().mkpath(l.logDir()));
        const QString path = c.setup(l);
        if (path.isEmpty()) {
            ADD_FAILURE() << "could not hand a file to another user (tests need root)";
            continue;
        }
        // The handle is a temporary, closed at the end of this statement. In the first case this
        // call creates the file and append() then finds it there; the payload read back once shows
        // that opening adds no bytes.
        EXPECT_EQ(SafeLogFile::openForAppending(path).has_value(), c.accepted);
        EXPECT_EQ(SafeLogFile::append(payload, path), c.accepted);
        if (c.check)
            c.check(l);
    }
}

TEST(SafeLogFile, NewFileIsPrivateAndHandleOwnsTheDescriptor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.log");
    int raw = -1;
    {
        std::optional<UniqueFd> fd = SafeLogFile::openForAppending(path);
        ASSERT_TRUE(fd.has_value());
        raw = fd->get();
        ASSERT_GE(raw, 0);
        EXPECT_EQ(::write(raw, "abc", 3), 3);
        // F_GETFD fails on a closed descriptor, so the same call shows open here and closed after
        // the block.
        EXPECT_NE(::fcntl(raw, F_GETFD), -1);
    }
    // Released: the descriptor is closed.
    EXPECT_EQ(::fcntl(raw, F_GETFD), -1);

    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask keeps the permission, set-user-ID, set-group-ID and sticky bits and drops the file
    // type.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(readAll(path), "abc");
}

TEST(SafeLogFile, SeveralHandlesAppendWholeWritesAtTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.log");
    std::optional<UniqueFd> first = SafeLogFile::openForAppending(path);
    std::optional<UniqueFd> second = SafeLogFile::openForAppending(path);
    // Both handles are open while the file is still empty. If each wrote at its own offset, "b1"
    // would start at 0 and overwrite "a1"; the final text shows that each write went to the
    // current end.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(::write(first->get(), "a1\n", 3), 3);
    EXPECT_EQ(::write(second->get(), "b1\n", 3), 3);
    ASSERT_TRUE(SafeLogFile::append("c1\n", path));
    EXPECT_EQ(::write(first->get(), "a2\n", 3), 3);
    EXPECT_EQ(readAll(path), "a1\nb1\nc1\na2\n");
}
