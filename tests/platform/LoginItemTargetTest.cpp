#include "platform/AutostartLoginItem.h"
#include "platform/DesktopEntryExec.h"
#include "platform/LoginItemTarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zarvo;
using Origin = LoginItemTarget::Origin;

TEST(LoginItemTarget, TellsAnInstalledCopyFromABuildFolderOne)
{
    struct Case {
        const char *executable;
        bool installedEntryPresent;
        Origin expected;
    };
    const QString build = QStringLiteral("/work/zarvo/build");
    const Case cases[] = {
        { "/usr/bin/zarvo", true, Origin::Installed },
        { "/home/u/.local/bin/zarvo", true, Origin::Installed },
        { "/usr/bin/zarvo", false, Origin::Elsewhere },
        { "/work/zarvo/build/src/app/zarvo", false, Origin::BuildFolder },
        { "/work/zarvo/build/src/app/../app/zarvo", false, Origin::BuildFolder },
        // An installation made into a prefix inside the build folder is still an installation.
        { "/work/zarvo/build/stage/bin/zarvo", true, Origin::Installed },
        // A sibling folder whose name merely begins like the build folder's.
        { "/work/zarvo/build-asan/src/app/zarvo", false, Origin::Elsewhere },
        // An entry file beside a folder that is not bin/ is no installed layout.
        { "/opt/zarvo/zarvo", true, Origin::Elsewhere },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(LoginItemTarget::originOf(QString::fromUtf8(c.executable), build, c.installedEntryPresent),
            c.expected);
    }
    EXPECT_EQ(LoginItemTarget::originOf("/work/zarvo/build/src/app/zarvo", {}, false), Origin::Elsewhere)
        << "no build folder known";
    EXPECT_EQ(LoginItemTarget::installedDesktopEntry("/usr/bin/zarvo", "app.zarvo.Zarvo"),
        "/usr/share/applications/app.zarvo.Zarvo.desktop");
}

TEST(LoginItemTarget, OnlyABuildFolderRunDefersToAnInstalledEntry)
{
    const QString installed = "/usr/bin/zarvo";
    const QString built = "/work/zarvo/build/src/app/zarvo";
    // The same executable always serves, whatever its origin.
    EXPECT_TRUE(LoginItemTarget::entryServes(installed, Origin::Installed, installed, Origin::Installed));
    EXPECT_TRUE(LoginItemTarget::entryServes(built, Origin::BuildFolder, built, Origin::BuildFolder));
    // A build-folder run leaves the installed copy's entry alone...
    EXPECT_TRUE(LoginItemTarget::entryServes(installed, Origin::Installed, built, Origin::BuildFolder));
    // ...but an installed run takes over an entry that starts a build folder or a moved copy,
    EXPECT_FALSE(LoginItemTarget::entryServes(built, Origin::BuildFolder, installed, Origin::Installed));
    EXPECT_FALSE(LoginItemTarget::entryServes("/opt/old/zarvo", Origin::Elsewhere, installed, Origin::Installed));
    // and a build-folder run takes over one that starts another build or a vanished install.
    EXPECT_FALSE(LoginItemTarget::entryServes("/other/build/src/app/zarvo", Origin::Elsewhere, built, Origin::BuildFolder));
    EXPECT_FALSE(LoginItemTarget::entryServes(installed, Origin::Elsewhere, built, Origin::BuildFolder));
}

namespace {

// A prefix with bin/zarvo and its desktop entry, and a build folder with src/app/zarvo.
struct Machine {
    QTemporaryDir root;
    QString prefix = root.path() + "/prefix";
    QString build = root.path() + "/build";
    QString config = root.path() + "/config";
    QString installed = prefix + "/bin/zarvo";
    QString built = build + "/src/app/zarvo";

    Machine()
    {
        makeExecutable(installed);
        makeExecutable(built);
        QDir().mkpath(prefix + "/share/applications");
        QFile entry(prefix + "/share/applications/app.zarvo.Test.desktop");
        EXPECT_TRUE(entry.open(QIODevice::WriteOnly));
    }

    static void makeExecutable(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    AutostartLoginItem item(const QString &executable) const
    {
        return AutostartLoginItem("app.zarvo.Test", executable, config, build);
    }

    // Whether the entry starts exactly this executable.
    bool entryStarts(const QString &executable) const
    {
        return entryText().contains("\nExec=" + DesktopEntryExec::format({ executable }).value_or("?") + "\n");
    }

    QString entryText() const
    {
        QFile file(config + "/autostart/app.zarvo.Test.desktop");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

TEST(AutostartLoginItem, AnInstalledCopyRegistersItselfWithItsIcon)
{
    Machine m;
    auto installed = m.item(m.installed);
    EXPECT_EQ(installed.origin(), Origin::Installed);
    ASSERT_TRUE(installed.registerItem().ok);
    EXPECT_TRUE(m.entryStarts(m.installed)) << m.entryText().toStdString();
    EXPECT_TRUE(m.entryText().contains("\nIcon=app.zarvo.Test\n"));
    EXPECT_EQ(installed.status(), LoginItemStatus::Enabled);
}

TEST(AutostartLoginItem, ABuildFolderRunRegistersTheBuildOnlyWhenNoInstalledCopyHoldsTheEntry)
{
    Machine m;
    auto built = m.item(m.built);
    auto installed = m.item(m.installed);
    EXPECT_EQ(built.origin(), Origin::BuildFolder);

    // No entry yet: the build folder's executable is registered, without the theme icon.
    ASSERT_TRUE(built.registerItem().ok);
    EXPECT_TRUE(m.entryStarts(m.built));
    EXPECT_FALSE(m.entryText().contains("Icon="));
    // The installed copy sees an entry that does not start it, and registers itself again.
    EXPECT_EQ(installed.status(), LoginItemStatus::NotFound);
    ASSERT_TRUE(installed.registerItem().ok);
    // From then on a build-folder run counts the installed entry as its own and leaves it.
    EXPECT_EQ(built.status(), LoginItemStatus::Enabled);
    EXPECT_TRUE(m.entryStarts(m.installed));

    // Once the installed copy is gone, its entry no longer serves the build folder's run.
    ASSERT_TRUE(QFile::remove(m.installed));
    EXPECT_EQ(m.item(m.built).status(), LoginItemStatus::NotFound);
}
