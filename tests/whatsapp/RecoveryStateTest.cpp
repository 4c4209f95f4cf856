/*
 * Checks how the recovery marker file becomes a recovery state. parse() is given text directly,
 * while the fixture puts a real marker into a temporary home and asks current() for it. Both
 * halves rest on one rule: no file means no state, but a file that is there means logged out
 * unless its content clearly says otherwise.
 */
#include "support/TempHome.h"
#include "whatsapp/WhatsAppRecoveryState.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zarvo;

namespace {

using Reason = WhatsAppRecoveryReason;

TEST(RecoveryMarker, ParseTable)
{
    struct Case {
        const char *name;
        QString text;
        WhatsAppRecoveryState expected;
    };
    // A line is split at its first equals sign, so "detail=a=b" gives "a=b", and "====" has an
    // empty key and is ignored. Only spaces and tabs are trimmed: with "\r\n" the value is
    // "session_unreadable" plus a carriage return, which matches no reason, so the default
    // LoggedOut stays. An unknown reason leaves the current one as it was, while a later detail
    // replaces an earlier one even when it is empty.
    const Case cases[] = {
        { "empty", QString(), { Reason::LoggedOut, {} } },
        { "only other keys", QStringLiteral("since=2026-01-01\nby=phone\n"), { Reason::LoggedOut, {} } },
        { "spaces and tabs around the equals sign",
            QStringLiteral("reason \t=  session_unreadable \t\ndetail = bad key "),
            { Reason::SessionUnreadable, QStringLiteral("bad key") } },
        { "a value holding an equals sign", QStringLiteral("detail=a=b"),
            { Reason::LoggedOut, QStringLiteral("a=b") } },
        { "unknown reason keeps logged out", QStringLiteral("reason=banned\ndetail=x"),
            { Reason::LoggedOut, QStringLiteral("x") } },
        { "unknown reason after a known one changes nothing",
            QStringLiteral("reason=session_unreadable\nreason=Logged_Out"),
            { Reason::SessionUnreadable, {} } },
        { "the last detail wins", QStringLiteral("detail=first\n\ndetail=second\n"),
            { Reason::LoggedOut, QStringLiteral("second") } },
        { "keys are exact", QStringLiteral("Reason=session_unreadable\n detail=kept\nDETAIL=no"),
            { Reason::LoggedOut, QStringLiteral("kept") } },
        { "lines without an equals sign are skipped",
            QStringLiteral("garbage\nreason=session_unreadable\n====\n"), { Reason::SessionUnreadable, {} } },
        { "an empty detail clears an earlier one", QStringLiteral("detail=x\ndetail="),
            { Reason::LoggedOut, {} } },
        { "a carriage return belongs to the value", QStringLiteral("reason=session_unreadable\r\n"),
            { Reason::LoggedOut, {} } },
        { "reason raw value", QStringLiteral("reason=logged_out\ndetail=Unlinked from phone"),
            { Reason::LoggedOut, QStringLiteral("Unlinked from phone") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WhatsAppRecoveryState::parse(c.text), c.expected);
    }
}

class RecoveryMarkerFile : public ::testing::Test {
protected:
    // Replaces whatever the marker held before. The file is closed when the function returns,
    // which flushes the bytes before current() looks at them.
    void write(const QByteArray &bytes)
    {
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Members are initialised in the order they are declared: the home comes first, then the
    // folder inside it, then the marker path built from that folder. Keep this order.
    TempHome home;
    QString folder = home.mkdir(QStringLiteral(".pelta-mcp"));
    QString marker = folder + QStringLiteral("/LOGGED_OUT");
};

TEST_F(RecoveryMarkerFile, LivesUnderTheRealHomeAndReadsWhatIsThere)
{
    // Ties the fixture's path to the one the code uses; if they differed, the checks on current()
    // would be looking at some other file.
    EXPECT_EQ(WhatsAppRecoveryState::markerPath(), marker);
    EXPECT_FALSE(WhatsAppRecoveryState::current()) << "no marker";

    write("reason=session_unreadable\ndetail=key mismatch\n");
    EXPECT_EQ(WhatsAppRecoveryState::current(),
        (WhatsAppRecoveryState { Reason::SessionUnreadable, QStringLiteral("key mismatch") }));

    // An empty file differs from no file. An empty optional never equals a plain state, so this
    // comparison also proves that a state was returned.
    write("");
    EXPECT_EQ(WhatsAppRecoveryState::current(), WhatsAppRecoveryState {});
}

TEST_F(RecoveryMarkerFile, AMarkerThatCannotBeReadAsTextStillMeansLoggedOut)
{
    const WhatsAppRecoveryState loggedOut;
    struct Case {
        const char *name;
        std::function<void()> make;
    };
    const QString elsewhere = home.file(QStringLiteral("other"));
    // The first three rows hold a valid session_unreadable line, so getting LoggedOut shows that
    // the content was dropped as a whole and not read in part. A plain blocking open of a FIFO for
    // reading waits until a writer comes, and none does here, so current() has to return without
    // waiting for one.
    const Case cases[] = {
        { "bytes that are not UTF-8", [&] { write("reason=session_unreadable\ndetail=\xff\xfe"); } },
        { "larger than the cap",
            [&] {
                // The reason line is 26 bytes long, so the file ends up 26 bytes over the cap.
                write(
                    "reason=session_unreadable\n" + QByteArray(WhatsAppRecoveryState::kMaxMarkerBytes, 'x'));
            } },
        { "a link to a readable file",
            [&] {
                QFile other(elsewhere);
                ASSERT_TRUE(other.open(QIODevice::WriteOnly));
                other.write("reason=session_unreadable\n");
                other.close();
                ASSERT_TRUE(QFile::link(elsewhere, marker));
            } },
        { "a folder", [&] { ASSERT_TRUE(QDir().mkdir(marker)); } },
        { "a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(marker).constData(), 0600), 0); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two steps because the rows leave different things behind: the first removes a file, a
        // link or a FIFO, the second a folder. Otherwise the next row's mkdir, link or mkfifo
        // would fail because the name is taken.
        QFile::remove(marker);
        QDir(marker).removeRecursively();
        c.make();
        EXPECT_EQ(WhatsAppRecoveryState::current(), loggedOut);
    }
}

} // namespace
