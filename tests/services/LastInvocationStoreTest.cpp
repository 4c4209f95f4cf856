/*
 * Checks how a small JSON record of a tool call is decoded, and how a store keeps the newest
 * record of two transports in step with files on disk. The first two tests hand bytes straight to
 * the decoder, with a fixed time and a switch for the age limit. The later ones go through a
 * fixture that owns a temporary folder and a virtual clock. There a test writes, renames, links or
 * deletes a file and then asks the store what it holds. Changes on disk are waited for, while
 * ageing shows up when refresh() is called after the clock has moved.
 */
#include "services/LastInvocationStore.h"

#include "core/IsoDate.h"
#include "support/Eventually.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>

using namespace zarvo;
using nlohmann::json;

namespace {

// Every timestamp here is an offset from this one instant, so the limits can be hit to the second
// whatever the real date is.
const QDateTime kInvocationNow(QDate(2026, 5, 4), QTime(12, 0, 0), Qt::UTC);

// A complete record that decodes; tests spoil one field at a time. The parameter is json so that
// it takes the string from at() directly. Each inner pair starts with a string, which makes
// nlohmann::json build an object and not an array.
json record(const json &ts)
{
    return { { "tool", "list_threads" }, { "ts", ts }, { "pid", 4242 },
        { "writer_path", "/opt/Zarvo/bin/orrin-drafts-mcp" }, { "chatdb_access", "ok" } };
}

// Whole seconds keep the limits exact: at(-600) is 11:50:00 on the fixed day, with no fraction to
// push it over the edge.
std::string at(qint64 offsetSeconds)
{
    return IsoDate::format(kInvocationNow.addSecs(offsetSeconds), IsoDate::Precision::Seconds).toStdString();
}

TEST(WitnessRecord, TimeGates)
{
    struct Case {
        const char *name;
        qint64 offset;
        bool gate;
        bool accepted;
    };
    // Both ends of the window are inclusive: 5 s ahead and 600 s old pass, one second more fails.
    // The 6 s case runs with the gate off and is still refused, so the switch lifts the limit on
    // old records but not the one on future ones.
    const Case cases[] = {
        { "5 s ahead", 5, true, true },
        { "6 s ahead", 6, false, false },
        { "600 s old", -600, true, true },
        { "601 s old", -601, true, false },
        { "last year without the gate", -365 * 86400, false, true },
    };
    for (const Case &c : cases) {
        const QByteArray bytes = QByteArray::fromStdString(record(at(c.offset)).dump());
        EXPECT_EQ(WitnessRecord::decode(bytes, kInvocationNow, c.gate).has_value(), c.accepted) << c.name;
    }
}

TEST(WitnessRecord, FieldTable)
{
    // Works on a copy of a good record, so each row differs from an accepted one in a single field
    // and a refusal can be pinned on that field.
    const auto with = [](const char *key, const json &value) {
        json r = record(at(0));
        r[key] = value;
        return r;
    };
    const auto without = [](const char *key) {
        json r = record(at(0));
        r.erase(key);
        return r;
    };
    // The access value is compared for accepted rows; in refused rows it is a placeholder.
    struct Case {
        const char *name;
        QByteArray bytes;
        bool accepted;
        std::optional<ChatDbAccessState> access;
    };
    // The numeric time 1777896000 is exactly the fixed noon, so it is refused for its type and not
    // its age. 4294967296 is 2 to the 32nd, which would shrink to 0 if it were cut to 32 bits. The
    // access field is optional, and an unfamiliar word gives the unknown state, but a value that
    // is not a string rejects the whole record.
    const Case cases[] = {
        { "fractional seconds", QByteArray::fromStdString(with("ts", "2026-05-04T11:59:30.123Z").dump()),
            true, ChatDbAccessState::ok },
        { "whole seconds", QByteArray::fromStdString(with("ts", "2026-05-04T11:59:30Z").dump()), true,
            ChatDbAccessState::ok },
        { "time as a number", QByteArray::fromStdString(with("ts", 1777896000).dump()), false, std::nullopt },
        { "unparsable time", QByteArray::fromStdString(with("ts", "yesterday").dump()), false, std::nullopt },
        { "no pid", QByteArray::fromStdString(without("pid").dump()), false, std::nullopt },
        { "pid beyond 32 bits", QByteArray::fromStdString(with("pid", 4294967296LL).dump()), false,
            std::nullopt },
        { "pid as text", QByteArray::fromStdString(with("pid", "42").dump()), false, std::nullopt },
        { "no writer", QByteArray::fromStdString(without("writer_path").dump()), false, std::nullopt },
        { "no tool", QByteArray::fromStdString(without("tool").dump()), false, std::nullopt },
        { "no access", QByteArray::fromStdString(without("chatdb_access").dump()), true, std::nullopt },
        { "denied", QByteArray::fromStdString(with("chatdb_access", "permission_denied").dump()), true,
            ChatDbAccessState::permissionDenied },
        { "not found", QByteArray::fromStdString(with("chatdb_access", "not_found").dump()), true,
            ChatDbAccessState::notFound },
        { "error", QByteArray::fromStdString(with("chatdb_access", "error").dump()), true,
            ChatDbAccessState::unknown },
        { "another word", QByteArray::fromStdString(with("chatdb_access", "busy").dump()), true,
            ChatDbAccessState::unknown },
        { "access as a number", QByteArray::fromStdString(with("chatdb_access", 1).dump()), false,
            std::nullopt },
        { "not JSON", "{tool", false, std::nullopt },
        { "an array", "[]", false, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WitnessRecord> decoded = WitnessRecord::decode(c.bytes, kInvocationNow, true);
        // Stops at the first wrong row, because the field checks below need a decoded value.
        ASSERT_EQ(decoded.has_value(), c.accepted);
        if (decoded) {
            EXPECT_EQ(decoded->chatDbAccess, c.access);
            EXPECT_EQ(decoded->tool, QStringLiteral("list_threads"));
            EXPECT_EQ(decoded->pid, 4242);
            EXPECT_EQ(decoded->writerPath, QStringLiteral("/opt/Zarvo/bin/orrin-drafts-mcp"));
        }
    }
}

class LastInvocation : public ::testing::Test {
protected:
    QString path(const char *transport) const
    {
        return QDir(m_dir.path())
            .filePath(QStringLiteral("last_invocation_%1.json").arg(QLatin1String(transport)));
    }

    static void write(const QString &path, const json &value)
    {
        // The file closes when this function returns, which flushes the data before replace()
        // renames it. A failed ASSERT here leaves the helper only; the calling test carries on.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(value.dump()));
    }

    // What a server does: a new file renamed over the old one.
    static void replace(const QString &path, const json &value)
    {
        write(path + ".new", value);
        // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses
        // when the target exists.
        ASSERT_EQ(
            std::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()),
            0);
    }

    // Stores are locals of the tests, so they are gone before this folder is deleted and the clock
    // is destroyed.
    QTemporaryDir m_dir;
    VirtualClock m_clock { kInvocationNow };
};

TEST_F(LastInvocation, ReadsBothFilesAndFollowsEveryKindOfChange)
{
    write(path("imessage"), record(at(-10)));
    // The file exists before the store does, so its record must be there straight after
    // construction, with no waiting.
    LastInvocationStore store(m_clock, m_dir.path(), true);
    ASSERT_TRUE(store.imessage());
    EXPECT_EQ(store.imessage()->ts, kInvocationNow.addSecs(-10));
    EXPECT_FALSE(store.whatsapp());

    // A new file renamed into place.
    json whatsapp = record(at(-3));
    // A different tool name shows that the value came from this write and not from an earlier
    // record.
    whatsapp["tool"] = "send_draft";
    replace(path("whatsapp"), whatsapp);
    ASSERT_TRUE(eventually([&] { return store.whatsapp().has_value(); }));
    EXPECT_EQ(store.whatsapp()->tool, QStringLiteral("send_draft"));

    // The same file written in place.
    json again = record(at(-1));
    again["tool"] = "search";
    // Writing in place truncates the file first, so the store may briefly have no record. The
    // condition below therefore checks for a value before it looks at the tool.
    write(path("imessage"), again);
    ASSERT_TRUE(
        eventually([&] { return store.imessage() && store.imessage()->tool == QStringLiteral("search"); }));

    // Deleted.
    ASSERT_TRUE(QFile::remove(path("whatsapp")));
    ASSERT_TRUE(eventually([&] { return !store.whatsapp().has_value(); }));

    // Records age out at the next refresh, with the gate.
    m_clock.advance(700'000);
    // The record is stamped one second before the starting time, so the advance takes it beyond
    // 600 s. The file has not changed; reading it again against the new time is what drops it.
    store.refresh();
    EXPECT_FALSE(store.imessage());
}

TEST_F(LastInvocation, CreatesAMissingFolderAndRefusesALink)
{
    // Neither folder level exists yet, so the store has to create both.
    const QString folder = QDir(m_dir.path()).filePath("nested/.orrin-mcp");
    const QString elsewhere = QDir(m_dir.path()).filePath("elsewhere.json");
    write(elsewhere, record(at(0)));
    LastInvocationStore store(m_clock, folder, false);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The link goes in after the store has made its folder, and it points to a record that would
    // decode, so the refusal comes from the link and not from the content.
    ASSERT_TRUE(QFile::link(elsewhere, store.imessagePath()));
    // An explicit refresh makes the store look at the link now; without it the empty result could
    // just mean that nothing had been read yet.
    store.refresh();
    EXPECT_FALSE(store.imessage()) << "a witness file is read only as a regular file";
}

} // namespace
