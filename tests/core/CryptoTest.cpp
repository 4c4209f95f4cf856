/*
 * Checks the hashing, signature, random and comparison functions against published vectors and
 * edge cases, then their behaviour when a process exits. The vector tests call Crypto directly and
 * compare raw bytes, with hex turning the readable constants into arrays. The last test differs in
 * kind: it starts a separate helper program many times and judges how each process ended.
 */
#include "core/Crypto.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zarvo;

namespace {

// fromHex skips characters that are not hex digits, so a typing error in a vector gives a shorter
// array instead of an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// RFC 8032, section 7.1, tests 1 and 2.
const QByteArray kKey1 = hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const QByteArray kSig1
    = hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
          "1cf9b46bd25bf5f0595bbe24655141438e7a100b");
const QByteArray kKey2 = hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
const QByteArray kMsg2 = hex("72");
const QByteArray kSig2
    = hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f36"
          "13d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");

} // namespace

TEST(Crypto, Sha256MatchesKnownDigests)
{
    struct Case {
        QByteArray input;
        const char *hex;
    };
    // The third input is 56 bytes long. Padding needs at least nine more, which passes the 64-byte
    // block and forces a second one. The million bytes fill 15625 blocks exactly, so their padding
    // gets a block of its own.
    const Case cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Crypto::sha256Hex(c.input), QString::fromLatin1(c.hex));
        EXPECT_EQ(Crypto::sha256(c.input), hex(c.hex));
    }
}

TEST(Crypto, HmacSha256MatchesRfc4231)
{
    struct Case {
        QByteArray key;
        QByteArray data;
        const char *mac;
    };
    const Case cases[] = {
        { QByteArray(20, '\x0b'), "Hi There",
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
        { "Jefe", "what do ya want for nothing?",
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        // A key longer than the block size is hashed first.
        { QByteArray(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Crypto::hmacSha256(c.key, c.data), hex(c.mac)) << c.mac;

    // An empty key is a key like any other, not a failure.
    const auto empty = Crypto::hmacSha256({}, "data");
    ASSERT_TRUE(empty.has_value());
    // The MAC has the 32-byte length of SHA-256 output whatever the key length.
    EXPECT_EQ(empty->size(), 32);
    EXPECT_NE(empty, Crypto::hmacSha256("k", "data"));
}

TEST(Crypto, Ed25519VerifiesOnlyTheExactSignedMessage)
{
    // This signature covers an empty message, which must be verified like any other and not
    // refused as missing input.
    EXPECT_TRUE(Crypto::ed25519Verify(kKey1, QByteArray(), kSig1));
    EXPECT_TRUE(Crypto::ed25519Verify(kKey2, kMsg2, kSig2));

    struct Case {
        const char *what;
        QByteArray key;
        QByteArray message;
        QByteArray signature;
    };
    QByteArray flippedSig = kSig2;
    // The xor works on int, hence the cast back to char. Byte 10 goes from 0x82 to 0x83 and lies
    // in the first 32 bytes, the half of the signature that encodes a curve point.
    flippedSig[10] = char(flippedSig[10] ^ 0x01);
    QByteArray flippedKey = kKey2;
    flippedKey[0] = char(flippedKey[0] ^ 0x80);
    // The rows that are too long keep the valid bytes in front, so code that read just the first
    // 32 or 64 bytes would accept them. The length has to be compared before verifying.
    const Case refused[] = {
        { "signature bit flipped", kKey2, kMsg2, flippedSig },
        { "message changed", kKey2, hex("73"), kSig2 },
        { "message extended", kKey2, hex("7200"), kSig2 },
        { "other key", kKey1, kMsg2, kSig2 },
        { "key bit flipped", flippedKey, kMsg2, kSig2 },
        { "key too short", kKey2.left(31), kMsg2, kSig2 },
        { "key too long", kKey2 + '\0', kMsg2, kSig2 },
        { "signature too short", kKey2, kMsg2, kSig2.left(63) },
        { "signature too long", kKey2, kMsg2, kSig2 + '\0' },
        { "empty key and signature", {}, kMsg2, {} },
        { "signature of another message", kKey1, kMsg2, kSig1 },
    };
    for (const Case &c : refused)
        EXPECT_FALSE(Crypto::ed25519Verify(c.key, c.message, c.signature)) << c.what;
}

TEST(Crypto, RandomBytesHaveTheRequestedLengthAndDiffer)
{
    const auto a = Crypto::randomBytes(32);
    const auto b = Crypto::randomBytes(32);
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(a->size(), 32);
    EXPECT_NE(a, b);
    // An all-zero result would mean a buffer that was sized but not filled; by chance it has odds
    // of 1 in 2^256.
    EXPECT_NE(*a, QByteArray(32, '\0'));
    // Zero bytes is a valid request with an empty result, while a negative length gives no value.
    EXPECT_EQ(Crypto::randomBytes(0), QByteArray());
    EXPECT_FALSE(Crypto::randomBytes(-1).has_value());
}

TEST(Crypto, ConstantTimeEqualsComparesLengthAndEveryByte)
{
    struct Case {
        QByteArray a;
        QByteArray b;
        bool equal;
    };
    const Case cases[] = {
        { "", "", true },
        { "abc", "abc", true },
        { "abc", "abd", false },
        { "abc", "bbc", false },
        { "abc", "ab", false },
        { "", "a", false },
        { QByteArray("a\0b", 3), QByteArray("a\0c", 3), false },
    };
    // Both orders are tried so that the shorter input is once on each side. The row with NUL bytes
    // would come out equal if the comparison stopped at the first NUL, as C string functions do.
    for (const Case &c : cases) {
        EXPECT_EQ(Crypto::constantTimeEquals(c.a, c.b), c.equal) << c.a.toHex().toStdString();
        EXPECT_EQ(Crypto::constantTimeEquals(c.b, c.a), c.equal) << c.a.toHex().toStdString();
    }
}

// A process that used libcrypto on pool threads exits cleanly, however its exit meets those
// threads' own ends: libcrypto runs no clean-up at exit that a thread still ending could race.
// Many short processes, a few at a time, so that some exits land in the narrow window (with
// libcrypto's exit handler in place, about one such process in a thousand aborted).
TEST(Crypto, ProcessesThatHashOnPoolThreadsExitCleanly)
{
    // At the rate of one in a thousand given above, 400 processes show an abort in about a third
    // of test runs (1 - 0.999^400 = 0.33), so lowering the count makes the test less telling.
    constexpr int kRuns = 400;
    constexpr int kAtOnce = 4;
    int abnormal = 0;
    QStringList reports;
    for (int started = 0; started < kRuns; started += kAtOnce) {
        std::vector<std::unique_ptr<QProcess>> batch;
        for (int i = 0; i < kAtOnce; ++i) {
            // QProcess can be neither copied nor moved, so the vector holds pointers.
            auto child = std::make_unique<QProcess>();
            // Merged output puts what a dying child writes to standard error into the report
            // below.
            child->setProcessChannelMode(QProcess::MergedChannels);
            child->start(QStringLiteral(ZARVO_HASH_AT_EXIT), {});
            batch.push_back(std::move(child));
        }
        for (const auto &child : batch) {
            // A child that cannot start or does not finish in time counts as abnormal, just like a
            // crash or a non-zero code. One still running when the batch goes out of scope is
            // killed by the QProcess destructor.
            const bool ended = child->waitForStarted(10000) && child->waitForFinished(30000);
            if (!ended || child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0) {
                ++abnormal;
                reports << QStringLiteral("status %1, code %2: %3")
                               .arg(int(child->exitStatus()))
                               .arg(child->exitCode())
                               .arg(QString::fromLocal8Bit(child->readAll()).trimmed());
            }
        }
    }
    EXPECT_EQ(abnormal, 0) << reports.join(u'\n').toStdString();
}
