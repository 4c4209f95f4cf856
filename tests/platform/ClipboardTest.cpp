/*
 * Exercises the clipboard wrapper on the real application clipboard and then its in-memory fake,
 * which has to follow the same rules. Writing text returns a token, and clearIfUnchanged() takes
 * that token back and clears the clipboard only while that very write is still the current
 * content. Concealed writes also carry a format that asks password managers not to keep the text.
 */
#include "platform/FakeClipboard.h"
#include "platform/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace zarvo;

TEST(SystemClipboard, ConcealedTextCarriesThePasswordManagerHint)
{
    SystemClipboard clipboard;
    const ClipboardWrite write
        = clipboard.setText(QStringLiteral("a prompt"), ClipboardSensitivity::Concealed);
    ASSERT_TRUE(write.isValid());
    EXPECT_EQ(clipboard.text(), QStringLiteral("a prompt"));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(SystemClipboard::kPasswordManagerHintFormat), QByteArrayLiteral("secret"));

    // The token is dropped on purpose, since this write is not going to be cleared. Replacing the
    // content must also take the hint away, or plain text would still be marked as secret.
    std::ignore = clipboard.setText(QStringLiteral("plain"), ClipboardSensitivity::Normal);
    EXPECT_FALSE(
        QGuiApplication::clipboard()->mimeData()->hasFormat(SystemClipboard::kPasswordManagerHintFormat));
}

TEST(SystemClipboard, ClearsOnlyItsOwnStillCurrentWrite)
{
    SystemClipboard clipboard;
    struct Case {
        const char *name;
        std::function<void()> between; // what happens after our write, before the clearing
        bool cleared;
        QString textAfter;
    };
    // The third case puts back identical text, so comparing strings would wrongly clear another
    // program's copy; the token has to stand for the write and not for its text.
    const Case cases[] = {
        { "untouched", [] {}, true, QString() },
        { "user copied elsewhere", [] { QGuiApplication::clipboard()->setText(QStringLiteral("mine")); },
            false, QStringLiteral("mine") },
        { "same text copied again by someone else",
            [] { QGuiApplication::clipboard()->setText(QStringLiteral("secret prompt")); }, false,
            QStringLiteral("secret prompt") },
        { "a later write of ours",
            [&clipboard] {
                std::ignore = clipboard.setText(QStringLiteral("newer"), ClipboardSensitivity::Concealed);
            },
            false, QStringLiteral("newer") },
    };
    // The cases share one clipboard, and each begins with a fresh write that replaces what the
    // case before left behind.
    for (const Case &c : cases) {
        const ClipboardWrite write
            = clipboard.setText(QStringLiteral("secret prompt"), ClipboardSensitivity::Concealed);
        c.between();
        EXPECT_EQ(clipboard.clearIfUnchanged(write), c.cleared) << c.name;
        EXPECT_EQ(clipboard.text(), c.textAfter) << c.name;
        // False in all cases: either the first call used the token up, or the content had already
        // moved on.
        EXPECT_FALSE(clipboard.clearIfUnchanged(write)) << c.name << ": a write is cleared at most once";
    }
    EXPECT_FALSE(clipboard.clearIfUnchanged(ClipboardWrite {})) << "an empty token matches nothing";
}

TEST(FakeClipboard, RecordsWritesAndHonoursLaterCopies)
{
    FakeClipboard fake;
    const ClipboardWrite first = fake.setText(QStringLiteral("one"), ClipboardSensitivity::Concealed);
    const ClipboardWrite second = fake.setText(QStringLiteral("two"), ClipboardSensitivity::Normal);
    ASSERT_EQ(fake.writes().size(), 2);
    EXPECT_EQ(fake.writes()[0].sensitivity, ClipboardSensitivity::Concealed);
    // The second write made the first token stale, so the newer text survives.
    EXPECT_FALSE(fake.clearIfUnchanged(first));
    EXPECT_EQ(fake.text(), QStringLiteral("two"));

    fake.simulateExternalCopy(QStringLiteral("user"));
    EXPECT_FALSE(fake.clearIfUnchanged(second));
    EXPECT_EQ(fake.text(), QStringLiteral("user"));

    const ClipboardWrite third = fake.setText(QStringLiteral("three"), ClipboardSensitivity::Concealed);
    EXPECT_TRUE(fake.clearIfUnchanged(third));
    EXPECT_TRUE(fake.text().isEmpty());
    // The two refused attempts above do not count as clears.
    EXPECT_EQ(fake.clearCount(), 1);
}
