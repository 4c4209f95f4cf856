/*
 * Exercises the handoff of a staged picture to a send: the snapshot is checked against its record,
 * copied into a private entry folder in the spool, and owned by the returned object until that is
 * released or destroyed. Tests stage a file together with a matching record, spoil one thing, and
 * compare the resulting error, or read the copy back. Failed preparations must also leave the
 * spool empty. The cleanup tests set folder times against a fixed clock to show which leftovers
 * are removed and which stay.
 */
#include "drafts/IMessageAttachmentSpool.h"

#include "core/Crypto.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

using Error = IMessageAttachmentPreparationError;

// Some cases below spell this id out inside their paths, so the two must change together.
const QString kDraftId = QStringLiteral("draft-1");
// A lowercase UUID of 36 characters; the length checks on the copy's name count on that size.
const QString kAsset = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
// Stands in for the current time in every preparation and is the point setAge counts back from, so
// the age limits can be tested to the second.
const QDateTime kSpoolNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

class IMessageAttachmentSpoolTest : public ::testing::Test {
protected:
    // Only the parent of the spool is made here. The spool root itself is left for the preparation
    // to create.
    void SetUp() override { home.mkdir(QStringLiteral("Library/Messages")); }

    QString draftFolder() const
    {
        return home.file(QStringLiteral(".orrin-mcp/draft-attachments/") + kDraftId);
    }
    QString spoolRoot() const { return home.file(QStringLiteral("Library/Messages/ZarvoSendSpool")); }

    // Writes a snapshot into the draft's folder and returns the record that describes it.
    DraftAttachment stage(
        const QByteArray &content, const QString &name = kAsset + QStringLiteral(".png")) const
    {
        // The record is derived from the bytes just written, so it is valid until a case alters
        // it. The asset id stays kAsset whatever name is given, which lets a case vary the file
        // name alone.
        QDir().mkpath(draftFolder());
        writeFile(draftFolder() + QLatin1Char('/') + name, content);
        DraftAttachment a;
        a.path = draftFolder() + QLatin1Char('/') + name;
        a.byte_count = content.size();
        a.asset_id = kAsset;
        a.sha256 = Crypto::sha256Hex(content);
        return a;
    }

    // Returns nothing because the ASSERT macros need a void function. A failure here ends this
    // helper only, and the calling test runs on with the failure recorded.
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }

    // Removes a folder, or only the link when a symbolic link stands in its place.
    static void wipe(const QString &path)
    {
        // The link has to be recognised first: a recursive removal through it would empty the
        // folder it points to.
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
        else
            QDir(path).removeRecursively();
    }

    // A file that cannot be opened also reads as empty, so only a comparison with non-empty
    // content proves that the file was there.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden and system entries are included so that dot files, broken links and FIFOs count as
    // well. A missing folder gives an empty list.
    static QStringList entries(const QString &dir)
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // No entry folder or copy of a failed preparation is left in the spool.
    void expectNoResidue() const
    {
        // Passes too when the spool root was never created, as happens when a snapshot is refused
        // early.
        EXPECT_TRUE(entries(spoolRoot()).isEmpty()) << entries(spoolRoot()).join(',').toStdString();
    }

    IMessageAttachmentSpool::Result prepare(const DraftAttachment &a, const QString &id = kDraftId,
        IMessageAttachmentSpool::Environment env = {}) const
    {
        // The clock is filled in only when the caller left it out, so a test can set another hook
        // and still get the fixed time.
        if (!env.now)
            env.now = [] { return kSpoolNow; };
        return IMessageAttachmentSpool::prepareIMessageAttachment(a, id, env);
    }

    // No value means the attachment was accepted, so the result can be compared directly with the
    // optional error of a case.
    static std::optional<Error> errorOf(const IMessageAttachmentSpool::Result &r)
    {
        if (const Error *e = std::get_if<Error>(&r))
            return *e;
        return std::nullopt;
    }

    // Sets both file times to kSpoolNow less the given age: 3601 seconds gives 10:59:59. A link is
    // changed itself, not its target. Call it after the last change inside a folder, because
    // adding or removing an entry there sets the folder's time anew.
    static void setAge(const QString &path, qint64 ageSeconds)
    {
        struct timespec times[2];
        times[0].tv_sec = static_cast<time_t>(kSpoolNow.toSecsSinceEpoch() - ageSeconds);
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    // Does not follow links, and includes the set-id and sticky bits, so an expected 0700 also
    // rules those out. A path that cannot be read gives 0, which matches none of the expected
    // modes.
    static mode_t modeOf(const QString &path)
    {
        struct stat info { };
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    TempHome home;
};

TEST_F(IMessageAttachmentSpoolTest, PreparesASealedPrivateCopyAndReleasesIt)
{
    // Two and a half buffers, so the copy runs over several reads.
    QByteArray content(2 * 1048576 + 524288, '\0');
    // A varying pattern, starting 7, 38, 69, so that a stretch left as zeros or shifted by a byte
    // shows up in the comparison.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 + 7);
    const DraftAttachment a = stage(content);

    IMessageAttachmentSpool::Result result = prepare(a);
    // The message after the stream operator is evaluated only on failure, when there is an error
    // to read.
    ASSERT_FALSE(errorOf(result).has_value()) << userText(*errorOf(result)).toStdString();
    // This refers into result, which must stay in place while prepared is used.
    auto &prepared = std::get<PreparedIMessageAttachment>(result);

    // Exactly one entry folder with exactly one file in it, so no temporary name is left beside
    // the copy.
    ASSERT_EQ(entries(spoolRoot()), QStringList { prepared.directoryName() });
    const QString entry = spoolRoot() + QLatin1Char('/') + prepared.directoryName();
    ASSERT_EQ(entries(entry), QStringList { prepared.fileName() });
    const QString copy = entry + QLatin1Char('/') + prepared.fileName();
    EXPECT_TRUE(QUuid::fromString(prepared.directoryName()).isNull() == false);
    EXPECT_EQ(prepared.directoryName(), prepared.directoryName().toLower());
    EXPECT_TRUE(prepared.fileName().endsWith(QLatin1String(".png")));
    // Dropping the 4 characters of ".png" must leave a valid UUID: the copy gets a name of its own
    // and keeps only the ending.
    EXPECT_FALSE(QUuid::fromString(prepared.fileName().chopped(4)).isNull());
    // Both folders are open to the owner alone, and the copy can be read but not written even by
    // its owner.
    EXPECT_EQ(modeOf(spoolRoot()), 0700u);
    EXPECT_EQ(modeOf(entry), 0700u);
    EXPECT_EQ(modeOf(copy), 0400u);
    EXPECT_EQ(readFile(copy), content);

    // The path handed on names the copy itself, not its folders.
    ASSERT_TRUE(prepared.fileURL().isLocalFile());
    EXPECT_FALSE(prepared.fileURL().toLocalFile().contains(prepared.directoryName()));
    EXPECT_EQ(readFile(prepared.fileURL().toLocalFile()), content);

    // The number is kept before the release so it can be tested afterwards. The test comes before
    // anything else opens a file or folder, since the system may hand the same number out again.
    const int fd = prepared.fileFD();
    prepared.release();
    EXPECT_TRUE(prepared.isReleased());
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    expectNoResidue();
    prepared.release(); // a second release does nothing
    EXPECT_EQ(readFile(a.path), content); // the snapshot itself is never touched
}

TEST_F(IMessageAttachmentSpoolTest, DestroyingThePreparedRecordReleasesIt)
{
    const DraftAttachment a = stage("abc");
    {
        IMessageAttachmentSpool::Result result = prepare(a);
        ASSERT_FALSE(errorOf(result).has_value());
        // After the move both variants still hold a record, but only the new one may own the
        // entry. The check inside the block shows the move released nothing, and leaving the block
        // destroys both, so the emptied record must not release a second time.
        IMessageAttachmentSpool::Result moved = std::move(result);
        ASSERT_EQ(entries(spoolRoot()).size(), 1);
    }
    expectNoResidue();
}

// The same snapshot is prepared twice while both results are alive, so neither folder nor file
// names may be derived from the asset.
TEST_F(IMessageAttachmentSpoolTest, EachPreparationHasItsOwnEntry)
{
    const DraftAttachment a = stage("shared picture");
    IMessageAttachmentSpool::Result first = prepare(a);
    IMessageAttachmentSpool::Result second = prepare(a);
    ASSERT_FALSE(errorOf(first).has_value());
    ASSERT_FALSE(errorOf(second).has_value());
    auto &one = std::get<PreparedIMessageAttachment>(first);
    auto &two = std::get<PreparedIMessageAttachment>(second);
    EXPECT_NE(one.directoryName(), two.directoryName());
    EXPECT_NE(one.fileName(), two.fileName());
    ASSERT_EQ(entries(spoolRoot()).size(), 2);

    // Assigning over a record releases the entry it held; the other stays until its own release.
    const QString kept = two.directoryName();
    one = std::move(two);
    EXPECT_EQ(entries(spoolRoot()), QStringList { kept });
    // The path still works after the move, so the record that took over the entry also took what
    // keeps the path readable.
    EXPECT_EQ(readFile(one.fileURL().toLocalFile()), "shared picture");
    one.release();
    expectNoResidue();
}

TEST_F(IMessageAttachmentSpoolTest, RecordAndLocationRules)
{
    const QByteArray content("snapshot bytes");
    const QString other = QStringLiteral("draft-2");
    struct Case {
        const char *what;
        std::function<DraftAttachment()> attachment;
        // The id passed to the preparation. Files are staged under kDraftId whatever stands here,
        // so another value tests the id itself.
        QString draftId;
        std::optional<Error> error; // none: accepted
        QString copyEnding; // accepted: the copy's name after its UUID
    };
    // The first four rows vary the file name alone: the bare asset id or a lowercase ending is
    // accepted, an uppercase or 13-letter ending is refused. Attachments are given as functions
    // because each must be staged after the loop has cleared the folder.
    const Case cases[] = {
        { "named exactly after its asset", [&] { return stage(content, kAsset); }, kDraftId, {}, QString() },
        { "lowercase four-letter extension", [&] { return stage(content, kAsset + ".jpeg"); }, kDraftId, {},
            ".jpeg" },
        { "uppercase extension", [&] { return stage(content, kAsset + ".PNG"); }, kDraftId,
            Error::InvalidSnapshot, {} },
        { "extension of 13 characters", [&] { return stage(content, kAsset + ".abcdefghijklm"); }, kDraftId,
            Error::InvalidSnapshot, {} },
        { "another asset's name",
            [&] {
                DraftAttachment a = stage(content);
                // Differs from the file's name in the first digit only, and is itself a
                // well-formed id.
                a.asset_id = QStringLiteral("1f8fad5b-d9cb-469f-a165-70867728950e");
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "no asset id",
            [&] {
                DraftAttachment a = stage(content);
                a.asset_id.reset();
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "uppercase digest",
            [&] {
                DraftAttachment a = stage(content);
                // The digits are compared without regard to case, so this record still matches its
                // file.
                a.sha256 = a.sha256->toUpper();
                return a;
            },
            kDraftId, {}, ".png" },
        { "digest of 63 digits",
            [&] {
                DraftAttachment a = stage(content);
                // A SHA-256 digest has 64 hex digits; one fewer is refused as a malformed record,
                // not as a mismatch with the content.
                a.sha256->chop(1);
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "no digest",
            [&] {
                DraftAttachment a = stage(content);
                a.sha256.reset();
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "no byte count",
            [&] {
                DraftAttachment a = stage(content);
                a.byte_count.reset();
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "negative byte count",
            [&] {
                DraftAttachment a = stage(content);
                a.byte_count = -1;
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "byte count over 100 MiB",
            [&] {
                DraftAttachment a = stage(content);
                // One more than 100 * 1024 * 1024 = 104857600, so the record is refused for its
                // size alone.
                a.byte_count = 104857601;
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "byte count of exactly 100 MiB passes the record check (the file is smaller)",
            [&] {
                DraftAttachment a = stage(content);
                // The limit itself is allowed, so this gets as far as the comparison with the
                // 14-byte file. The different error shows which of the two checks refused it.
                a.byte_count = 104857600;
                return a;
            },
            kDraftId, Error::ChangedSnapshot, {} },
        { "relative path",
            [&] {
                DraftAttachment a = stage(content);
                a.path = QStringLiteral(".orrin-mcp/draft-attachments/draft-1/") + kAsset + ".png";
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "tilde path under the home",
            [&] {
                DraftAttachment a = stage(content);
                // The tilde stands for the home folder, so this names the very file that was
                // staged.
                a.path = QStringLiteral("~/.orrin-mcp/draft-attachments/draft-1/") + kAsset + ".png";
                return a;
            },
            kDraftId, {}, ".png" },
        { "dot segments that stay inside",
            [&] {
                DraftAttachment a = stage(content);
                // Goes up one folder and back into the same one, so the cleaned path is again the
                // staged file. The location rule therefore applies to the resolved path, not to
                // its spelling.
                a.path = draftFolder() + QStringLiteral("/../draft-1/./") + kAsset + ".png";
                return a;
            },
            kDraftId, {}, ".png" },
        { "matching file in another draft's folder",
            [&] {
                DraftAttachment a = stage(content);
                // Name, size and digest all fit the record here; only the folder belongs to
                // another draft.
                const QString elsewhere = home.mkdir(QStringLiteral(".orrin-mcp/draft-attachments/") + other);
                QFile::copy(a.path, elsewhere + QLatin1Char('/') + kAsset + ".png");
                a.path = elsewhere + QLatin1Char('/') + kAsset + ".png";
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "matching file outside the attachment folders",
            [&] {
                DraftAttachment a = stage(content);
                const QString elsewhere = home.mkdir(QStringLiteral("Downloads"));
                // Again a perfect match by content and name, refused for its place alone.
                QFile::copy(a.path, elsewhere + QLatin1Char('/') + kAsset + ".png");
                a.path = elsewhere + QLatin1Char('/') + kAsset + ".png";
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
        { "unsafe draft id", [&] { return stage(content); }, QStringLiteral("draft-1/.."),
            Error::InvalidSnapshot, {} },
        { "dot-dot draft id", [&] { return stage(content); }, QStringLiteral(".."), Error::InvalidSnapshot,
            {} },
        { "missing snapshot",
            [&] {
                DraftAttachment a = stage(content);
                // The record stays complete and valid; only the file behind it is gone.
                QFile::remove(a.path);
                return a;
            },
            kDraftId, Error::InvalidSnapshot, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the attachment function is called, which stages the file anew.
        // Otherwise a file left by an earlier case could be found.
        wipe(home.file(QStringLiteral(".orrin-mcp")));
        // Destroyed at the end of each round, which releases the entry, so a later case that
        // expects an empty spool sees only its own traces.
        IMessageAttachmentSpool::Result result = prepare(c.attachment(), c.draftId);
        EXPECT_EQ(errorOf(result), c.error);
        if (!c.error) {
            auto &prepared = std::get<PreparedIMessageAttachment>(result);
            // The UUID takes 36 characters, so a ".png" copy has a name of 40 and one without an
            // ending exactly 36.
            EXPECT_EQ(prepared.fileName().size(), 36 + c.copyEnding.size());
            EXPECT_TRUE(prepared.fileName().endsWith(c.copyEnding));
            EXPECT_EQ(readFile(prepared.fileURL().toLocalFile()), content);
        } else {
            expectNoResidue();
        }
    }
}

TEST_F(IMessageAttachmentSpoolTest, EmptySnapshotGivesAnEmptyCopy)
{
    IMessageAttachmentSpool::Result result = prepare(stage(QByteArray()));
    ASSERT_FALSE(errorOf(result).has_value());
    auto &prepared = std::get<PreparedIMessageAttachment>(result);
    struct stat info { };
    // Asks the open descriptor for the size, because readFile would return the same empty bytes
    // for a copy that could not be opened.
    ASSERT_EQ(::fstat(prepared.fileFD(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
}

// Everything an attacker could put in the snapshot's way; none of it may reach the spool.
TEST_F(IMessageAttachmentSpoolTest, AttacksOnTheSnapshotAreRefusedWithoutResidue)
{
    const QByteArray content("the reviewed picture");
    const QString decoy = home.mkdir(QStringLiteral("decoy"));
    // Moves the real item into the decoy folder and leaves a link under its old name. The right
    // bytes can still be reached through the path, so the link itself is the only ground for
    // refusal.
    const auto replaceWithLink = [&](const QString &path) {
        const QString target = decoy + QLatin1Char('/') + QFileInfo(path).fileName();
        ASSERT_TRUE(QDir().rename(path, target));
        ASSERT_TRUE(QFile::link(target, path));
    };
    struct Case {
        const char *what;
        std::function<void(DraftAttachment &)> attack;
        Error error;
    };
    const Case cases[] = {
        { "link in place of the data folder",
            [&](DraftAttachment &) { replaceWithLink(home.file(QStringLiteral(".orrin-mcp"))); },
            Error::InvalidSnapshot },
        { "link in place of the attachment folder",
            [&](DraftAttachment &) {
                replaceWithLink(home.file(QStringLiteral(".orrin-mcp/draft-attachments")));
            },
            Error::InvalidSnapshot },
        { "link in place of the draft's folder", [&](DraftAttachment &) { replaceWithLink(draftFolder()); },
            Error::InvalidSnapshot },
        { "link in place of the file", [&](DraftAttachment &a) { replaceWithLink(a.path); },
            Error::InvalidSnapshot },
        { "FIFO in place of the file",
            [&](DraftAttachment &a) {
                ASSERT_TRUE(QFile::remove(a.path));
                // A plain blocking open for reading waits until a writer appears, so opening the
                // FIFO that way would hang this test instead of failing it.
                ASSERT_EQ(::mkfifo(QFile::encodeName(a.path).constData(), 0600), 0);
            },
            Error::InvalidSnapshot },
        { "folder in place of the file",
            [&](DraftAttachment &a) {
                ASSERT_TRUE(QFile::remove(a.path));
                ASSERT_TRUE(QDir().mkdir(a.path));
            },
            Error::InvalidSnapshot },
        { "one byte longer", [&](DraftAttachment &a) { writeFile(a.path, content + "x"); },
            Error::ChangedSnapshot },
        { "one byte shorter", [&](DraftAttachment &a) { writeFile(a.path, content.chopped(1)); },
            Error::ChangedSnapshot },
        { "same size, other content",
            [&](DraftAttachment &a) {
                QByteArray changed = content;
                // Overwrites the first space and keeps the length at 20 bytes, so only the digest
                // can tell the difference.
                changed[3] = 'X';
                writeFile(a.path, changed);
            },
            Error::ChangedSnapshot },
        { "record claims one byte more", [&](DraftAttachment &a) { a.byte_count = *a.byte_count + 1; },
            Error::ChangedSnapshot },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The data folder may be a link into the decoy by now. Only the link is removed here; the
        // files behind it go with the decoy on the next line.
        wipe(home.file(QStringLiteral(".orrin-mcp")));
        QDir(decoy).removeRecursively();
        QDir().mkpath(decoy);
        DraftAttachment a = stage(content);
        c.attack(a);
        // The record still describes the original content in all but the last case, so the
        // expected error depends on what was done to the file.
        EXPECT_EQ(errorOf(prepare(a)), c.error);
        expectNoResidue();
    }
}

// The file at the path changes after it passed its checks and before it is read.
TEST_F(IMessageAttachmentSpoolTest, ChangesBetweenCheckAndCopy)
{
    const QByteArray content("the reviewed picture");
    struct Case {
        const char *what;
        // Gets the path of the staged file and runs in the gap between the check and the copy.
        std::function<void(const QString &path)> change;
        std::optional<Error> error;
    };
    const Case cases[] = {
        { "overwritten in place, same size",
            [](const QString &path) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                // Replaces "the" in place, so the size is unchanged and the mismatch shows only in
                // the bytes that are read.
                f.write("THE");
            },
            Error::ChangedSnapshot },
        { "grown in place",
            [](const QString &path) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::Append));
                // Adds 2 MiB to a 20-byte file, so the copy meets far more data than the checked
                // size.
                f.write(QByteArray(2 * 1048576, 'z'));
            },
            Error::ChangedSnapshot },
        { "truncated in place",
            [](const QString &path) {
                QFile f(path);
                // Leaves 4 of the 20 bytes, so reading ends before the recorded size is reached.
                ASSERT_TRUE(f.resize(4));
            },
            Error::ChangedSnapshot },
        // The opened file is what gets copied: another file renamed into its place is never read.
        { "another file renamed over the path",
            [&](const QString &path) {
                // This text is also 20 bytes long, so size cannot tell the two files apart. The
                // system's rename is used because QFile::rename does not replace an existing file.
                writeFile(path + ".tmp", "evil evil evil evil!");
                ASSERT_EQ(::rename(QFile::encodeName(path + ".tmp").constData(),
                              QFile::encodeName(path).constData()),
                    0);
            },
            std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Writing the file again undoes the change of the case before, since each case works on
        // the same path.
        const DraftAttachment a = stage(content);
        IMessageAttachmentSpool::Environment env;
        int calls = 0;
        // The hook runs during prepare, so capturing the locals by reference is fine.
        env.afterSnapshotChecked = [&] {
            ++calls;
            c.change(a.path);
        };
        IMessageAttachmentSpool::Result result = prepare(a, kDraftId, env);
        // Without this count a case could pass although its change never took place.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(errorOf(result), c.error);
        // The copy must hold the reviewed bytes, although the path itself now leads to the other
        // file.
        if (!c.error)
            EXPECT_EQ(
                readFile(std::get<PreparedIMessageAttachment>(result).fileURL().toLocalFile()), content);
        else
            expectNoResidue();
    }
}

TEST_F(IMessageAttachmentSpoolTest, SpoolThatCannotBeMadeSafelyRefusesTheSend)
{
    const QByteArray content("picture");
    // The target of the links below. It must stay empty, which shows that nothing was written
    // through a link.
    const QString elsewhere = home.mkdir(QStringLiteral("elsewhere"));
    struct Case {
        const char *what;
        std::function<void()> setup;
    };
    const Case cases[] = {
        { "no Messages folder",
            [&] { QDir(home.file(QStringLiteral("Library/Messages"))).removeRecursively(); } },
        { "no Library folder", [&] { QDir(home.file(QStringLiteral("Library"))).removeRecursively(); } },
        { "link in place of the spool root", [&] { ASSERT_TRUE(QFile::link(elsewhere, spoolRoot())); } },
        { "file in place of the spool root", [&] { writeFile(spoolRoot(), "x"); } },
        { "link in place of the Messages folder",
            [&] {
                QDir(home.file(QStringLiteral("Library/Messages"))).removeRecursively();
                ASSERT_TRUE(QFile::link(elsewhere, home.file(QStringLiteral("Library/Messages"))));
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away a link or plain file left by the case before; on a real folder this call does
        // nothing and the recursive removal does the work. Afterwards the layout is again what
        // SetUp made, and the case can spoil it.
        QFile::remove(spoolRoot());
        QFile::remove(home.file(QStringLiteral("Library/Messages")));
        QDir(home.file(QStringLiteral("Library"))).removeRecursively();
        home.mkdir(QStringLiteral("Library/Messages"));
        c.setup();
        // The snapshot is staged afresh and valid, so the error can only come from the spool side.
        EXPECT_EQ(errorOf(prepare(stage(content))), Error::SpoolUnavailable);
        EXPECT_TRUE(entries(elsewhere).isEmpty());
    }
}

TEST_F(IMessageAttachmentSpoolTest, StaleCleanupOfBothRoots)
{
    // Two roots are swept in one call: one in the app's data folder and the one that preparations
    // write to.
    const QString legacy = home.mkdir(QStringLiteral(".orrin-mcp/send-spool"));
    const QString current = home.mkdir(QStringLiteral("Library/Messages/ZarvoSendSpool"));
    const QString outside = home.mkdir(QStringLiteral("outside-entry"));
    writeFile(outside + "/keep", "k");
    // Old enough to be removed if the sweep followed the link made to it below.
    setAge(outside, 7200);

    // The age is set last because writing the copy would renew the folder's time. The names are
    // plain words, so removal cannot depend on an entry being named by a UUID.
    const auto makeEntry = [&](const QString &root, const QString &name, qint64 age) {
        const QString entry = root + QLatin1Char('/') + name;
        QDir().mkpath(entry);
        writeFile(entry + "/copy.png", "bytes");
        ::chmod(QFile::encodeName(entry + "/copy.png").constData(), 0400);
        setAge(entry, age);
        return entry;
    };
    // Entries on both sides of the limit of 3600 seconds: 3599 and 3600 stay, 3601 goes.
    makeEntry(current, "young", 3599);
    makeEntry(current, "edge", 3600); // exactly an hour: not yet stale
    const QString sealed = makeEntry(current, "old", 3601);
    makeEntry(legacy, "old-legacy", 86400);
    makeEntry(legacy, "young-legacy", 10);
    const QString nested = makeEntry(current, "nested", 90000);
    QDir().mkpath(nested + "/sub");
    // Creating the subfolder renewed the entry's time, so the age is set again. The entry is then
    // far past the limit and stays because of the folder inside it.
    setAge(nested, 90000);
    // Old as well, but not a folder, so the sweep must neither remove nor count it.
    writeFile(current + "/plain-file", "p");
    setAge(current + "/plain-file", 90000);
    ASSERT_TRUE(QFile::link(outside, current + "/link-to-outside"));

#if defined(__linux__)
    // Setting the flag needs a privilege and a file system that knows it. Where either is lacking
    // this stays false, and the test goes on with an ordinary copy.
    bool madeImmutable = false;
    // Seal one copy where the system allows it, to show sealed copies still go.
    {
        const int fd = ::open(QFile::encodeName(sealed + "/copy.png").constData(), O_RDONLY);
        int flags = 0;
        // The present flags are read first, so that only the immutable bit is added and the others
        // are kept.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            madeImmutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        setAge(sealed, 3601);
    }
#endif

    // The result is the sum over both roots. With the time moved on by 7200 seconds further down,
    // "edge" is 10800 seconds old, "young" 10799 and "young-legacy" 7210, which gives the 3
    // expected there; the nested entry, the plain file and the link are still not counted.
    EXPECT_EQ(IMessageAttachmentSpool::cleanupStaleIMessageAttachmentSpools(kSpoolNow),
        2); // "old" and "old-legacy"
#if defined(__linux__)
    // An immutable file cannot be deleted, so if the copy is still there its flags are cleared and
    // it no longer blocks the removal of the temporary home.
    if (madeImmutable && QFileInfo::exists(sealed + "/copy.png")) {
        const int fd = ::open(QFile::encodeName(sealed + "/copy.png").constData(), O_RDONLY);
        int flags = 0;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    }
#endif
    QStringList left = entries(current);
    // Sorted here so the comparison does not depend on the order in which the folder is listed.
    left.sort();
    EXPECT_EQ(left, (QStringList { "edge", "link-to-outside", "nested", "plain-file", "young" }));
    EXPECT_EQ(entries(legacy), QStringList { "young-legacy" });
    // The link stayed and so did what it points to, although that folder is over the limit too.
    EXPECT_EQ(entries(outside), QStringList { "keep" });
    EXPECT_TRUE(QFileInfo::exists(nested + "/sub"));
    EXPECT_EQ(readFile(current + "/plain-file"), "p");

    // Nothing is left that is stale at this time.
    EXPECT_EQ(IMessageAttachmentSpool::cleanupStaleIMessageAttachmentSpools(kSpoolNow), 0);
    // An hour later the young entries have aged too.
    EXPECT_EQ(IMessageAttachmentSpool::cleanupStaleIMessageAttachmentSpools(kSpoolNow.addSecs(7200)), 3);
}

TEST_F(IMessageAttachmentSpoolTest, StaleCleanupCountsZeroWhenFoldersAreMissingOrLinked)
{
    // The fixture has made Library/Messages but neither spool root, so there is nothing to sweep
    // and that is not an error.
    EXPECT_EQ(IMessageAttachmentSpool::cleanupStaleIMessageAttachmentSpools(kSpoolNow), 0);
    QDir(home.file(QStringLiteral("Library"))).removeRecursively();
    EXPECT_EQ(IMessageAttachmentSpool::cleanupStaleIMessageAttachmentSpools(kSpoolNow), 0);
    // A home given as the second argument is used in place of the default one; one that does not
    // exist counts as empty.
    EXPECT_EQ(
        IMessageAttachmentSpool::cleanupStaleIMessageAttachmentSpools(kSpoolNow, home.file("no-such-home")),
        0);

    // A linked root is not followed: the folder it points to keeps its stale entry.
    const QString target = home.mkdir(QStringLiteral("target"));
    QDir().mkpath(target + "/stale");
    setAge(target + "/stale", 90000);
    // The parent must be a real folder, so that the link stands at the spool root itself.
    home.mkdir(QStringLiteral(".orrin-mcp"));
    ASSERT_TRUE(QFile::link(target, home.file(QStringLiteral(".orrin-mcp/send-spool"))));
    EXPECT_EQ(IMessageAttachmentSpool::cleanupStaleIMessageAttachmentSpools(kSpoolNow), 0);
    EXPECT_TRUE(QFileInfo::exists(target + "/stale"));
}

TEST_F(IMessageAttachmentSpoolTest, PreparationFirstClearsStaleEntries)
{
    const QString stale = home.mkdir(QStringLiteral("Library/Messages/ZarvoSendSpool/left-over"));
    writeFile(stale + "/copy", "old");
    // One second over the limit, measured by the clock that prepare passes in. A preparation must
    // therefore use that clock for its sweep too.
    setAge(stale, 3601);
    IMessageAttachmentSpool::Result result = prepare(stage("new"));
    ASSERT_FALSE(errorOf(result).has_value());
    // Only the new entry is left, so the sweep took the old one and spared the one being prepared.
    EXPECT_EQ(
        entries(spoolRoot()), QStringList { std::get<PreparedIMessageAttachment>(result).directoryName() });
}

// These texts are shown to the user, so they are compared word for word. The two snapshot errors
// tell the user to stage the attachment again; the spool error says instead that nothing was sent,
// since staging again would not help.
TEST(IMessageAttachmentPreparationErrorTest, UserTexts)
{
    EXPECT_EQ(userText(Error::InvalidSnapshot),
        "The staged attachment is missing or is no longer a regular managed file. Discard and stage it "
        "again.");
    EXPECT_EQ(userText(Error::ChangedSnapshot),
        "The staged attachment no longer matches the image you reviewed. Discard and stage it again.");
    EXPECT_EQ(userText(Error::SpoolUnavailable),
        "Zarvo could not create a protected attachment handoff, so nothing was sent.");
}

} // namespace
