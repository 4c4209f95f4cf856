#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>

namespace zarvo {

class AnalyticsClient;
class ChatterfoldGeneratorController;
class ChatterfoldLobbyModel;
class ChatterfoldPreviewController;
class ChatterfoldPreviewExportController;
class Defaults;
class FeatureFlagStore;
class FileShare;
class SettingsStore;
class UrlOpener;

// The recap pane's state and actions: which face it shows (the lobby until a story is done), the
// lobby it owns (which keeps the "Include contact names" choice under "chatterfold.includeNames",
// on at first, and shows the generator's run as it goes), whether
// Deep Read is shown and looked at, the story toolbar's buttons and status colour, and "Continue
// setup" in the recap-only edition. Every action is a call into one of the recap's controllers or
// into the desktop. Main thread only.
class ChatterfoldPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *generator READ generatorObject CONSTANT)
    Q_PROPERTY(QObject *preview READ previewObject CONSTANT)
    Q_PROPERTY(QObject *lobby READ lobbyObject CONSTANT)
    // "lobby" or "story": the story once the generator is done, the lobby otherwise.
    Q_PROPERTY(QString face READ face NOTIFY faceChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY faceChanged)
    // Whether this build can show the story page; without it the story face says so.
    Q_PROPERTY(bool previewAvailable READ previewAvailable CONSTANT)
    Q_PROPERTY(bool includeNames READ includeNames WRITE setIncludeNames NOTIFY includeNamesChanged)
    Q_PROPERTY(bool deepReadEnabled READ deepReadEnabled NOTIFY deepReadEnabledChanged)
    Q_PROPERTY(bool showingDeepRead READ showingDeepRead NOTIFY showingDeepReadChanged)
    Q_PROPERTY(bool continueSetupVisible READ continueSetupVisible NOTIFY continueSetupVisibleChanged)
    // Share and Export are offered only while no share or export is under way or being reported.
    Q_PROPERTY(bool fileActionsEnabled READ fileActionsEnabled NOTIFY previewStatusChanged)
    Q_PROPERTY(bool statusVisible READ statusVisible NOTIFY previewStatusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY previewStatusChanged)
    // The fixed toolbar buttons, in order: maps with "id", "title", "symbol" and "prominent".
    Q_PROPERTY(QVariantList toolbarActions READ toolbarActions CONSTANT)
    Q_PROPERTY(QString deepReadToggleTitle READ deepReadToggleTitle NOTIFY showingDeepReadChanged)
    Q_PROPERTY(QString deepReadToggleSymbol READ deepReadToggleSymbol NOTIFY showingDeepReadChanged)
    Q_PROPERTY(QString deepReadToggleTooltip READ deepReadToggleTooltip NOTIFY showingDeepReadChanged)
    Q_PROPERTY(QString deepReadToggleAccessibleName READ deepReadToggleAccessibleName NOTIFY showingDeepReadChanged)
public:
    struct Dependencies {
        ChatterfoldGeneratorController *generator = nullptr;
        ChatterfoldPreviewController *preview = nullptr;
        const ChatterfoldPreviewExportController *exports = nullptr;
        Defaults *defaults = nullptr; // the lobby's names choice; none: included, not remembered
        FeatureFlagStore *flags = nullptr; // none: Deep Read hidden
        SettingsStore *settings = nullptr; // none: the full edition
        FileShare *fileShare = nullptr; // shows the page in the file manager
        UrlOpener *urlOpener = nullptr; // opens the page in the browser
        AnalyticsClient *analytics = nullptr; // none: the shared client
        // Runs first each time the pane comes on screen (hands the usage ledger to Deep Read).
        std::function<void()> onAppear;
        // Opens the first-run window.
        std::function<void()> openOnboarding;
        // The lobby's Messages access card; may be null.
        QObject *accessGate = nullptr;
        // The host name of the recap's public web page, for the cover card's kicker; may be empty.
        QString publicPageHost;
        // Whether the story page can be shown in this run (the web engine is there).
        bool previewAvailable = false;
    };

    explicit ChatterfoldPaneModel(Dependencies dependencies, QObject *parent = nullptr);
    ~ChatterfoldPaneModel() override;

    [[nodiscard]] QObject *generatorObject() const;
    [[nodiscard]] QObject *previewObject() const;
    [[nodiscard]] QObject *lobbyObject() const;
    [[nodiscard]] ChatterfoldLobbyModel *lobby() const { return m_lobby; }
    [[nodiscard]] QString face() const;
    [[nodiscard]] QUrl pageUrl() const;
    [[nodiscard]] bool previewAvailable() const { return m_deps.previewAvailable; }
    [[nodiscard]] bool includeNames() const;
    void setIncludeNames(bool include);
    [[nodiscard]] bool deepReadEnabled() const { return m_deepReadEnabled; }
    [[nodiscard]] bool showingDeepRead() const { return m_showingDeepRead; }
    [[nodiscard]] bool continueSetupVisible() const;
    [[nodiscard]] bool fileActionsEnabled() const;
    [[nodiscard]] bool statusVisible() const;
    [[nodiscard]] QColor statusColor() const;
    [[nodiscard]] QVariantList toolbarActions() const;
    [[nodiscard]] QString deepReadToggleTitle() const;
    [[nodiscard]] QString deepReadToggleSymbol() const;
    [[nodiscard]] QString deepReadToggleTooltip() const;
    [[nodiscard]] QString deepReadToggleAccessibleName() const;

    // The pane came on screen: the appear hook, then an earlier story is shown if the generator is
    // idle and a page is on disk.
    Q_INVOKABLE void appear();
    // The lobby's generate button.
    Q_INVOKABLE void generate();
    // A toolbar button by its id ("exit", "share", "export", "showInFinder", "openInBrowser").
    Q_INVOKABLE void trigger(const QString &actionId);
    Q_INVOKABLE void toggleDeepRead();
    Q_INVOKABLE void continueSetup();
    // One interaction the story page reported ("loaded", "advance", "share", "share_all",
    // "toggle_window"): one analytics capture.
    Q_INVOKABLE void reportInteraction(const QString &action);

signals:
    void includeNamesChanged();
    void faceChanged();
    void deepReadEnabledChanged();
    void showingDeepReadChanged();
    void continueSetupVisibleChanged();
    void previewStatusChanged();
    // The story face should scroll to "deepRead" or back to "story" (eased over 0.3 s).
    void scrollRequested(const QString &anchor);

private:
    void updateDeepReadEnabled();
    void generatorStateChanged();
    void setShowingDeepRead(bool showing);
    [[nodiscard]] AnalyticsClient &analytics() const;

    Dependencies m_deps;
    bool m_deepReadEnabled = false;
    bool m_showingDeepRead = false;
    ChatterfoldLobbyModel *m_lobby = nullptr;
};

} // namespace zarvo
