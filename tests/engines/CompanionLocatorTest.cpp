/*
 * Checks where the locator looks for a companion program and which candidate wins, using real
 * files in a temporary folder tree. The order is the application's own folder, then libexec/zarvo
 * beside it, then the parent folder, and a candidate that is not a runnable file is passed over. A
 * non-empty override variable replaces that search altogether. The tests without an override rely
 * on ZARVO_TEST_ENGINE_PATH being unset in the environment.
 */
#include "engines/CompanionLocator.h"

#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

const CompanionLocator::Engine kEngine { "birthday-generator", "ZARVO_TEST_ENGINE_PATH" };

// Creates the parent folders too. The two kinds of file differ only in the owner's execute bit, so
// a test that passes over the second kind depends on that bit and not on the content.
void makeFile(const QString &path, bool runnable)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    file.setPermissions(runnable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                 : QFile::ReadOwner | QFile::WriteOwner);
}

// Members are initialized in the order of declaration, so home has to come first and app before
// inside. Only dist/bin is created here; the other members are paths at which a test may put a
// file.
struct Layout {
    TempHome home;
    QString app = home.mkdir("dist/bin");
    QString inside = app + "/birthday-generator";
    QString beside = home.path() + "/dist/birthday-generator";
    QString installed = home.path() + "/dist/libexec/zarvo/birthday-generator";
};

TEST(CompanionLocator, LooksInsideTheApplicationFolderThenBesideIt)
{
    struct Case {
        const char *name;
        bool inside, insideRunnable, beside, besideRunnable;
        int expected; // 0 none, 1 inside, 2 beside
    };
    const Case cases[] = {
        { "neither", false, false, false, false, 0 },
        { "inside only", true, true, false, false, 1 },
        { "beside only", false, false, true, true, 2 },
        { "both: inside wins", true, true, true, true, 1 },
        { "inside not runnable: beside", true, false, true, true, 2 },
        { "neither runnable", true, false, true, false, 0 },
    };
    for (const Case &c : cases) {
        // A new tree for each case keeps files of an earlier case from being found in a later one.
        Layout l;
        if (c.inside)
            makeFile(l.inside, c.insideRunnable);
        if (c.beside)
            makeFile(l.beside, c.besideRunnable);
        const auto found = CompanionLocator::locate(kEngine, l.app);
        // Turns the case's number into a path of this tree: 1 gives inside, 2 gives beside, and 0
        // gives no result.
        const std::optional<QString> expected = c.expected == 1 ? std::optional(l.inside)
            : c.expected == 2                                   ? std::optional(l.beside)
                                                                : std::nullopt;
        EXPECT_EQ(found, expected) << c.name;
    }
}

TEST(CompanionLocator, AnInstalledApplicationFindsItsCompanionsInLibexec)
{
    // <prefix>/bin/zarvo finds <prefix>/libexec/zarvo/<engine>, before the prefix itself and
    // after the application's own folder.
    {
        Layout l;
        makeFile(l.installed, true);
        makeFile(l.beside, true);
        EXPECT_EQ(CompanionLocator::locate(kEngine, l.app), l.installed);
    }
    {
        Layout l;
        makeFile(l.installed, true);
        makeFile(l.inside, true);
        EXPECT_EQ(CompanionLocator::locate(kEngine, l.app), l.inside);
    }
    {
        Layout l;
        // An installed engine that is not runnable does not end the search; the next folder is
        // still tried.
        makeFile(l.installed, false);
        makeFile(l.beside, true);
        EXPECT_EQ(CompanionLocator::locate(kEngine, l.app), l.beside);
    }
    // The list is in search order: the folder itself, libexec/zarvo under its parent, then the
    // parent.
    EXPECT_EQ(CompanionLocator::searchFolders("/usr/bin"),
        QStringList({ "/usr/bin", "/usr/libexec/zarvo", "/usr" }));
    // The trailing slash is dropped first; otherwise the parent of "/opt/zarvo/bin/" could be
    // taken for the bin folder itself.
    EXPECT_EQ(CompanionLocator::searchFolders("/opt/zarvo/bin/"),
        QStringList({ "/opt/zarvo/bin", "/opt/zarvo/libexec/zarvo", "/opt/zarvo" }));
    // The root has no parent, so it is listed once and no libexec folder is derived from it.
    EXPECT_EQ(CompanionLocator::searchFolders("/"), QStringList({ "/" }));
}

TEST(CompanionLocator, TheCompanionFolderOfAnInstalledApplicationIsLibexec)
{
    // The one folder that stands for all companions: libexec/zarvo once it exists beside the
    // application's folder, whatever it holds yet; the application's own folder otherwise.
    Layout l;
    // Layout creates only dist/bin, so there is no libexec/zarvo yet and the application's folder
    // is the answer.
    EXPECT_EQ(CompanionLocator::companionFolder(l.app), l.app);
    const QString libexec = l.home.mkdir("dist/libexec/zarvo");
    EXPECT_EQ(CompanionLocator::companionFolder(l.app), libexec);
    EXPECT_EQ(CompanionLocator::companionFolder(l.app + "/"), libexec);
    // A file of that name is no folder.
    Layout plain;
    makeFile(plain.home.path() + "/dist/libexec/zarvo", true);
    EXPECT_EQ(CompanionLocator::companionFolder(plain.app), plain.app);
    EXPECT_EQ(CompanionLocator::companionFolder("/"), "/");
}

TEST(CompanionLocator, AProgramWithoutAnOverrideVariableIsLookedForBesideTheApplication)
{
    // The companion services and the remote-host backend have no variable of their own: an
    // empty variable name reads no environment and takes the same folders.
    Layout l;
    const QString installed = l.home.path() + "/dist/libexec/zarvo/lumaro-backend";
    makeFile(installed, true);
    const CompanionLocator::Engine backend { "lumaro-backend", {} };
    EXPECT_EQ(CompanionLocator::locate(backend, l.app), installed);
    // With both programs present the application's own folder wins, the same order as for an
    // engine that has a variable.
    makeFile(l.app + "/lumaro-backend", true);
    EXPECT_EQ(CompanionLocator::locate(backend, l.app), l.app + "/lumaro-backend");
}

TEST(CompanionLocator, AFolderOrADanglingLinkIsNoEngine)
{
    Layout l;
    // Makes a folder at the engine's path. Folders usually carry execute permission, so testing
    // that permission alone would accept it.
    QDir().mkpath(l.inside);
    QFile::link(l.home.path() + "/missing", l.beside);
    EXPECT_EQ(CompanionLocator::locate(kEngine, l.app), std::nullopt);
}

TEST(CompanionLocator, TheOverrideIsTheOnlyCandidateWhenSet)
{
    Layout l;
    makeFile(l.inside, true);
    const QString elsewhere = l.home.path() + "/tools/engine";
    makeFile(elsewhere, true);
    {
        ScopedEnv env("ZARVO_TEST_ENGINE_PATH", elsewhere.toUtf8().constData());
        // A runnable engine also sits inside the application folder, so this result shows that the
        // override comes first.
        EXPECT_EQ(CompanionLocator::locate(kEngine, l.app), elsewhere);
    }
    {
        // A wrong override does not fall back to the bundled one.
        ScopedEnv env("ZARVO_TEST_ENGINE_PATH", (l.home.path() + "/nothing").toUtf8().constData());
        EXPECT_EQ(CompanionLocator::locate(kEngine, l.app), std::nullopt);
    }
    {
        ScopedEnv env("ZARVO_TEST_ENGINE_PATH", "");
        // A variable that is set but empty counts as unset, and the usual search applies.
        EXPECT_EQ(CompanionLocator::locate(kEngine, l.app), l.inside);
    }
}

} // namespace
} // namespace zarvo
