#include "core/Graphemes.h"

#include <gtest/gtest.h>

using namespace zarvo;

// What a reader counts as one character: an emoji with a skin tone or a family joined by ZWJ, a
// letter with a combining accent, a flag.
TEST(Graphemes, CountsAndCutsWhatTheReaderSeesAsOneCharacter)
{
    struct Case {
        QString text;
        qsizetype count;
        qsizetype limit;
        QString left;
    };
    const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // thumbs up, medium skin
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString accented = QStringLiteral("Zoe") + QChar(0x0301); // e + combining acute
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
    const Case cases[] = {
        { QString(), 0, 3, QString() },
        { QStringLiteral("Alexandria"), 10, 8, QStringLiteral("Alexandr") },
        { QStringLiteral("Bo"), 2, 8, QStringLiteral("Bo") },
        { thumbs, 1, 1, thumbs },
        { family + QStringLiteral("ab"), 3, 1, family },
        { QStringLiteral("Mar") + accented + QStringLiteral("xyz"), 9, 6, QStringLiteral("MarZoe") + QChar(0x0301) },
        { flag + flag, 2, 1, flag },
        { QStringLiteral("abc"), 3, 0, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Graphemes::count(c.text), c.count);
        EXPECT_EQ(Graphemes::left(c.text, c.limit), c.left);
    }
}
