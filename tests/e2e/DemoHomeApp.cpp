#include "DemoHomeApp.h"

#include "composition/ZarvoComponents.h"
#include "demo-home/DemoHomeGenerator.h"
#include "preferences/LMRFeatureFlag.h"
#include "preferences/SettingsStore.h"
#include "shell/AppDelegate.h"
#include "shell/LumaroMenuApp.h"
#include "shell/WindowRegistry.h"

#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/FakeOsascriptHarness.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <optional>

namespace zarvo {

namespace {

// Lists a parent before its children and goes on below a match, so nested items of the same name
// are both found, outermost first. Hidden items are included; a null item adds nothing, which
// findAll relies on when there is no window.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

// A hidden item cuts off its whole branch. The text is read as a dynamic property, so items of
// different types count as long as they have a non-empty `text`.
void collectTexts(QQuickItem *item, QStringList &out)
{
    if (!item || !item->isVisible())
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        out << text.toString();
    for (QQuickItem *child : item->childItems())
        collectTexts(child, out);
}

// Visible on the screen: itself and every item above it.
bool shown(const QQuickItem *item)
{
    // An item's own visibility already takes in its parents but not its window, hence the separate
    // window check. An item scrolled out of view still counts as shown.
    return item && item->isVisible() && item->window() && item->window()->isVisible();
}

} // namespace

DemoHomeApp::DemoHomeApp()
{
    // The application's real home stays out of reach: an empty folder of its own.
    const QString userHome = m_root.filePath(QStringLiteral("user"));
    m_home = m_root.filePath(QStringLiteral("demo-home"));
    QDir().mkpath(userHome);

    DemoHomeGenerator::Options options;
    options.outputDir = m_home;
    const DemoHomeGenerator::Result result = DemoHomeGenerator::run(options);
    m_ready = result.outcome == DemoHomeGenerator::Outcome::Created;

    // What the run script sets for a demonstration home.
    const auto set = [this](const char *name, const QString &value) {
        // The encoded bytes live only until the end of this statement. The ScopedEnv objects stay
        // in m_env, which is declared before m_app and so outlives the application.
        m_env.push_back(std::make_unique<ScopedEnv>(name, QFile::encodeName(value).constData()));
    };
    set("HOME", userHome);
    set("LUMARO_HOME", m_home);
    set("ZARVO_OSASCRIPT_PATH", fakeOsascriptPath());
    // The stand-in answers with the home's scenario, which records each send into its
    // Messages database, and logs its calls beside it.
    m_osascript = std::make_unique<FakeOsascriptHarness>(m_home + QStringLiteral("/bin"));
    QFile scenario(m_osascript->scenarioPath());
    if (m_ready && scenario.open(QIODevice::ReadOnly))
        m_scenario = nlohmann::json::parse(scenario.readAll().toStdString(), nullptr, false);
    // Parsing runs without exceptions: bad JSON gives a discarded value, and an unopened file
    // leaves m_scenario null. Neither is an object, so both make the home not ready.
    m_ready = m_ready && m_scenario.is_object();
    if (m_ready)
        m_osascript->setScenario(m_scenario);
    set("ZARVO_CONTACTS_PATH", m_home + QStringLiteral("/contacts.vcf"));
    m_env.push_back(std::make_unique<ScopedEnv>("ZARVO_SCREENSHOT", nullptr));
}

DemoHomeApp::~DemoHomeApp()
{
    stop();
}

bool DemoHomeApp::turnEveryFeatureFlagOn() const
{
    nlohmann::json overrides = nlohmann::json::object();
    for (LMRFeatureFlag flag : kAllFeatureFlags)
        overrides[toString(flag).toStdString()] = true;
    QDir().mkpath(m_home + QStringLiteral("/.orrin-mcp"));
    QSaveFile flags(m_home + QStringLiteral("/.orrin-mcp/feature-flags.json"));
    if (!flags.open(QIODevice::WriteOnly))
        return false;
    const nlohmann::json doc { { "schema_version", 1 }, { "remote", nlohmann::json::object() },
        { "overrides", overrides } };
    // The write's result needs no check of its own: QSaveFile remembers a failed write, and commit
    // then returns false and leaves any earlier file as it was.
    flags.write(QByteArray::fromStdString(doc.dump()));
    return flags.commit();
}

bool DemoHomeApp::launch(std::shared_ptr<AppComponents> components)
{
    stop();
    // Replacing the pointer deletes the previous launch's runtime folder, so this has to follow
    // stop, when no application uses it any longer.
    m_runtime = std::make_unique<QTemporaryDir>();
    LumaroMenuApp::Options options;
    options.instanceName = QStringLiteral("e2e");
    options.runtimeDir = m_runtime->path();
    options.watchSignals = false;
    options.exitsEventLoop = false;
    options.components = components ? std::move(components) : std::make_shared<ZarvoComponents>();
    m_app = std::make_unique<LumaroMenuApp>(options);
    // The launch the application itself makes, in steps between turns of the event loop.
    std::optional<LumaroMenuApp::Launch> outcome;
    m_app->launchInSteps([&outcome](LumaroMenuApp::Launch launch) { outcome = launch; });
    // The optional tells "no answer yet" from an answer, and the order of the two tests keeps it
    // from being read while empty.
    if (!eventually([&outcome] { return outcome.has_value(); }, 30000)
        || *outcome != LumaroMenuApp::Launch::running)
        return false;
    QQuickWindow *main = window();
    if (!main)
        return false;
    if (!eventually([main] { return main->isExposed(); }, 30000))
        return false;
    // The console is built between frames, and a window it opens as it appears (the welcome
    // window of a first run, shown once its own content is built) comes up over it and takes
    // the keyboard. A user clicks the console to bring it back; the test activates it once the
    // console is there and the welcome window, if it comes, has come.
    if (!waitFor(QStringLiteral("consoleView")))
        return false;
    const SettingsStore *settings = m_app->delegate().settings();
    if (settings && settings->shouldPresentOnboarding()) {
        // The result is not looked at: if no welcome window shows within the limit, the launch
        // still goes on to activate the console.
        eventually(
            [this] {
                const QQuickWindow *welcome = m_app->windows().window(QStringLiteral("onboarding"));
                return welcome && welcome->isVisible();
            },
            30000);
    }
    // Activation is only a request to the window system, so the launch succeeds once the window
    // reports itself active.
    main->requestActivate();
    return eventually([main] { return main->isActive(); }, 30000);
}

// Does nothing when no application runs, so launch and the destructor can both call it at any
// time.
void DemoHomeApp::stop()
{
    if (!m_app)
        return;
    m_app->quit();
    m_app.reset();
    // Deferred deletions of the old graph run before anything else happens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
}

QQuickWindow *DemoHomeApp::window() const
{
    return m_app ? m_app->windows().window(QStringLiteral("main")) : nullptr;
}

SettingsStore *DemoHomeApp::settings() const
{
    return m_app ? m_app->delegate().settings() : nullptr;
}

QQuickWindow *DemoHomeApp::openWindow(const QString &id) const
{
    return m_app ? m_app->windows().openWindow(id) : nullptr;
}

QQuickItem *DemoHomeApp::find(
    const QString &objectName, const std::function<bool(QQuickItem *)> &accept, QQuickItem *under) const
{
    // Hidden items are candidates here, unlike in waitFor. An empty `accept` takes the first item
    // with the name.
    for (QQuickItem *item : findAll(objectName, under)) {
        if (!accept || accept(item))
            return item;
    }
    return nullptr;
}

QList<QQuickItem *> DemoHomeApp::findAll(const QString &objectName, QQuickItem *under) const
{
    QList<QQuickItem *> out;
    QQuickWindow *main = window();
    // The search starts at `under` itself, so that item can be a match too; without it, the main
    // window's whole content is searched.
    collect(under ? under : main ? main->contentItem() : nullptr, objectName, out);
    return out;
}

QQuickItem *DemoHomeApp::waitFor(const QString &objectName, const std::function<bool(QQuickItem *)> &accept,
    QQuickItem *under, int limitMs) const
{
    QQuickItem *found = nullptr;
    eventually(
        [&] {
            // Each attempt searches afresh and so sees items created since the last one. `under`
            // is used every time and must stay alive through the whole wait.
            found = find(
                objectName, [&](QQuickItem *item) { return shown(item) && (!accept || accept(item)); },
                under);
            return found != nullptr;
        },
        limitMs);
    return found;
}

QStringList DemoHomeApp::textsUnder(QQuickItem *item)
{
    QStringList out;
    collectTexts(item, out);
    return out;
}

bool DemoHomeApp::showsText(QQuickItem *item, const QString &text)
{
    // Compares whole strings, case included: "Ava" does not match an item whose text is "Ava
    // Thompson".
    return textsUnder(item).contains(text);
}

std::function<bool(QQuickItem *)> DemoHomeApp::showing(const QString &text)
{
    return [text](QQuickItem *item) { return showsText(item, text); };
}

QPoint DemoHomeApp::centreOf(const QQuickItem *item)
{
    // Gives scene coordinates, which the mouse events take as window positions: an unscaled 100 by
    // 40 item at (10, 20) gives (60, 40).
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QPoint DemoHomeApp::settledCentreOf(QQuickItem *item) const
{
    // A view just built or changed lays its rows out on its next frames: the pointer goes to
    // where the item stays, inside its window, as a user's would.
    QPointer<QQuickItem> target(item);
    // No point inside a window equals this start value, so at least two looks are needed. In a
    // window 600 high, centres of y 700, 550 and 550 settle on the third look: the first is
    // outside, the second differs from it.
    QPoint last(-1, -1);
    eventually(
        [&] {
            // An item destroyed meanwhile ends the wait at once, and the last centre seen is
            // returned. A timeout is not reported either: the caller gets the current centre.
            if (!target)
                return true;
            const QQuickWindow *shownIn = target->window();
            // Each look comes after the layouts already asked for have run.
            if (shownIn)
                QQuickTest::qWaitForPolish(shownIn, 5000);
            const QPoint at = centreOf(target);
            const bool inside = shownIn && QRect(QPoint(0, 0), shownIn->size()).contains(at);
            const bool same = inside && at == last;
            last = at;
            return same;
        },
        30000);
    return target ? centreOf(target) : last;
}

void DemoHomeApp::click(QQuickItem *item) const
{
    // Waiting for the item to settle runs the event loop, which may destroy it, so its window is
    // asked for through a guarded pointer. Using the item's own window lets clicks reach windows
    // other than the console.
    QPointer<QQuickItem> target(item);
    const QPoint at = settledCentreOf(item);
    QTest::mouseClick(target && target->window() ? target->window() : window(), Qt::LeftButton, {}, at);
}

QQuickItem *DemoHomeApp::settledRailRow(const QString &railItem) const
{
    // The rail makes its rows anew whenever a count on it changes: a row that has been laid out
    // and stays put is the one a click lands on.
    QPointer<QQuickItem> row;
    QPoint at;
    const bool settled = eventually(
        [&] {
            QQuickItem *now = waitFor(QStringLiteral("railRow:") + railItem);
            if (!now)
                return false;
            // The guarded pointer turns null when its row is destroyed, so a new row never passes
            // for the old one, even at the same address. Both the row and its centre must match
            // the previous look.
            const bool same = now == row && centreOf(now) == at;
            row = now;
            at = centreOf(now);
            if (!same)
                QTest::qWait(200);
            return same;
        },
        30000);
    return settled ? row.data() : nullptr;
}

bool DemoHomeApp::openPane(const QString &railItem) const
{
    QQuickItem *console = find(QStringLiteral("consoleView"));
    QQuickItem *detail = find(QStringLiteral("consoleDetail"));
    if (!console || !detail)
        return false;
    QQuickItem *row = settledRailRow(railItem);
    if (!row)
        return false;
    // Taken before the click for the warning below, because the row may be gone by then.
    const QPoint at = centreOf(row);
    click(row);
    // The pane is chosen and its view built in its place.
    const bool opened = eventually(
        [&] {
            // The first test sees that the pane was chosen, the second that its view is in place.
            // The separator keeps a longer key that merely begins with the same letters from
            // matching.
            return console->property("paneKey").toString() == railItem
                && detail->property("key").toString().startsWith(railItem + QLatin1Char('|'));
        },
        30000);
    if (!opened)
        qWarning() << "the console shows" << console->property("paneKey").toString() << "instead of"
                   << railItem << "after a click at" << at;
    return opened;
}

void DemoHomeApp::saveScreenshot(const QString &name) const
{
    const QString folder = qEnvironmentVariable("ZARVO_E2E_SCREENSHOTS");
    QQuickWindow *main = window();
    if (folder.isEmpty() || !main)
        return;
    QTest::mouseMove(main, QPoint(main->width() - 20, main->height() / 2));
    QTest::qWait(1000);
    QDir().mkpath(folder);
    // For tool("eq") the split leaves an empty part after the last quote and bracket; skipping it
    // avoids a trailing dash.
    const QString file
        = name.split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts).join(QLatin1Char('-'));
    main->grabWindow().save(QDir(folder).filePath(file + QStringLiteral(".png")));
}

void DemoHomeApp::typeText(const QString &text) const
{
    for (const QChar c : text) {
        // Qt's key codes for ASCII letters are those of the capitals, so 'a' is sent as 0x41. A
        // character such as 'é' gets an unknown key, and its text travels in the event all the
        // same.
        const char32_t code = c.toUpper().unicode();
        const auto key = code < 0x80 ? Qt::Key(code) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window(), key, QString(c), Qt::NoModifier);
    }
}

void DemoHomeApp::pressAndHold(QQuickItem *item, int holdMs) const
{
    const QPoint at = settledCentreOf(item);
    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    // This wait keeps the event loop running, so timers that detect a long press can fire before
    // the release at the same point.
    QTest::qWait(holdMs);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
}

QQuickItem *DemoHomeApp::searchConversation(const QString &title) const
{
    QQuickItem *search = waitFor(QStringLiteral("conversationSearch"));
    if (!search)
        return nullptr;
    click(search);
    // Selects whatever an earlier search left in the field, so that typing replaces it instead of
    // adding to it.
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    typeText(title);
    return waitFor(QStringLiteral("conversationRow"), [&](QQuickItem *row) {
        return row->property("rowData").toMap().value(QStringLiteral("title")).toString() == title;
    });
}

QQuickItem *DemoHomeApp::openConversation(const QString &title) const
{
    if (!openPane(QStringLiteral("messages")))
        return nullptr;
    QQuickItem *row = searchConversation(title);
    if (!row)
        return nullptr;
    click(row);
    return waitFor(QStringLiteral("transcript"));
}

QQuickWindow *DemoHomeApp::shownWindowTitled(const QString &title)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible() && quick->title() == title)
            return quick;
    }
    return nullptr;
}

bool DemoHomeApp::setOsascriptSteps(const nlohmann::json &steps) const
{
    if (!m_osascript || !m_scenario.is_object())
        return false;
    // Works on a copy: the home's other settings are kept, and each call replaces the steps of the
    // one before.
    nlohmann::json scenario = m_scenario;
    scenario["steps"] = steps;
    m_osascript->setScenario(scenario);
    return true;
}

std::vector<nlohmann::json> DemoHomeApp::osascriptCalls() const
{
    return m_osascript ? m_osascript->calls() : std::vector<nlohmann::json>();
}

QStringList DemoHomeApp::sentTexts() const
{
    QStringList texts;
    for (const nlohmann::json &call : osascriptCalls()) {
        const auto args = call.find("args");
        const bool carried
            = args != call.end() && args->is_array() && args->size() >= 2 && (*args)[1].is_string();
        // A call without a string as its second argument adds an empty entry, so positions here
        // match those in osascriptCalls.
        texts << (carried ? QString::fromStdString((*args)[1].get<std::string>()) : QString());
    }
    return texts;
}

} // namespace zarvo
