/*
 * Pins down what JsonReader accepts and which error it gives otherwise, for text in memory and for
 * files, with plain and ordered results. Input runs through JsonReader under a JsonCaps that
 * limits bytes and depth and can demand an object at the top. A result either converts to true and
 * holds a value, or carries an error with a kind, and the tests check that the error exists before
 * they read it.
 */
#include "core/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

TEST(JsonReader, CountsNestingDepthOfArraysAndObjects)
{
    struct Case {
        const char *text;
        int maxDepth;
        bool accepted;
    };
    // A bare scalar has depth 0 and each array or object around a value adds one; siblings add
    // nothing. So {"a":[{"b":[]}]} is object, array, object, array, which is 4: it passes at a cap
    // of 4 and fails at 3. In [[],[],[[]]] only the last branch reaches 3.
    const Case cases[] = {
        { "5", 0, true },
        { "[]", 0, false },
        { "[]", 1, true },
        { "[[1]]", 2, true },
        { "[[[1]]]", 2, false },
        { R"({"a":{"b":1}})", 2, true },
        { R"({"a":{"b":{}}})", 2, false },
        { R"({"a":[{"b":[]}]})", 4, true },
        { R"({"a":[{"b":[]}]})", 3, false },
        { R"([[],[],[[]]])", 3, true },
    };
    for (const Case &c : cases) {
        JsonCaps caps;
        caps.maxDepth = c.maxDepth;
        const JsonReadResult result = JsonReader::parse(QByteArray(c.text), caps);
        EXPECT_EQ(bool(result), c.accepted) << c.text << " depth " << c.maxDepth;
        if (!c.accepted) {
            ASSERT_TRUE(result.error.has_value()) << c.text;
            EXPECT_EQ(result.error->kind, JsonReadErrorKind::TooDeep) << c.text;
        }
    }
}

TEST(JsonReader, RefusesHugeNestingWithoutBuildingIt)
{
    // The first and third texts never close their brackets, so they are malformed as well as deep.
    // TooDeep is still expected, which means the depth cap has to act while the text is being
    // read, before its end shows the missing brackets. No caps are passed, so the default depth
    // limit is what stops them.
    const QByteArray open(100000, '[');
    for (const QByteArray &text :
        { open, open + QByteArray(100000, ']'), QByteArray("{\"a\":").repeated(100000) }) {
        const JsonReadResult plain = JsonReader::parse(text);
        ASSERT_TRUE(plain.error.has_value());
        EXPECT_EQ(plain.error->kind, JsonReadErrorKind::TooDeep);
        const OrderedJsonReadResult ordered = JsonReader::parseOrdered(text);
        ASSERT_TRUE(ordered.error.has_value());
        EXPECT_EQ(ordered.error->kind, JsonReadErrorKind::TooDeep);
    }
}

TEST(JsonReader, ReportsSyntaxErrorsWithTheirPosition)
{
    struct Case {
        QByteArray text;
        std::size_t offset;
    };
    // Offsets count bytes from 0 and point at the first byte that can't be accepted. In {"a":} the
    // closing brace stands at 5, where a value should begin; in {} x the stray x stands at 3.
    const Case cases[] = {
        { R"({"a":})", 5 }, { "[1,]", 3 }, { "{} x", 3 }, // trailing text
        { "", 0 }, // nothing at all
        { "/* c */ {}", 0 }, // comments are not JSON
        { "[NaN]", 1 }, { "\"\xff\"", 1 }, // invalid UTF-8 inside a string
        { "{'a':1}", 1 }, // single quotes
    };
    for (const Case &c : cases) {
        const JsonReadResult result = JsonReader::parse(c.text);
        ASSERT_TRUE(result.error.has_value()) << c.text.toStdString();
        EXPECT_EQ(result.error->kind, JsonReadErrorKind::SyntaxError) << c.text.toStdString();
        EXPECT_EQ(result.error->byteOffset, c.offset) << c.text.toStdString();
        EXPECT_TRUE(result.error->isContentError());
        EXPECT_FALSE(result.error->message.isEmpty());
    }
}

TEST(JsonReader, AppliesSizeCapAndObjectRequirement)
{
    JsonCaps caps;
    // The cap is inclusive: [1,2,3,45] is exactly 10 bytes and passes, while one more digit makes
    // 11 and gives TooLarge.
    caps.maxBytes = 10;
    EXPECT_TRUE(JsonReader::parse(QByteArray("[1,2,3,45]"), caps));
    const JsonReadResult large = JsonReader::parse(QByteArray("[1,2,3,456]"), caps);
    ASSERT_TRUE(large.error.has_value());
    EXPECT_EQ(large.error->kind, JsonReadErrorKind::TooLarge);

    JsonCaps object;
    object.requireObject = true;
    EXPECT_TRUE(JsonReader::parse(QByteArray(R"({"a":1})"), object));
    // All four are valid JSON, so only requireObject can refuse them, and the kind has to be
    // NotAnObject and not SyntaxError.
    for (const char *text : { "[]", "\"text\"", "null", "1" }) {
        const JsonReadResult result = JsonReader::parse(QByteArray(text), object);
        ASSERT_TRUE(result.error.has_value()) << text;
        EXPECT_EQ(result.error->kind, JsonReadErrorKind::NotAnObject) << text;
    }
}

TEST(JsonReader, OrderedVariantKeepsKeyOrder)
{
    const QByteArray text = R"({"b":1,"a":{"d":2,"c":3}})";
    const OrderedJsonReadResult ordered = JsonReader::parseOrdered(text);
    ASSERT_TRUE(ordered);
    EXPECT_EQ(ordered.value->dump(), R"({"b":1,"a":{"d":2,"c":3}})");
    const JsonReadResult plain = JsonReader::parse(text);
    ASSERT_TRUE(plain);
    // The plain variant sorts keys at every level, so a moves before b and c before d. Code that
    // writes a document back with its keys in place needs parseOrdered.
    EXPECT_EQ(plain.value->dump(), R"({"a":{"c":3,"d":2},"b":1})");
}

TEST(JsonReader, FileVariantReadsOnlyRegularFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.json");
    {
        // The inner scope closes the file, which flushes the text to disk before anything reads
        // it.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"k":"v"})");
    }
    const QString link = dir.filePath("link.json");
    // The link leads to a readable, valid file, so a reader that followed it would succeed and the
    // case below would fail.
    ASSERT_EQ(::symlink(QFile::encodeName(good).constData(), QFile::encodeName(link).constData()), 0);
    const QString fifo = dir.filePath("fifo.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.json");
    ASSERT_TRUE(QDir().mkdir(folder));

    const JsonReadResult ok = JsonReader::readJsonFile(good, JsonCaps { 1024, 8, true });
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok.value)["k"], "v");
    EXPECT_TRUE(JsonReader::readOrderedJsonFile(good));

    struct Case {
        QString path;
        JsonCaps caps;
        JsonReadErrorKind kind;
    };
    // The first four cases use default caps, so the path alone decides the kind. The last two read
    // the good file, whose text is 9 bytes and one level deep: a cap of 8 bytes gives TooLarge and
    // a depth of 0 gives TooDeep.
    const Case cases[] = {
        { link, {}, JsonReadErrorKind::NotRegularFile },
        { fifo, {}, JsonReadErrorKind::NotRegularFile }, // must not block waiting for a writer
        { folder, {}, JsonReadErrorKind::NotRegularFile },
        { dir.filePath("missing.json"), {}, JsonReadErrorKind::NotFound },
        { good, JsonCaps { 8, 8, false }, JsonReadErrorKind::TooLarge },
        { good, JsonCaps { 1024, 0, false }, JsonReadErrorKind::TooDeep },
    };
    for (const Case &c : cases) {
        const JsonReadResult result = JsonReader::readJsonFile(c.path, c.caps);
        ASSERT_TRUE(result.error.has_value()) << c.path.toStdString();
        EXPECT_EQ(result.error->kind, c.kind) << c.path.toStdString();
        EXPECT_TRUE(result.error->message.contains(c.path)) << result.error->message.toStdString();
        // Content errors are about the bytes of the document; a path that is missing or isn't a
        // regular file says nothing about them.
        const bool content = c.kind == JsonReadErrorKind::TooLarge || c.kind == JsonReadErrorKind::TooDeep;
        EXPECT_EQ(result.error->isContentError(), content) << c.path.toStdString();
    }
}
