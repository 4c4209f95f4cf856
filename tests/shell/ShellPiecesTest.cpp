#include "ShellTestApp.h"
#include "shell/AppComponents.h"
#include "shell/ConsoleItem.h"
#include "shell/MenuBarStatusController.h"
#include "shell/SlicedIncubationController.h"
#include "shell/UnixSignalWatcher.h"
#include "shell/WindowFocus.h"
#include "shell/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <csignal>
#include <gtest/gtest.h>

using namespace zarvo;

// The launch-time moves of the AI client's configuration and links run for an installed copy:
// <prefix>/bin/zarvo beside the prefix's desktop entry. A loose copy, one without its entry, or one
// that cannot be run is not one.
TEST(AppComponents, AnInstalledCopyIsOneInAPrefixBesideItsDesktopEntry)
{
    QTemporaryDir root;
    const QString prefix = root.filePath("usr");
    ASSERT_TRUE(QDir().mkpath(prefix + "/bin") && QDir().mkpath(prefix + "/share/applications"));
    const QString executable = prefix + "/bin/zarvo";
    QFile binary(executable);
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.close();
    ASSERT_TRUE(binary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_FALSE(AppComponents::runsFromInstallPrefix(executable)) << "no desktop entry yet";
    QFile entry(prefix + "/share/applications/app.zarvo.Zarvo.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    EXPECT_TRUE(AppComponents::runsFromInstallPrefix(executable));
    ASSERT_TRUE(binary.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(AppComponents::runsFromInstallPrefix(executable)) << "not executable";
    EXPECT_FALSE(AppComponents::runsFromInstallPrefix(QStringLiteral(ZARVO_APP_PATH))) << "the build folder's copy";
}

TEST(ConsoleItem, Description)
{
    using K = ConsoleItem::Kind;
    const std::pair<ConsoleItem, const char *> cases[] = {
        { ConsoleItem::of(K::messages), "messages" },
        { ConsoleItem::of(K::settings), "settings" },
        { ConsoleItem::of(K::vadivozArire), "vadivozArire" },
        { ConsoleItem::tool("eq"), "tool(\"eq\")" },
    };
    for (const auto &[item, text] : cases)
        EXPECT_EQ(item.description(), QString::fromUtf8(text));
    EXPECT_NE(ConsoleItem::tool("eq"), ConsoleItem::tool("other"));
}

TEST(WindowFocus, Matches)
{
    struct Case {
        const char *windowId, *windowTitle, *id, *title;
        bool match;
    };
    const Case cases[] = {
        { "main", "", "main", "Zarvo", true },
        { "main-2", "", "main", "Zarvo", true },
        { "mainly", "", "main", "Zarvo", false },
        { "other", "Zarvo", "main", "Zarvo", true },
        { "other", "", "main", "", false },
        { "", "", "main", "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowId);
        EXPECT_EQ(WindowFocus::matches(c.windowId, c.windowTitle, c.id, c.title), c.match);
    }
}

TEST(MenuBarStatusController, ClicksAndBadge)
{
    MenuBarStatusController status;
    std::vector<ConsoleItem> activated;
    status.onActivate = [&](const ConsoleItem &item) { activated.push_back(item); };
    status.install();
    ASSERT_NE(status.statusItem(), nullptr);
    EXPECT_EQ(status.badgeTitle(), QString());

    status.handleClick(QSystemTrayIcon::Trigger, Qt::NoModifier);
    status.handleClick(QSystemTrayIcon::Trigger, Qt::ControlModifier); // menu, not the console
    status.handleClick(QSystemTrayIcon::Context, Qt::NoModifier);
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated.front(), ConsoleItem::messages());
    status.menu()->hide();
    status.handleClick(QSystemTrayIcon::Trigger, Qt::NoModifier); // still reaches the console
    EXPECT_EQ(activated.size(), 2u);

    status.renderBadge(3);
    EXPECT_EQ(status.badgeTitle(), QStringLiteral(" 3"));
    status.renderBadge(0);
    EXPECT_EQ(status.badgeTitle(), QString());

    MenuBarStatusController unhooked; // actions without hooks do nothing
    unhooked.install();
    unhooked.menuOpen();
    unhooked.menuQuit();
    unhooked.menuCheckForUpdates();
}

TEST(UnixSignalWatcher, DeliversSignalsOnTheEventLoop)
{
    UnixSignalWatcher watcher { SIGINT, SIGTERM };
    ASSERT_TRUE(watcher.isActive());
    UnixSignalWatcher second { SIGINT }; // one at a time
    EXPECT_FALSE(second.isActive());
    QSignalSpy spy(&watcher, &UnixSignalWatcher::signalReceived);
    ::raise(SIGINT);
    ::raise(SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 2; }));
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGINT);
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGTERM);
}

namespace {

// A window whose asynchronous Loader builds 2,000 rows, written into the folder; its URL, empty
// when it cannot be written. `extra` is added to the window's declarations.
QString writeSlicedWindow(const QTemporaryDir &dir, const QString &name, const QByteArray &extra = {})
{
    const QString source = dir.filePath(name + QStringLiteral(".qml"));
    QFile file(source);
    const QByteArray qml = "import QtQuick\n"
                           "Window {\n"
        + extra
        + "    property alias loader: loader\n"
          "    Loader {\n"
          "        id: loader\n"
          "        asynchronous: true\n"
          "        sourceComponent: Component {\n"
          "            Column { Repeater { model: 2000; Text { text: 'row ' + index } } }\n"
          "        }\n"
          "    }\n"
          "}\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(qml) != qml.size())
        return {};
    return QUrl::fromLocalFile(source).toString();
}

} // namespace

// A window's asynchronous Loader builds its item in slices between frames, not in one go: the
// registry gives the engine an incubation controller when it has none.
TEST(WindowRegistry, AsynchronousLoadersInItsWindowsBuildBetweenFrames)
{
    QTemporaryDir dir;
    const QString url = writeSlicedWindow(dir, QStringLiteral("SlicedWindow"));
    ASSERT_FALSE(url.isEmpty());

    QQmlEngine engine;
    WindowRegistry registry(engine, { WindowScene { QStringLiteral("sliced"), QStringLiteral("Sliced"), url, QSize(200, 200) } });
    QQuickWindow *window = registry.openWindow(QStringLiteral("sliced"));
    ASSERT_NE(window, nullptr) << registry.lastError().toStdString();
    EXPECT_NE(engine.incubationController(), nullptr);
    auto *loader = window->property("loader").value<QObject *>();
    ASSERT_NE(loader, nullptr);
    // Still building when the window is handed back, and whole after some turns of the loop.
    EXPECT_EQ(loader->property("status").toInt(), 2 /* Loader.Loading */);
    EXPECT_TRUE(test::waitUntil([&] { return loader->property("status").toInt() == 1 /* Loader.Ready */; }));
}

// Between two slices of a long build the event loop turns: a timer that is due runs between
// every two slices, each time seeing more of the build made, so nothing waits behind the whole
// build, nor behind two slices run back to back.
namespace {
int g_made = 0;
struct MadeCounter : QObject {
    MadeCounter() { ++g_made; }
};
struct RecordingSlices : SlicedIncubationController {
    using SlicedIncubationController::SlicedIncubationController;
    QString *turns = nullptr;
    void timerEvent(QTimerEvent *event) override
    {
        if (incubatingObjectCount() > 0)
            turns->append(QLatin1Char('S'));
        SlicedIncubationController::timerEvent(event);
    }
};

// An engine whose slices are written down in turns, and a build of many rows for it.
struct SlicedBuild {
    static constexpr int kRows = 3000;
    QString turns;
    RecordingSlices controller;
    QQmlEngine engine;
    QQmlComponent component { &engine };

    explicit SlicedBuild(int sliceMs)
        : controller(sliceMs)
    {
        qmlRegisterType<MadeCounter>("SlicedTest", 1, 0, "MadeCounter");
        controller.turns = &turns;
        engine.setIncubationController(&controller);
        component.setData("import QtQuick\nimport SlicedTest\n"
                          "Column { Repeater { model: 3000; Item { MadeCounter {} } } }\n",
            QUrl());
    }
    ~SlicedBuild() { engine.setIncubationController(nullptr); }

    // Starts a build and waits for its first rows.
    [[nodiscard]] bool start(QQmlIncubator &incubator)
    {
        g_made = 0;
        component.create(incubator);
        return test::waitUntil([] { return g_made > 0; });
    }
};
} // namespace

TEST(SlicedIncubationController, TheEventLoopTurnsBetweenSlices)
{
    // Slices longer than the timer's interval, so that it is due after every slice.
    SlicedBuild build(2);
    ASSERT_TRUE(build.component.isReady()) << build.component.errorString().toStdString();
    QSet<int> seenWhileBuilding;
    QQmlIncubator incubator(QQmlIncubator::Asynchronous);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The first slices may make the column and the repeater before any row.
        if (incubator.isLoading())
            build.turns.append(QLatin1Char('T'));
        if (g_made > 0 && g_made < SlicedBuild::kRows)
            seenWhileBuilding.insert(g_made);
    });
    tick.start();
    ASSERT_TRUE(build.start(incubator));
    EXPECT_TRUE(test::waitUntil([&] { return incubator.isReady(); }));
    tick.stop();
    std::unique_ptr<QObject> made(incubator.object());
    EXPECT_EQ(g_made, SlicedBuild::kRows);
    // Rows are made a few at a time; a build that held the loop would be seen once or not at all.
    EXPECT_GT(seenWhileBuilding.size(), 10);
    // The first slice may follow the call that started the build; after it, the due timer runs
    // between every two.
    EXPECT_FALSE(build.turns.mid(1).contains(QStringLiteral("SS"))) << build.turns.toStdString();
}

// A window coming up draws its first frame before the build goes on, so the two do not hold the
// loop as one; a window that draws nothing holds the build back only for a while.
TEST(SlicedIncubationController, AWindowComingUpDrawsItsFirstFrameBeforeTheNextSlice)
{
    SlicedBuild build(1);
    ASSERT_TRUE(build.component.isReady()) << build.component.errorString().toStdString();
    QQmlIncubator first(QQmlIncubator::Asynchronous);
    ASSERT_TRUE(build.start(first));
    QQuickWindow window;
    window.resize(120, 80);
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { build.turns.append(QLatin1Char('F')); });
    build.turns.clear();
    build.controller.holdUntilFrame(&window);
    window.show();
    EXPECT_TRUE(test::waitUntil([&] { return first.isReady(); }));
    std::unique_ptr<QObject> firstMade(first.object());
    EXPECT_TRUE(build.turns.startsWith(QLatin1Char('F'))) << build.turns.toStdString();
    EXPECT_TRUE(build.turns.contains(QLatin1Char('S'))) << build.turns.toStdString();

    QQmlIncubator second(QQmlIncubator::Asynchronous);
    ASSERT_TRUE(build.start(second));
    QQuickWindow neverShown;
    build.controller.holdUntilFrame(&neverShown);
    EXPECT_TRUE(test::waitUntil([&] { return second.isReady(); }));
    std::unique_ptr<QObject> secondMade(second.object());
}

// A window that builds its content between frames comes up once the content is whole, on a turn
// of its own; closed before then, it does not come up at all.
// A scene loaded ahead on the loader thread makes the same window a fresh load would, and a
// scene that fails to load ahead fails to open with the reason.
TEST(WindowRegistry, AWindowLoadedAheadOpensAsAFreshOneWould)
{
    QTemporaryDir dir;
    const QString url = writeSlicedWindow(dir, QStringLiteral("AheadWindow"), "    property var store\n");
    ASSERT_FALSE(url.isEmpty());
    const QString broken = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Broken.qml"))).toString();
    {
        QFile file(dir.filePath(QStringLiteral("Broken.qml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nWindow { width: }\n");
    }

    QQmlEngine engine;
    WindowRegistry registry(engine,
        { WindowScene { QStringLiteral("ahead"), QStringLiteral("Ahead"), url, QSize(200, 160) },
            WindowScene { QStringLiteral("broken"), QStringLiteral("Broken"), broken, QSize(200, 160) } });
    QObject store;
    registry.setInitialProperties({ { QStringLiteral("store"), QVariant::fromValue(&store) } });
    int loaded = 0;
    registry.preload(QStringLiteral("ahead"), [&] { ++loaded; });
    registry.preload(QStringLiteral("broken"), [&] { ++loaded; });
    registry.preload(QStringLiteral("nowhere"), [&] { ++loaded; });
    EXPECT_EQ(loaded, 1) << "a window nobody declared needs no loading";
    ASSERT_TRUE(test::waitUntil([&] { return loaded == 3; }));

    QQuickWindow *window = registry.openWindow(QStringLiteral("ahead"));
    ASSERT_NE(window, nullptr) << registry.lastError().toStdString();
    EXPECT_EQ(window->title(), QStringLiteral("Ahead"));
    EXPECT_EQ(window->size(), QSize(200, 160));
    EXPECT_EQ(window->property("store").value<QObject *>(), &store);
    EXPECT_EQ(registry.openWindow(QStringLiteral("ahead")), window);

    EXPECT_EQ(registry.openWindow(QStringLiteral("broken")), nullptr);
    EXPECT_TRUE(registry.lastError().startsWith(QStringLiteral("The window \"broken\" could not be loaded:")))
        << registry.lastError().toStdString();
}

TEST(WindowRegistry, AWindowWaitingForItsContentIsShownOnceItIsWhole)
{
    QTemporaryDir dir;
    const QString url = writeSlicedWindow(dir, QStringLiteral("WaitingWindow"),
        "    readonly property bool contentReady: loader.status !== Loader.Loading\n");
    ASSERT_FALSE(url.isEmpty());

    QQmlEngine engine;
    WindowRegistry registry(engine,
        { WindowScene { QStringLiteral("waiting"), QStringLiteral("Waiting"), url, QSize(200, 200) },
            WindowScene { QStringLiteral("closed"), QStringLiteral("Closed"), url, QSize(200, 200) } });
    QQuickWindow *window = registry.openWindow(QStringLiteral("waiting"));
    ASSERT_NE(window, nullptr) << registry.lastError().toStdString();
    auto *loader = window->property("loader").value<QObject *>();
    ASSERT_NE(loader, nullptr);
    bool shownBeforeWhole = false;
    QObject::connect(window, &QWindow::visibleChanged, [&](bool visible) {
        shownBeforeWhole = shownBeforeWhole || (visible && loader->property("status").toInt() != 1);
    });
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(registry.openWindow(QStringLiteral("waiting")), window) << "asked again, still the one window";
    EXPECT_TRUE(test::waitUntil([&] { return window->isVisible(); }));
    EXPECT_FALSE(shownBeforeWhole);
    EXPECT_EQ(loader->property("status").toInt(), 1 /* Loader.Ready */);

    QQuickWindow *closed = registry.openWindow(QStringLiteral("closed"));
    ASSERT_NE(closed, nullptr);
    registry.closeWindow(QStringLiteral("closed"));
    auto *closedLoader = closed->property("loader").value<QObject *>();
    ASSERT_TRUE(test::waitUntil([&] { return closedLoader->property("status").toInt() == 1; }));
    // The showing it would have had is a queued call, delivered here.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(closed->isVisible());
}
