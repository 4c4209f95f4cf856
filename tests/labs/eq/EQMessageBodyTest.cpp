#include "labs/eq/EQMessageBody.h"

#include "support/AttributedBodyWriter.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Bytes = std::optional<QByteArray>;

std::optional<QByteArrayView> view(const Bytes &bytes)
{
    return bytes ? std::optional<QByteArrayView>(*bytes) : std::nullopt;
}

QByteArray rich(const QByteArray &utf8)
{
    return AttributedBodyWriter::encodeUtf8(utf8);
}

TEST(EQMessageBody, TheTextElseTheRichBodyTrimmed)
{
    struct Case {
        const char *name;
        Bytes text;
        Bytes richBody;
        QString body;
    };
    const Case cases[] = {
        { "text", QByteArray("  hello \n"), rich("other"), QStringLiteral("hello") },
        { "no text: the rich body", std::nullopt, rich("\x01 archived \x02"), QStringLiteral("archived") },
        { "empty text: the rich body", QByteArray(""), rich("archived"), QStringLiteral("archived") },
        { "white space text hides the rich body", QByteArray(" \t\n"), rich("hidden"), QString() },
        { "Unicode white space only", QByteArray("\xC2\xA0\xE3\x80\x80"), std::nullopt, QString() },
        { "Unicode text", QByteArray("\xE3\x80\x80h\xC3\xA9"), std::nullopt, QStringLiteral("h\u00E9") },
        { "ill-formed text reads as a replacement character", QByteArray(" \xFF "), std::nullopt,
            QStringLiteral("\uFFFD") },
        { "a control character in the text is kept", QByteArray("\x01"), rich("x"),
            QStringLiteral("\u0001") },
        { "rich body of controls only", std::nullopt, rich("\x01\x02"), QString() },
        { "a control between spaces in a rich body", std::nullopt, rich(" \x01 "), QStringLiteral("\u0001") },
        { "a format character only", std::nullopt, rich("\xE2\x80\x8B"), QString() },
        { "no-break space only", std::nullopt, rich("\xC2\xA0"), QString() },
        { "spaces only", std::nullopt, rich("  "), QString() },
        { "ill-formed rich body", std::nullopt, rich("ab\xC3\x28"), QString() },
        { "rich body that does not decode", std::nullopt, QByteArray("garbage"), QString() },
        { "neither", std::nullopt, std::nullopt, QString() },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EQMessageBody::of(view(c.text), view(c.richBody)), c.body) << c.name;
    }
}

} // namespace
} // namespace zarvo
