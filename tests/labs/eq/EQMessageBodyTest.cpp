#include "labs/eq/EQMessageBody.h"

#include "support/AttributedBodyWriter.h"

#include <gtest/gtest.h>
#include <random>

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
        EXPECT_EQ(EQMessageBody::exists(view(c.text), view(c.richBody)), !c.body.isEmpty()) << c.name;
    }
}

// Whether a body exists is answered from the bytes where it can be: over random byte strings
// drawn from the characters where the trims and the decoding differ, as text and as the rich
// body's text, it is always whether the body made in full is empty.
TEST(EQMessageBody, ExistsWhereverTheMadeBodyIsNotEmpty)
{
    const QByteArray pieces[] = { QByteArray("\0", 1), "\x01", "\t", "\n", "\r", " ", "a", "~", "\x7F",
        "\xC2\xA0", "\xC2\x85", "\xE2\x80\x8B", "\xE2\x80\xA8", "\xE3\x80\x80", "\xC3\xA9", "\xFF", "\xC3",
        "\xF0\x9F\x91\x8B" };
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int withBody = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes;
        for (int i = pick(0, 4); i > 0; --i)
            bytes += pieces[pick(0, int(std::size(pieces)) - 1)];
        // As text (which ends at its first NUL, as the statement gives it), beside a rich body
        // or none; or as the rich body's text, beside no text or an empty one.
        const qsizetype nul = bytes.indexOf('\0');
        Bytes text;
        Bytes richBody;
        switch (round % 4) {
        case 0:
            text = nul < 0 ? bytes : bytes.left(nul);
            richBody = rich("fallback");
            break;
        case 1:
            text = nul < 0 ? bytes : bytes.left(nul);
            break;
        case 2:
            richBody = rich(bytes);
            break;
        default:
            text = QByteArray("");
            richBody = rich(bytes);
            break;
        }
        const bool made = !EQMessageBody::of(view(text), view(richBody)).isEmpty();
        ASSERT_EQ(EQMessageBody::exists(view(text), view(richBody)), made)
            << "text " << (text ? text->toHex().toStdString() : "NULL") << " rich "
            << (richBody ? richBody->toHex().toStdString() : "NULL");
        withBody += made ? 1 : 0;
    }
    EXPECT_GT(withBody, 1000);
    EXPECT_LT(withBody, 3600);
}

} // namespace
} // namespace zarvo
