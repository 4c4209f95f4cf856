#pragma once

#include "console/ConsoleRouting.h"
#include "console/ConsoleToolPolicy.h"
#include "console/HistoryFeedModel.h"
#include "console/RailHoverMachine.h"
#include "console/RailRowsModel.h"
#include "console/SchedulePaneModel.h"

#include <QMap>
#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace zarvo {

class ConsoleDrafts;
class ConsoleNavigation;
class Defaults;
class FeatureFlagStore;
class RelativeTimeTicker;
class Scheduler;
class SettingsStore;
class UrlOpener;

// The console window's state for its views: the selection and the pane it routes to, the rows of
// the icon rail with their counts and marks, edit mode's show, hide and reorder, the rail's hover
// machine, the brand mark's picture, the appearance choice, the help menu's actions, and the
// History and Schedule panes' models. Everything is computed afresh from the shared stores on
// every change they publish. Main thread.
class ConsoleController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ConsoleController is created by the application")
    // The raw selection and the normalised one, as ConsoleItem descriptions.
    Q_PROPERTY(QString selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(QString normalizedSelection READ normalizedSelection NOTIFY selectionChanged)
    // The pane on show: "messages", "drafts", ..., "tool"; for a tool, its id, title and symbol.
    Q_PROPERTY(QString pane READ pane NOTIFY routeChanged)
    Q_PROPERTY(QString paneToolId READ paneToolId NOTIFY routeChanged)
    Q_PROPERTY(QString paneTitle READ paneTitle NOTIFY routeChanged)
    Q_PROPERTY(QString paneSymbol READ paneSymbol NOTIFY routeChanged)
    Q_PROPERTY(QString paneSummary READ paneSummary NOTIFY routeChanged)
    // The rail: rows above the flexible gap, each a map with type "row" or "separator"; a row has
    // item, title, help, symbol, badge, amber, attention. The edit rows: id, item, title,
    // sidebarTitle, symbol, shown. The Settings row on its own.
    Q_PROPERTY(QVariantList railRows READ railRows NOTIFY railChanged)
    // The same rows as a model that changes them in place: what the rail draws.
    Q_PROPERTY(QAbstractItemModel *railModel READ railModel CONSTANT)
    Q_PROPERTY(QVariantList labEditRows READ labEditRows NOTIFY railChanged)
    Q_PROPERTY(QVariantMap settingsRow READ settingsRow NOTIFY railChanged)
    Q_PROPERTY(zarvo::RailHoverMachine *rail READ rail CONSTANT)
    Q_PROPERTY(
        QString draggingToolID READ draggingToolID WRITE setDraggingToolID NOTIFY draggingToolIDChanged)
    Q_PROPERTY(QString brandImageName READ brandImageName NOTIFY selectionChanged)
    Q_PROPERTY(QString operatorAppearance READ operatorAppearance WRITE setOperatorAppearance NOTIFY
            operatorAppearanceChanged)
    Q_PROPERTY(bool aiConnectorEnabled READ aiConnectorEnabled WRITE setAiConnectorEnabled NOTIFY railChanged)
    // Panes that other areas supply, by pane name ("messages", "drafts", ...) and for a tool's pane
    // by its tool id ("keepTabs", ...): the QML file to load and the object handed to it as its
    // `model` property.
    Q_PROPERTY(QVariantMap paneSources READ paneSources CONSTANT)
    Q_PROPERTY(QVariantMap paneModels READ paneModels CONSTANT)
    // Per pane, the further initial properties of its view.
    Q_PROPERTY(QVariantMap paneProperties READ paneProperties CONSTANT)
    // The tools' introduction cards, by tool id: the QML file of each.
    Q_PROPERTY(QVariantMap introSources READ introSources CONSTANT)
    // The About box over the console, opened from the Help menu.
    Q_PROPERTY(bool aboutShown READ aboutShown NOTIFY aboutShownChanged)
    // "Version <version> (<build>)", or without the parenthesis when the build is unknown.
    Q_PROPERTY(QString aboutVersion READ aboutVersion CONSTANT)
    // The run's scheduling state: an object with a `schedulingPausedNotice` text; may be none.
    Q_PROPERTY(QObject *scheduling READ scheduling CONSTANT)

public:
    struct Options {
        ConsoleNavigation *nav = nullptr;
        SettingsStore *settings = nullptr;
        FeatureFlagStore *featureFlags = nullptr; // none: every flag at its built-in default
        ConsoleDrafts *drafts = nullptr;
        Defaults *defaults = nullptr; // "operatorAppearance", "aiConnectorEnabled", "labToolOrder"
        Scheduler *scheduler = nullptr;
        UrlOpener *urlOpener = nullptr; // none: the help links open nothing
        SchedulePaneModel::SendFunction send;
        // The History feed's reader; none: the feed under `home`.
        HistoryFeedModel::Loader historyLoader;
        // The run's beat of relative times, which the History rows age by; none: they keep the
        // words of their last load.
        RelativeTimeTicker *relativeTimes = nullptr;
        QString home;
        QString appVersion = QStringLiteral("dev");
        QString appBuild; // the build number; empty when unknown
        std::function<void(const QString &feature)> trackFeatureViewed;
        std::function<void(const QString &windowId)> openWindow;
        // Brings the application to the front as the About box opens.
        std::function<void()> showAbout;
        // The Settings row's mark: the iMessage reader service crash-looping or stopped, and the
        // WhatsApp service asking for the user. Re-read on refreshAttention().
        std::function<bool()> imessageServiceDown;
        std::function<bool()> whatsappNeedsAttention;
        // The automation store: its "enabledCount" and "pendingApprovalCount" properties, read
        // when present; their change signals refresh the rail.
        QObject *automationStore = nullptr;
        // Says whether scheduled sends run in this launch ("schedulingPausedNotice").
        QObject *scheduling = nullptr;
        // Panes supplied by other areas, by pane name, and a tool's pane by its tool id (all tools
        // share the pane name "tool"): every pane not named here shows the console's own pane or a
        // placeholder naming its tool. The models must outlive the
        // controller's views.
        struct Pane {
            QUrl source;
            QObject *model = nullptr;
            // Further initial properties of the pane's view: the permission pieces it hosts.
            QVariantMap properties;
        };
        QMap<QString, Pane> panes;
        // The introduction cards of tools, by tool id: the QML file of a component that takes
        // `actions` ({ onContinue, onCancel }, two functions without arguments). No host shows
        // them yet; the gallery and the view tests do.
        QMap<QString, QUrl> intros;
    };

    explicit ConsoleController(Options options, QObject *parent = nullptr);
    ~ConsoleController() override;

    static constexpr const char *kAppearanceKey = "operatorAppearance";
    static constexpr const char *kAIConnectorKey = "aiConnectorEnabled";
    static constexpr const char *kLabToolOrderKey = "labToolOrder";

    [[nodiscard]] QString selection() const;
    [[nodiscard]] QObject *scheduling() const { return m_options.scheduling; }
    [[nodiscard]] QString normalizedSelection() const;
    [[nodiscard]] ConsoleItem normalizedItem() const;
    [[nodiscard]] ConsoleRoute route() const;
    [[nodiscard]] QString pane() const { return toString(route().pane); }
    [[nodiscard]] QString paneToolId() const;
    [[nodiscard]] QString paneTitle() const;
    [[nodiscard]] QString paneSymbol() const;
    [[nodiscard]] QString paneSummary() const;

    [[nodiscard]] ConsoleToolInputs toolInputs() const;
    [[nodiscard]] QVariantList railRows() const;
    [[nodiscard]] RailRowsModel *railModel() const { return m_railModel.get(); }
    [[nodiscard]] QVariantList labEditRows() const;
    [[nodiscard]] QVariantMap settingsRow() const;
    [[nodiscard]] RailHoverMachine *rail() const { return m_rail.get(); }
    [[nodiscard]] QString draggingToolID() const { return m_draggingToolID; }
    void setDraggingToolID(const QString &id);
    [[nodiscard]] QString brandImageName() const;
    [[nodiscard]] QString operatorAppearance() const;
    void setOperatorAppearance(const QString &appearance);
    [[nodiscard]] bool aiConnectorEnabled() const;
    void setAiConnectorEnabled(bool enabled);
    [[nodiscard]] QString labToolOrderRaw() const;
    [[nodiscard]] QVariantMap paneSources() const;
    [[nodiscard]] QVariantMap paneModels() const;
    [[nodiscard]] QVariantMap paneProperties() const;
    [[nodiscard]] QVariantMap introSources() const;

    // Sets the selection to the item a description names.
    Q_INVOKABLE void select(const QString &item);
    // Shows or hides a tool; hiding the tool on show switches to Messages.
    Q_INVOKABLE void setToolEnabled(const QString &toolId, bool enabled);
    // Moves the dragged lab tool onto the target's place and saves the order.
    Q_INVOKABLE void moveLabTool(const QString &dragged, const QString &target);
    // A drag over an edit row: moves the dragged tool there when one is being dragged.
    Q_INVOKABLE void dragEntered(const QString &target);
    Q_INVOKABLE void dropped() { setDraggingToolID({}); }

    // The console came on screen: opens the first-run window when due, normalises the selection
    // and reports the feature on show.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void refreshAttention() { emit railChanged(); }
    // Makes the window follow the appearance choice ("system" follows the desktop).
    Q_INVOKABLE void bindWindowAppearance(QQuickWindow *window);

    // Help menu.
    Q_INVOKABLE void openHelpAndSupport();
    Q_INVOKABLE void sendFeedback();
    Q_INVOKABLE void reportBug();
    // Opens the About box (and brings the application to the front); dismissAbout() closes it.
    Q_INVOKABLE void showAbout();
    Q_INVOKABLE void dismissAbout();
    [[nodiscard]] bool aboutShown() const { return m_aboutShown; }
    [[nodiscard]] QString aboutVersion() const;
    [[nodiscard]] static QString supportAddress();
    // mailto:<support address>?subject=<subject>, or an empty URL when the parts make none.
    [[nodiscard]] static QUrl supportEmailURL(const QString &subject);

    // Models of the two panes; each call gives a fresh one owned by `owner` (the pane's item).
    Q_INVOKABLE zarvo::HistoryFeedModel *createHistoryModel(QObject *owner);
    Q_INVOKABLE zarvo::SchedulePaneModel *createScheduleModel(QObject *owner);

signals:
    void selectionChanged();
    void routeChanged();
    void railChanged();
    void draggingToolIDChanged();
    void operatorAppearanceChanged();
    void aboutShownChanged();

private:
    void onSelectionChanged();
    void normalizeSelectionForCurrentMode();
    void reportFeature();
    [[nodiscard]] QVariantMap row(const QString &item, const QString &title, const QString &help,
        const QString &symbol, int badge = 0, bool amber = false, bool attention = false) const;
    [[nodiscard]] bool settingsNeedsAttention() const;

    Options m_options;
    std::unique_ptr<RailHoverMachine> m_rail;
    std::unique_ptr<RailRowsModel> m_railModel = std::make_unique<RailRowsModel>();
    QString m_draggingToolID;
    bool m_aboutShown = false;
};

} // namespace zarvo
