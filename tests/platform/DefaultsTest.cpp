/*
 * Runs the same expectations against two settings stores, one in memory and one kept in a JSON
 * file. A table of values is written through one object and read back through another, checking
 * that types survive and that a stored false or empty text is told apart from a missing key. The
 * file tests add what memory cannot show: the location, sharing between instances, and recovery
 * from content that cannot be read.
 */
#include "platform/InMemoryDefaults.h"
#include "platform/QSettingsDefaults.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// An empty optional means that this typed read must answer nothing, although the key exists with
// another type.
struct Case {
    const char *key;
    QVariant value;
    std::optional<bool> asBool;
    std::optional<QString> asString;
    std::optional<qint64> asInt;
};

const std::vector<Case> &cases()
{
    // The types stay strict: the number 0 is not false and the text "true" is not a boolean. The
    // value 1 << 40 is 1099511627776, which would not survive a 32-bit integer.
    static const std::vector<Case> c = {
        { "lumaro.loginItem.initialized", false, false, {}, {} },
        { "flag.on", true, true, {}, {} },
        { "count", 0, {}, {}, 0 },
        { "big", qint64(1) << 40, {}, {}, qint64(1) << 40 },
        { "model", QStringLiteral("claude-haiku-4-5"), {}, QStringLiteral("claude-haiku-4-5"), {} },
        { "empty", QString(), {}, QString(), {} },
        { "true-as-text", QStringLiteral("true"), {}, QStringLiteral("true"), {} },
        { "list", QVariantList { 1, "two", true }, {}, {}, {} },
    };
    return c;
}

// Writes every case through one instance and reads it back through another.
void expectRoundTrip(Defaults &writer, Defaults &reader)
{
    for (const Case &c : cases())
        writer.setValue(c.key, c.value);
    // Reading starts after everything is written, so a later write that damaged an earlier key
    // would show.
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(reader.contains(c.key));
        EXPECT_EQ(reader.boolValue(c.key), c.asBool);
        EXPECT_EQ(reader.stringValue(c.key), c.asString);
        EXPECT_EQ(reader.intValue(c.key), c.asInt);
        // Compared in normalised form, because a store may hold a value in a different but equal
        // variant type.
        EXPECT_EQ(*reader.value(c.key), Defaults::normalised(c.value));
    }
    EXPECT_EQ(reader.doubleValue("count"), 0.0);
    EXPECT_FALSE(reader.value("never.set").has_value());
    EXPECT_FALSE(reader.boolValue("never.set").has_value());
}

} // namespace

TEST(Defaults, InMemoryKeepsTypesAndAbsence)
{
    InMemoryDefaults d;
    expectRoundTrip(d, d);
    d.remove("flag.on");
    EXPECT_FALSE(d.contains("flag.on"));
}

TEST(Defaults, FileKeepsTypesAcrossInstancesAndHonoursXdgConfigHome)
{
    QTemporaryDir dir;
    // Has to be in place before the path is asked for, and it stays until the end so that all the
    // instances below use the same file.
    ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.path()).constData());
    const QString path = QSettingsDefaults::defaultFilePath();
    EXPECT_EQ(path, dir.path() + "/zarvo/defaults.json");
    {
        QSettingsDefaults writer;
        // Opened before anything is written, so it must pick up the writer's changes and not just
        // what it found at the start.
        QSettingsDefaults reader { path }; // a separate instance on the same file
        expectRoundTrip(writer, reader);
    }
    ASSERT_TRUE(QFile::exists(path));
    QSettingsDefaults later;
    EXPECT_EQ(later.boolValue("lumaro.loginItem.initialized"), false) << "a stored false is not absence";
    later.remove("lumaro.loginItem.initialized");
    EXPECT_FALSE(QSettingsDefaults().contains("lumaro.loginItem.initialized"));
}

TEST(Defaults, KeysByPrefix)
{
    QTemporaryDir dir;
    InMemoryDefaults memory;
    QSettingsDefaults file(dir.filePath("d.json"));
    for (Defaults *d : { static_cast<Defaults *>(&memory), static_cast<Defaults *>(&file) }) {
        d->setValue("eq.provider", "openai");
        d->setValue("eq.model", "m");
        d->setValue("eqx", 1);
        d->setValue("other", 2);
        // The dot is part of the prefix, so "eqx" stays out. The keys come back sorted, not in the
        // order they were set.
        EXPECT_EQ(d->keys("eq."), QStringList({ "eq.model", "eq.provider" }));
        EXPECT_EQ(d->keys().size(), 4);
    }
}

TEST(Defaults, UnreadableFileIsMovedAsideBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const QByteArray garbage = "{ not json";
    // The second content is valid JSON but an array, which cannot hold keys, so it counts as
    // unreadable too.
    for (const QByteArray &content : { garbage, QByteArray("[1, 2]") }) {
        SCOPED_TRACE(content.toStdString());
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        QSettingsDefaults d(path);
        // Building the store has already moved the file, and the old bytes must still be whole
        // under the new name.
        ASSERT_TRUE(d.corruptFilePath().has_value());
        QFile aside(*d.corruptFilePath());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), content);
        aside.remove();
        EXPECT_TRUE(d.keys().isEmpty());
        d.setValue("k", true);
        EXPECT_EQ(QSettingsDefaults(path).boolValue("k"), true);
        // The write made a readable file, so opening it again sets nothing aside.
        EXPECT_FALSE(QSettingsDefaults(path).corruptFilePath().has_value());
    }
}
