#include "DemoHomeApp.h"

#include "demo-home/DemoHomeGenerator.h"
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace zarvo {
namespace {

// Every file and folder below `root`, relative to it, links and hidden ones included.
QStringList everythingBelow(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A folder, or a file below a folder, that the application keeps in the user's real home whatever
// the storage home: the diagnostics log, the scheduled-send markers, the birthday-gap dismissals,
// the services' pid files, sockets and logs, the WhatsApp pairing files. Everything else belongs to
// the storage home.
bool belongsToTheRealHome(const QString &relative)
{
    static const QSet<QString> files {
        QStringLiteral(".orrin-mcp/scheduled-sent.json"),
        QStringLiteral(".orrin-mcp/birthday-gap-dismissals.json"),
    };
    static const QStringList folders {
        QStringLiteral(".orrin-mcp/logs"),
        QStringLiteral(".orrin-mcp/imessage-daemon"),
        QStringLiteral(".pelta-mcp"),
    };
    if (relative == QStringLiteral(".orrin-mcp") || files.contains(relative))
        return true;
    for (const QString &folder : folders) {
        if (relative == folder || relative.startsWith(folder + u'/'))
            return true;
    }
    return false;
}

} // namespace

// The built application as the run command starts it on a demonstration home (LUMARO_HOME set,
// the stand-ins in place), with a scratch folder as the user's real home and no XDG folders set, as
// on a desktop where they take their defaults below the home: once the launch has settled and the
// application has quit by itself, the real home holds only what always lives there.
TEST(DemoLaunch, TheBuiltApplicationWritesNothingOfTheDemonstrationIntoTheRealHome)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString realHome = scratch.filePath(QStringLiteral("user"));
    const QString demo = scratch.filePath(QStringLiteral("demo-home"));
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(realHome));
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    DemoHomeGenerator::Options options;
    options.outputDir = demo;
    ASSERT_EQ(DemoHomeGenerator::run(options).outcome, DemoHomeGenerator::Outcome::Created);
    const QString bin = demo + QStringLiteral("/bin");
    ASSERT_TRUE(QFile::link(fakeCompanionPath(), bin + QStringLiteral("/pelta-drafts-daemon")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
             "DISPLAY", "WAYLAND_DISPLAY" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), realHome);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("LUMARO_HOME"), demo);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZARVO_INSTANCE"), QStringLiteral("demo-real-home"));
    // What the run command sets for a demonstration home.
    env.insert(QStringLiteral("ZARVO_OSASCRIPT_PATH"), fakeOsascriptPath());
    env.insert(
        QStringLiteral("ZARVO_FAKE_OSASCRIPT_SCENARIO"), bin + QStringLiteral("/osascript-scenario.json"));
    env.insert(QStringLiteral("ZARVO_FAKE_OSASCRIPT_LOG"), bin + QStringLiteral("/osascript-calls.jsonl"));
    env.insert(QStringLiteral("ZARVO_CONTACTS_PATH"), demo + QStringLiteral("/contacts.vcf"));
    env.insert(QStringLiteral("ZARVO_FAKE_COMPANION_CONFIG"), bin + QStringLiteral("/birthday-engine.json"));
    for (const char *engine : { "ZARVO_BIRTHDAY_GENERATOR_PATH", "ZARVO_TEXTING_ANALYTICS_GENERATOR_PATH",
             "ZARVO_CHATTERFOLD_GENERATOR_PATH" })
        env.insert(QString::fromLatin1(engine), fakeCompanionPath());
    env.insert(QStringLiteral("ZARVO_WHATSAPP_SERVICE_DIR"), bin);
    // The start-up probe quits the application once the launch has settled and been quiet.
    const QString report = scratch.filePath(QStringLiteral("report.json"));
    env.insert(QStringLiteral("ZARVO_STARTUP_REPORT"), report);
    env.insert(QStringLiteral("ZARVO_STARTUP_SETTLE_MS"), QStringLiteral("4000"));
    env.insert(QStringLiteral("ZARVO_STARTUP_QUIET_MS"), QStringLiteral("1000"));
    env.insert(QStringLiteral("ZARVO_STARTUP_SETTLE_LIMIT_MS"), QStringLiteral("60000"));

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(ZARVO_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted(30000));
    if (!app.waitForFinished(150000)) {
        app.kill();
        app.waitForFinished();
        FAIL() << "the application did not quit by itself: " << app.readAll().toStdString();
    }
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAll().toStdString();
    ASSERT_TRUE(QFileInfo::exists(report)) << app.readAll().toStdString();

    const QStringList written = everythingBelow(realHome);
    QStringList foreign;
    for (const QString &path : written) {
        if (!belongsToTheRealHome(path))
            foreign << path;
    }
    EXPECT_TRUE(foreign.isEmpty()) << "written below the real home: " << foreign.join(", ").toStdString()
                                   << "\n(all: " << written.join(", ").toStdString() << ")";
}

// The application's own object graph on a demonstration home, every pane of the rail opened as a
// user opens them (Birthday Texts asks for a fresh export of the address book): the contacts side
// files go to the demonstration home, with the demonstration's people, and the real home holds only
// what always lives there.
TEST(DemoLaunch, EveryPaneOpenedWritesNothingOfTheDemonstrationIntoTheRealHome)
{
    std::vector<std::unique_ptr<ScopedEnv>> desktop;
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        desktop.push_back(std::make_unique<ScopedEnv>(name, nullptr));
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.turnEveryFeatureFlagOn());
    const QString sideFile = app.home() + QStringLiteral("/.orrin-mcp/contacts-cache.json");
    const QString birthdays = app.home() + QStringLiteral("/.orrin-mcp/birthdays-cache.json");
    ASSERT_TRUE(app.launch());
    for (const char *pane :
        { "messages", "drafts", "scheduled", "automations", "tool(\"dontGhost\")", "tool(\"eq\")",
            "tool(\"birthdays\")", "tool(\"keepTabs\")", "tool(\"chatterfold\")", "tool(\"workPersonal\")",
            "tool(\"textingAnalytics\")", "tool(\"babysitter\")", "vadivozArire", "history", "settings" }) {
        EXPECT_TRUE(app.openPane(QString::fromLatin1(pane))) << pane;
        if (QByteArray(pane) == "tool(\"birthdays\")") {
            EXPECT_TRUE(eventually([&] { return QFileInfo::exists(birthdays); }, 30000))
                << "the address book was exported for Birthday Texts";
        }
    }
    app.stop();

    QFile exported(sideFile);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QJsonObject contacts = QJsonDocument::fromJson(exported.readAll()).object();
    EXPECT_EQ(contacts.value(QStringLiteral("source")).toString(), QStringLiteral("menubar-cnContactStore"));
    EXPECT_FALSE(contacts.value(QStringLiteral("handles")).toObject().isEmpty());

    const QStringList written = everythingBelow(app.realHome());
    QStringList foreign;
    for (const QString &path : written) {
        if (!belongsToTheRealHome(path))
            foreign << path;
    }
    EXPECT_TRUE(foreign.isEmpty()) << "written below the real home: " << foreign.join(", ").toStdString()
                                   << "\n(all: " << written.join(", ").toStdString() << ")";
}

} // namespace zarvo
