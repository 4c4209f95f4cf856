/*
 * Checks the shell's control document from its JSON text to its effects: decoding and encoding the
 * record, reading its issue time, merging kill scopes, ordering version strings, and verifying the
 * signature over the raw bytes. Most tests walk a table of cases, with a trace or message naming
 * the failing row. The scope and version tests call plain functions that need no decoded record,
 * and the signature test makes its own keys, so the tests can run in any order.
 */
#include "shell/ControlManifest.h"
#include "support/Ed25519TestKey.h"
#include "shell/ControlManifestVerifier.h"
#include "shell/VersionCompare.h"

#include <gtest/gtest.h>

using namespace zarvo;
using Scope = ControlManifest::KillScope;
using Level = ControlManifest::BannerLevel;

// A known field with a wrong type or an unknown enum word rejects the whole document, never just
// that field. Unknown keys are ignored, a null optional field counts as absent, and schema and
// issued_at are required. The text of issued_at isn't parsed here, so "x" decodes.
TEST(ControlManifest, DecodesAllOrNothing)
{
    struct Case {
        const char *json;
        bool decodes;
    };
    const Case cases[] = {
        { R"({"schema":1,"issued_at":"2026-03-01T12:00:00Z"})", true },
        { R"({"schema":7,"issued_at":"not a date","extra":{"x":[1]}})", true }, // date checked later
        { R"({"schema":1,"issued_at":"x","kill":null,"banner":null,"min_supported_version":null})", true },
        { R"({"issued_at":"2026-03-01T12:00:00Z"})", false },
        { R"({"schema":"1","issued_at":"x"})", false },
        { R"({"schema":1.5,"issued_at":"x"})", false },
        { R"({"schema":1})", false },
        { R"({"schema":1,"issued_at":5})", false },
        { R"({"schema":1,"issued_at":"x","kill":{"scope":"pause"}})", false },
        { R"({"schema":1,"issued_at":"x","kill":{}})", false },
        { R"({"schema":1,"issued_at":"x","kill":"all"})", false },
        { R"({"schema":1,"issued_at":"x","kill":{"scope":"all","reason":3}})", false },
        { R"({"schema":1,"issued_at":"x","banner":{"level":"info"}})", false },
        { R"({"schema":1,"issued_at":"x","banner":{"level":"urgent","text":"t"}})", false },
        { R"({"schema":1,"issued_at":"x","min_supported_version":2})", false },
        { R"([{"schema":1,"issued_at":"x"}])", false },
        { R"({"schema":1,"issued_at":"x"} trailing)", false },
        { "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const auto result = ControlManifest::decode(QByteArray(c.json));
        EXPECT_EQ(result.manifest.has_value(), c.decodes);
        // An error text is present exactly when there is no record, so callers may test either
        // one.
        EXPECT_EQ(result.error.isEmpty(), c.decodes);
    }

    // Every optional field is filled, the keys are out of order and the banner carries an unknown
    // key "more". None of that may show in the decoded record.
    const auto full = ControlManifest::decode(QByteArray(R"({"schema":2,"min_supported_version":"1.5",
        "kill":{"scope":"whatsapp","reason":"Paused."},
        "banner":{"level":"critical","text":"Read this","url":"https://example.test/x","more":1},
        "issued_at":"2026-03-01T12:00:00Z"})"));
    ASSERT_TRUE(full);
    ControlManifest expected;
    expected.schema = 2;
    expected.min_supported_version = QStringLiteral("1.5");
    expected.kill = ControlManifest::Kill { Scope::whatsapp, QStringLiteral("Paused.") };
    expected.banner = ControlManifest::Banner { Level::critical, QStringLiteral("Read this"),
        QStringLiteral("https://example.test/x") };
    expected.issued_at = QStringLiteral("2026-03-01T12:00:00Z");
    EXPECT_EQ(*full.manifest, expected);
    // The JSON form reads back as the same record.
    const auto again = ControlManifest::decode(expected.encode());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again.manifest, expected);

    // A null kill leaves no trace: encoding omits absent fields instead of writing null. The
    // comparison is byte for byte, so it also fixes the key order and the lack of white space.
    const auto bare = ControlManifest::decode(QByteArray(R"({"schema":1,"issued_at":"x","kill":null})"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare.manifest->kill);
    EXPECT_EQ(bare.manifest->encode(), QByteArray(R"({"schema":1,"issued_at":"x"})"));
}

TEST(ControlManifest, IssuedAtMilliseconds)
{
    const auto ms = [](const char *text) {
        ControlManifest m;
        m.issued_at = QString::fromUtf8(text);
        return m.issuedAtMs();
    };
    ASSERT_TRUE(ms("2026-03-01T11:00:00Z"));
    // The offset is applied, not dropped: 12:00:00.250 at +01:00 is 11:00:00.250 in UTC.
    EXPECT_EQ(ms("2026-03-01T12:00:00.250+01:00"), ms("2026-03-01T11:00:00.250Z"));
    EXPECT_EQ(*ms("2026-03-01T11:00:00.250Z"), *ms("2026-03-01T11:00:00Z") + 250);
    EXPECT_EQ(*ms("1970-01-01T00:00:01Z"), 1000);
    // A space in place of the T with no zone, a date alone, and empty text all give no value, not
    // 0, which would be a real time in 1970.
    EXPECT_FALSE(ms("2026-03-01 12:00:00"));
    EXPECT_FALSE(ms("2026-03-01"));
    EXPECT_FALSE(ms(""));
}

TEST(ControlManifest, ScopeUnionAndBlocks)
{
    const Scope all[] = { Scope::none, Scope::all, Scope::send, Scope::whatsapp, Scope::imessage };
    struct Case {
        Scope a, b, result;
    };
    // The union is the narrowest scope covering both inputs. Send already blocks both platforms,
    // so adding imessage leaves send, while whatsapp with imessage becomes all. The loop tries
    // each pair both ways round, since order must not matter.
    const Case cases[] = {
        { Scope::none, Scope::none, Scope::none },
        { Scope::none, Scope::whatsapp, Scope::whatsapp },
        { Scope::send, Scope::imessage, Scope::send },
        { Scope::send, Scope::whatsapp, Scope::send },
        { Scope::whatsapp, Scope::imessage, Scope::all },
        { Scope::all, Scope::send, Scope::all },
        { Scope::all, Scope::none, Scope::all },
        { Scope::imessage, Scope::imessage, Scope::imessage },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ControlManifest::combined(c.a, c.b), c.result)
            << toString(c.a).toStdString() << "+" << toString(c.b).toStdString();
        EXPECT_EQ(ControlManifest::combined(c.b, c.a), c.result);
    }
    for (Scope s : all) {
        EXPECT_EQ(ControlManifest::combined(Scope::all, s), Scope::all);
        EXPECT_EQ(killScopeFromString(toString(s)), s);
    }
    // Scope names are case-sensitive; an unknown word gives no scope instead of a default.
    EXPECT_FALSE(killScopeFromString(QStringLiteral("ALL")));

    struct Blocks {
        Scope scope;
        bool imessage, whatsapp;
    };
    const Blocks blocks[] = {
        { Scope::none, false, false },
        { Scope::all, true, true },
        { Scope::send, true, true },
        { Scope::whatsapp, false, true },
        { Scope::imessage, true, false },
    };
    for (const Blocks &b : blocks) {
        EXPECT_EQ(ControlManifest::blocks(b.scope, Platform::IMessage), b.imessage);
        EXPECT_EQ(ControlManifest::blocks(b.scope, Platform::WhatsApp), b.whatsapp);
    }
}

TEST(VersionCompare, Order)
{
    using O = VersionCompare::Order;
    struct Case {
        const char *a, *b;
        O order;
    };
    // Versions are split at dots, empty parts are dropped and each part keeps only its ASCII
    // digits. So "1.0b2" reads as 1.02, which equals 1.2, and "1..2" and ".1.2" both read as 1.2.
    // Missing trailing parts count as 0, which makes an empty string equal to "0.0".
    const Case cases[] = {
        { "1.2", "1.2.0", O::same },
        { "1.10", "1.9", O::descending },
        { "1.9", "1.10", O::ascending },
        { "2.0-beta3", "2.0.2", O::descending }, // reads as 2.3
        { "1.0b2", "1.2", O::same },
        { "beta1", "1", O::same },
        { "", "0.0", O::same },
        { "release", "0", O::same },
        { "1..2", ".1.2", O::same },
        { "1.4.9", "1.5", O::ascending },
        { "0.0.0", "0.0.1", O::ascending },
        { "12345678901234567890.1", "0.1", O::same }, // too large: 0
        { "1.\u0663", "1.0", O::same }, // other scripts' digits count as 0
        { "1.\u00BD", "1.0", O::same }, // so do fractions
        { "3", "2.99.99", O::descending },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(VersionCompare::order(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.order);
    }
    // "0-beta3" gives the digits 03, hence 3. The "x" has no digits but isn't empty, so it keeps
    // its place as 0.
    EXPECT_EQ(VersionCompare::components(QStringLiteral("2.0-beta3.x")), (QList<qint64> { 2, 3, 0 }));
    EXPECT_EQ(VersionCompare::components(QStringLiteral("9223372036854775807")),
        (QList<qint64> { 9223372036854775807LL }));
    // One above the largest qint64 becomes 0; it neither wraps nor sticks at the maximum.
    EXPECT_EQ(VersionCompare::components(QStringLiteral("9223372036854775808")), (QList<qint64> { 0 }));
}

// The signature covers the document exactly as received, so even one added space breaks it. White
// space is forgiven only around the signature and key texts, not inside the signature.
TEST(ControlManifestVerifier, ChecksExactBytes)
{
    test::Ed25519TestKey key;
    test::Ed25519TestKey other;
    ASSERT_TRUE(key.isValid());
    const QByteArray doc(R"({"schema":1,"issued_at":"2026-03-01T12:00:00Z"})");
    const QString sig = QString::fromLatin1(key.signBase64(doc));
    const QString pub = key.publicKeyBase64();
    const QByteArray raw = key.publicKeyRaw();

    struct Case {
        const char *what;
        QByteArray data;
        QString signature, key;
        bool ok;
    };
    // The short and long keys and the 63-byte signature are encoded afresh, so they are
    // well-formed base64 and fail on length alone. The url-safe row works out its own expected
    // result: a signature with no '+' or '/' is unchanged by the replacement and must still
    // verify.
    const Case cases[] = {
        { "valid", doc, sig, pub, true },
        { "trailing newline and spaces", doc, "  " + sig + "\r\n", "\n" + pub + " ", true },
        { "line break inside", doc, sig.left(20) + "\n" + sig.mid(20), pub, false },
        { "one byte of white space added", doc + " ", sig, pub, false },
        { "one byte changed", QByteArray(doc).replace("1", "2"), sig, pub, false },
        { "other key", doc, sig, other.publicKeyBase64(), false },
        { "key of 31 bytes", doc, sig, QString::fromLatin1(Base64Strict::encode(raw.left(31))), false },
        { "key of 33 bytes", doc, sig, QString::fromLatin1(Base64Strict::encode(raw + 'x')), false },
        { "empty key", doc, sig, "", false },
        { "empty signature", doc, "   ", pub, false },
        { "not base64", doc, "!!!!", pub, false },
        { "url-safe alphabet", doc, QString(sig).replace('+', '-').replace('/', '_'), pub,
            !sig.contains('+') && !sig.contains('/') },
        { "truncated signature", doc, QString::fromLatin1(Base64Strict::encode(key.sign(doc).left(63))), pub,
            false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ControlManifestVerifier::verify(c.data, c.signature, c.key), c.ok);
    }
}
