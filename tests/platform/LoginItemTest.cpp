/*
 * Checks the autostart entry that makes the application start at login, and the quoting of its
 * Exec line. An executable path is formatted into a desktop entry, written under the config
 * folder's autostart directory, and read back to work out the status. The quoting is checked
 * twice, by the project's own parser and by GLib acting as an independent launcher. The file on
 * disk is the only state that items share: two items with the same id and config folder see each
 * other's changes. Temporary folders keep the tests away from the real autostart directory.
 */
#include "platform/AutostartLoginItem.h"
#include "platform/BuildInfo.h"
#include "platform/DesktopEntryExec.h"
#include "platform/FakeLoginItem.h"
#include "support/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zarvo;

namespace {

// How a desktop launcher reads the Exec line: GLib's key-file string rules, then its shell
// argument rules, then "%%" as a literal percent sign.
std::optional<QStringList> launcherArguments(const QString &entryText)
{
    // Returns nothing when the text is no key file, has no Exec key or does not split as shell
    // arguments. The key file, the string and the argument vector are separate GLib allocations,
    // and each is released by its own function.
    GKeyFile *file = g_key_file_new();
    const QByteArray utf8 = entryText.toUtf8();
    std::optional<QStringList> out;
    if (g_key_file_load_from_data(file, utf8.constData(), gsize(utf8.size()), G_KEY_FILE_NONE, nullptr)) {
        gchar *exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gchar **argv = nullptr;
        if (exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
            out = QStringList();
            // The percent signs are undone after splitting, on each argument. Field codes are not
            // expanded here, so this reads back only entries whose arguments are plain paths.
            for (gchar **a = argv; *a; ++a)
                out->append(QString::fromUtf8(*a).replace(QStringLiteral("%%"), QStringLiteral("%")));
            g_strfreev(argv);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return out;
}

// Each path after the first strains a part of the quoting: spaces, quotes, shell expansion,
// backslashes, percent codes, shell operators, control characters that can be escaped, and
// non-ASCII text.
const char *const kAwkwardPaths[] = {
    "/usr/bin/zarvo",
    "/opt/My Apps/Zarvo/zarvo",
    "/home/o'brien/zarvo",
    "/tmp/\"quoted\"/zarvo",
    "/tmp/$HOME/`id`/zarvo",
    "/tmp/back\\slash/zarvo",
    "/tmp/100%/%f %u/zarvo",
    "/tmp/a;b&c|d>e<f(g)h*i?j#k~/zarvo",
    "/tmp/line\nbreak\tand tab/zarvo",
    "/tmp/ünïcødé/zarvo",
};

} // namespace

TEST(DesktopEntryExec, ALauncherReadsBackExactlyThePathThatWasWritten)
{
    for (const char *raw : kAwkwardPaths) {
        const QString path = QString::fromUtf8(raw);
        SCOPED_TRACE(path.toStdString());
        const auto text = AutostartLoginItem::entryText(path);
        ASSERT_TRUE(text.has_value());
        // The count is the same for all the paths, including the one with a real newline in it,
        // which therefore must have been written as an escape.
        EXPECT_EQ(text->count('\n'), 6) << "the value never breaks its line";
        EXPECT_EQ(launcherArguments(*text), QStringList { path });

        const auto exec = DesktopEntryExec::format({ path });
        ASSERT_TRUE(exec.has_value());
        // The project's own parser must agree with GLib, since the status is worked out by reading
        // the entry back.
        EXPECT_EQ(DesktopEntryExec::parse(*exec), QStringList { path });
    }
    // Newline and tab can be written as escapes, but a bell character cannot, so formatting gives
    // no value instead of a damaged path.
    EXPECT_FALSE(DesktopEntryExec::format({ QStringLiteral("/tmp/bell\a/zarvo") }).has_value());
}

TEST(DesktopEntryExec, ParsesEntriesWrittenByOthers)
{
    struct Case {
        const char *raw;
        std::optional<QStringList> args;
    };
    // Two layers are undone in turn, key-file escapes and then quoting. Four backslashes become
    // two and then one, giving /opt/x\y. The field code %U is dropped, a quoted part joins the
    // text that touches it ("a b"c is one argument), and an unknown code such as %z makes the
    // whole line invalid.
    const Case cases[] = {
        { "/usr/bin/zarvo --hidden %U", QStringList { "/usr/bin/zarvo", "--hidden" } },
        { "zarvo  \"a b\"c", QStringList { "zarvo", "a bc" } },
        { "\"/opt/x\\\\\\\\y\"", QStringList { "/opt/x\\y" } }, { "/opt/100%%", QStringList { "/opt/100%" } },
        { "\"/opt/unclosed", std::nullopt }, { "/opt/x %z", std::nullopt },
        { "\"/opt/\\\\q\"", std::nullopt }, // a quoted backslash before an ordinary letter
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(DesktopEntryExec::parse(QString::fromUtf8(c.raw)), c.args);
    }
}

TEST(AutostartLoginItem, RegistersUnregistersAndNoticesAMovedApplication)
{
    QTemporaryDir config;
    const QString exe = "/opt/My Apps/Zarvo \"beta\"/zarvo";
    AutostartLoginItem item("app.zarvo.Test", exe, config.path());
    const QString entry = config.path() + "/autostart/app.zarvo.Test.desktop";
    EXPECT_EQ(item.entryPath(), entry);
    EXPECT_EQ(item.status(), LoginItemStatus::NotRegistered);

    ASSERT_TRUE(item.registerItem().ok);
    EXPECT_EQ(item.status(), LoginItemStatus::Enabled);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(entry).constData(), &st), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(
        QDir(config.path() + "/autostart").entryList(QDir::Files), QStringList { "app.zarvo.Test.desktop" })
        << "no temporary file is left behind";
    ASSERT_TRUE(item.registerItem().ok) << "registering again rewrites the entry";

    // The same entry seen from a copy of the application that lives elsewhere now.
    AutostartLoginItem moved("app.zarvo.Test", "/opt/Zarvo/zarvo", config.path());
    // Same id and config folder, so it finds the same file, but the Exec line names another path.
    // That is NotFound, not NotRegistered, which is kept for a missing or switched-off entry.
    EXPECT_EQ(moved.status(), LoginItemStatus::NotFound);
    ASSERT_TRUE(moved.registerItem().ok);
    EXPECT_EQ(moved.status(), LoginItemStatus::Enabled);
    // One file can name only one executable, so registering the moved copy has displaced this one.
    EXPECT_EQ(item.status(), LoginItemStatus::NotFound);

    // The entry now starts the moved copy, yet this item removes it all the same: unregistering
    // goes by the entry's path, not by what it starts.
    ASSERT_TRUE(item.unregisterItem().ok);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(item.status(), LoginItemStatus::NotRegistered);
    EXPECT_TRUE(item.unregisterItem().ok) << "removing an absent entry is no failure";
}

TEST(AutostartLoginItem, ReadsEntriesTheUserChanged)
{
    struct Case {
        const char *name;
        QByteArray text;
        LoginItemStatus expected;
    };
    const QByteArray head = "[Desktop Entry]\nType=Application\nExec=/usr/bin/zarvo %U\n";
    // An entry switched off by the user counts as NotRegistered, while one without a usable Exec
    // in its main group counts as NotFound. An Exec under another group does not count, and the %U
    // in the first case does not stop the path from matching.
    const Case cases[] = {
        { "plain", head, LoginItemStatus::Enabled },
        { "hidden", head + "Hidden=true\n", LoginItemStatus::NotRegistered },
        { "switched off", head + "X-GNOME-Autostart-enabled=false\n", LoginItemStatus::NotRegistered },
        { "other group's exec",
            "[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=/usr/bin/zarvo\n",
            LoginItemStatus::NotFound },
        { "garbled exec", "[Desktop Entry]\nExec=\"/usr/bin/zarvo\n", LoginItemStatus::NotFound },
        { "empty", "", LoginItemStatus::NotFound },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        QDir().mkpath(config.path() + "/autostart");
        AutostartLoginItem item("app.zarvo.Test", "/usr/bin/zarvo", config.path());
        QFile f(item.entryPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        // Closing flushes the text to disk, where status() looks for it.
        f.close();
        EXPECT_EQ(item.status(), c.expected);
        if (c.expected != LoginItemStatus::Enabled) {
            // Registering must replace the text rather than add to it, or a leftover Hidden=true
            // or broken Exec would still keep the status from being Enabled.
            ASSERT_TRUE(item.registerItem().ok);
            EXPECT_EQ(item.status(), LoginItemStatus::Enabled);
        }
    }
}

TEST(AutostartLoginItem, DefaultsFollowTheEnvironmentAndTheBuild)
{
    QTemporaryDir config;
    // Set before the item is constructed, so that its default config folder leads into the
    // temporary one.
    ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData());
    AutostartLoginItem item;
    EXPECT_EQ(item.entryPath(),
        config.path() + "/autostart/" + QString::fromUtf8(BuildInfo::bundleId().data()) + ".desktop");
    EXPECT_EQ(item.executablePath(), QCoreApplication::applicationFilePath());
}

TEST(AutostartLoginItem, FailuresAreReportedNotHidden)
{
    QTemporaryDir config;
    // A plain file where the autostart folder should be.
    QFile blocker(config.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AutostartLoginItem item("app.zarvo.Test", "/usr/bin/zarvo", config.path());
    const LoginItemResult r = item.registerItem();
    EXPECT_FALSE(r.ok);
    // A failed result must also carry a text that can be shown.
    EXPECT_FALSE(r.error.isEmpty());

    AutostartLoginItem relative("app.zarvo.Test", "zarvo", config.path());
    EXPECT_FALSE(relative.registerItem().ok);
}

TEST(FakeLoginItem, FollowsItsScript)
{
    FakeLoginItem fake;
    // Sets the status that a successful registration will lead to; the status itself changes only
    // on registerItem.
    fake.setStatusAfterRegister(LoginItemStatus::RequiresApproval);
    EXPECT_TRUE(fake.registerItem().ok);
    EXPECT_EQ(fake.status(), LoginItemStatus::RequiresApproval);
    fake.setRegisterError(QStringLiteral("denied"));
    const LoginItemResult r = fake.registerItem();
    EXPECT_EQ(r.error, "denied");
    // A failed registration leaves the earlier status in place, but it still counts as an attempt,
    // hence the count of two.
    EXPECT_EQ(fake.status(), LoginItemStatus::RequiresApproval);
    EXPECT_EQ(fake.registerCount(), 2);
    EXPECT_TRUE(fake.unregisterItem().ok);
    EXPECT_EQ(fake.status(), LoginItemStatus::NotRegistered);
    EXPECT_EQ(toString(LoginItemStatus::NotFound), "notFound");
}
