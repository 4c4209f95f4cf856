#include "conversations/ContactNameResolver.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zarvo;

namespace {

void writeContacts(const QString &home, const QByteArray &name)
{
    ASSERT_TRUE(QDir(home).mkpath(".orrin-mcp"));
    QFile file(home + "/.orrin-mcp/contacts-cache.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"handles\":{\"5551234567\":\"" + name + "\"}}");
}

} // namespace

// The side file is read under the storage home, where the exporter writes it, so a
// storage-home override moves it along with the databases.
TEST(ContactsSideFile, IsReadUnderTheStorageHome)
{
    QTemporaryDir realHome;
    QTemporaryDir storageHome;
    writeContacts(realHome.path(), "From the real home");
    writeContacts(storageHome.path(), "From the storage home");
    ScopedEnv home("HOME", realHome.path().toUtf8().constData());

    {
        ScopedEnv storage("LUMARO_HOME", (" " + storageHome.path() + "\n").toUtf8().constData());
        EXPECT_EQ(ContactNameResolver::load().name("+1 (555) 123-4567"), "From the storage home");
    }
    {
        ScopedEnv blank("LUMARO_HOME", "  ");
        EXPECT_EQ(ContactNameResolver::load().name("+1 (555) 123-4567"), "From the real home");
    }
    {
        ScopedEnv unset("LUMARO_HOME", nullptr);
        EXPECT_EQ(ContactNameResolver::load().name("+1 (555) 123-4567"), "From the real home");
    }
    // An override without the file resolves nothing, rather than falling back to the real home.
    QTemporaryDir empty;
    ScopedEnv storage("LUMARO_HOME", empty.path().toUtf8().constData());
    EXPECT_TRUE(ContactNameResolver::load().isEmpty());
}
