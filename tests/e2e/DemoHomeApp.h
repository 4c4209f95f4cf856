#pragma once

#include "support/ScopedEnv.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace zarvo {

class AppComponents;
class FakeOsascriptHarness;
class LumaroMenuApp;
class SettingsStore;

// The application as the run script starts it, in a test: a fresh demonstration home built by
// the generator in a temporary folder, sends going to the stand-in osascript (which records
// each message into the home's Messages database), and the real object graph (the shell with
// the application's own components, the real console window) launched on it. The home and the
// stand-in's call log outlive a restart of the application.
class DemoHomeApp {
public:
    DemoHomeApp();
    ~DemoHomeApp();
    DemoHomeApp(const DemoHomeApp &) = delete;
    DemoHomeApp &operator=(const DemoHomeApp &) = delete;

    // Whether the home was generated; every other call needs it.
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] QString home() const { return m_home; }
    // The folder the application takes for the user's real home (HOME): the companion services'
    // pid files, sockets and logs go there.
    [[nodiscard]] QString realHome() const { return m_root.filePath(QStringLiteral("user")); }

    // Turns every feature flag on through the home's local overrides (the file Settings'
    // Developer card writes), for the next launch.
    [[nodiscard]] bool turnEveryFeatureFlagOn() const;

    // Starts the application on the home and waits until the console shows; false on failure.
    // `components` makes the application's objects (the application's own when none is given).
    [[nodiscard]] bool launch(std::shared_ptr<AppComponents> components = nullptr);
    // Quits the application and destroys its whole object graph; the home stays.
    void stop();

    [[nodiscard]] QQuickWindow *window() const;
    // The running application's settings, for what a test sets up rather than shows.
    [[nodiscard]] SettingsStore *settings() const;
    // Opens one of the application's other windows by identifier, as its screens do.
    [[nodiscard]] QQuickWindow *openWindow(const QString &id) const;
    // The shown window of the application with this title (the first-run window opens by
    // itself), or null.
    [[nodiscard]] static QQuickWindow *shownWindowTitled(const QString &title);

    // The first item of the console's visual tree (below `under` when given) with this object
    // name and for which `accept` holds.
    [[nodiscard]] QQuickItem *find(const QString &objectName,
        const std::function<bool(QQuickItem *)> &accept = {}, QQuickItem *under = nullptr) const;
    [[nodiscard]] QList<QQuickItem *> findAll(const QString &objectName, QQuickItem *under = nullptr) const;
    // Waits for `find` to give an item that is visible; null when none comes within the limit.
    [[nodiscard]] QQuickItem *waitFor(const QString &objectName,
        const std::function<bool(QQuickItem *)> &accept = {}, QQuickItem *under = nullptr,
        int limitMs = 30000) const;

    // Every `text` shown below an item (its own included), for checking what a row says.
    [[nodiscard]] static QStringList textsUnder(QQuickItem *item);
    [[nodiscard]] static bool showsText(QQuickItem *item, const QString &text);
    // The `accept` of find and waitFor for an item that shows the text.
    [[nodiscard]] static std::function<bool(QQuickItem *)> showing(const QString &text);

    // A left click in the middle of an item, and one of the rail's rows ("messages", "drafts", ...).
    void click(QQuickItem *item) const;
    // The item's centre once its place holds, inside its window.
    [[nodiscard]] QPoint settledCentreOf(QQuickItem *item) const;
    // One of the rail's rows once it has been laid out and stays put; null when none comes.
    [[nodiscard]] QQuickItem *settledRailRow(const QString &railItem) const;
    [[nodiscard]] bool openPane(const QString &railItem) const;
    // Types text into the window's focused item, key by key.
    void typeText(const QString &text) const;
    // Presses in the middle of an item, keeps the button down for `holdMs` and releases it.
    void pressAndHold(QQuickItem *item, int holdMs) const;
    [[nodiscard]] static QPoint centreOf(const QQuickItem *item);
    // With ZARVO_E2E_SCREENSHOTS naming a folder, saves the console there as <name>.png (a name
    // such as tool("eq") as tool-eq.png), once the pointer has left the rail and it has folded.
    void saveScreenshot(const QString &name) const;

    // A conversation's row in the Messages pane, found through its search field as a user
    // looking for it would; and that conversation opened, giving its transcript's list view.
    [[nodiscard]] QQuickItem *searchConversation(const QString &title) const;
    [[nodiscard]] QQuickItem *openConversation(const QString &title) const;

    // Gives the stand-in these answers for its next calls, in order (see zarvo-fake-osascript),
    // still recording each send into the home's Messages database.
    [[nodiscard]] bool setOsascriptSteps(const nlohmann::json &steps) const;
    // The stand-in's calls so far, oldest first, and the message text each one carried.
    [[nodiscard]] std::vector<nlohmann::json> osascriptCalls() const;
    [[nodiscard]] QStringList sentTexts() const;

private:
    QTemporaryDir m_root;
    QString m_home;
    bool m_ready = false;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
    std::unique_ptr<FakeOsascriptHarness> m_osascript;
    nlohmann::json m_scenario; // the home's own
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<LumaroMenuApp> m_app;
};

} // namespace zarvo
