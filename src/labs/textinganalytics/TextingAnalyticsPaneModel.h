#pragma once

#include "core/Scheduler.h"
#include "labs/textinganalytics/TextingAnalyticsCacheNaming.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace zarvo {

class PrecogPanelModel;
class RelativeTimeTicker;
class TextingAnalyticsController;
class UrlOpener;

// The analytics dashboard's state for its view: the filters (window, custom days, person or
// thread, comparison, names) with the one-line summary, the debounced request after each change
// (350 ms after the last one, on the scheduler), the refresh action, the controller's state, the
// report as view data, and the three equality-gated chart panels. The first request is made when
// the pane first appears; later appearances do nothing. The report's age ("Generated 5 minutes
// ago") is its own property, told again on each beat of the ticker that finds it reading
// differently, so the report's panels are not built again for it. Main thread only.
class TextingAnalyticsPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controllerObject CONSTANT)
    Q_PROPERTY(QStringList windowKinds READ windowKinds CONSTANT)
    Q_PROPERTY(QString windowKind READ windowKind WRITE setWindowKind NOTIFY settingsChanged)
    Q_PROPERTY(QDateTime customStartDate READ customStartDate WRITE setCustomStartDate NOTIFY settingsChanged)
    Q_PROPERTY(QDateTime customEndDate READ customEndDate WRITE setCustomEndDate NOTIFY settingsChanged)
    Q_PROPERTY(bool includeNames READ includeNames WRITE setIncludeNames NOTIFY settingsChanged)
    Q_PROPERTY(QString threadFilter READ threadFilter WRITE setThreadFilter NOTIFY settingsChanged)
    Q_PROPERTY(bool comparePrevious READ comparePrevious WRITE setComparePrevious NOTIFY settingsChanged)
    Q_PROPERTY(bool compareEnabled READ compareEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QString compareTooltip READ compareTooltip NOTIFY settingsChanged)
    Q_PROPERTY(QString filterSummary READ filterSummary NOTIFY settingsChanged)
    // What the result area shows: "idle", "generating", "done" or "failed".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    // Whether an engine run is going (Refresh stays off), also behind a cached report shown.
    Q_PROPERTY(bool generating READ generating NOTIFY stateChanged)
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY stateChanged)
    // The label of the failure's settings button; empty: no button (no privacy settings here).
    Q_PROPERTY(QString failureSettingsButton READ failureSettingsButton NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap report READ report NOTIFY reportChanged)
    // "Generated locally", "Generated 5 minutes ago"; empty without a report.
    Q_PROPERTY(QString generatedText READ generatedText NOTIFY generatedTextChanged)
    Q_PROPERTY(QObject *trendPanel READ trendPanel CONSTANT)
    Q_PROPERTY(QObject *rhythmPanel READ rhythmPanel CONSTANT)
    Q_PROPERTY(QObject *hoursPanel READ hoursPanel CONSTANT)
public:
    static constexpr qint64 kRefreshDebounceMs = 350;

    struct Dependencies {
        TextingAnalyticsController *controller = nullptr;
        Scheduler *scheduler = nullptr;
        UrlOpener *urlOpener = nullptr; // the folder is opened through it when no file manager answers
        // Shows one file selected in the file manager; none: over D-Bus.
        std::function<bool(const QString &)> showInFileManager;
        // The beat the report's age follows; none: it moves with the next report.
        RelativeTimeTicker *ticker = nullptr;
    };

    explicit TextingAnalyticsPaneModel(Dependencies dependencies, QObject *parent = nullptr);
    ~TextingAnalyticsPaneModel() override;

    [[nodiscard]] TextingAnalyticsRequest currentRequest() const;

    [[nodiscard]] QObject *controllerObject() const;
    [[nodiscard]] QStringList windowKinds() const;
    [[nodiscard]] QString windowKind() const;
    void setWindowKind(const QString &kind);
    [[nodiscard]] QDateTime customStartDate() const { return m_customStart; }
    void setCustomStartDate(const QDateTime &date);
    [[nodiscard]] QDateTime customEndDate() const { return m_customEnd; }
    void setCustomEndDate(const QDateTime &date);
    [[nodiscard]] bool includeNames() const { return m_includeNames; }
    void setIncludeNames(bool on);
    [[nodiscard]] QString threadFilter() const { return m_threadFilter; }
    void setThreadFilter(const QString &text);
    [[nodiscard]] bool comparePrevious() const { return m_comparePrevious; }
    void setComparePrevious(bool on);
    [[nodiscard]] bool compareEnabled() const;
    [[nodiscard]] QString compareTooltip() const;
    [[nodiscard]] QString filterSummary() const;
    [[nodiscard]] QString state() const;
    [[nodiscard]] bool generating() const;
    [[nodiscard]] QString failureReason() const;
    [[nodiscard]] QString failureSettingsButton() const;
    [[nodiscard]] const QVariantMap &report() const { return m_report; }
    [[nodiscard]] QString generatedText() const;
    [[nodiscard]] QObject *trendPanel() const;
    [[nodiscard]] QObject *rhythmPanel() const;
    [[nodiscard]] QObject *hoursPanel() const;
    [[nodiscard]] PrecogPanelModel *trendPanelModel() const { return m_trend; }
    [[nodiscard]] PrecogPanelModel *rhythmPanelModel() const { return m_rhythm; }
    [[nodiscard]] PrecogPanelModel *hoursPanelModel() const { return m_hours; }

    // The first appearance asks for a report (cached or new); later ones do nothing.
    Q_INVOKABLE void appeared();
    // Runs the engine now for the current settings, even when a cached report matches.
    Q_INVOKABLE void refresh();
    // Shows the report's file in the file manager, or opens its folder.
    Q_INVOKABLE void revealJson();

signals:
    void settingsChanged();
    void stateChanged();
    void reportChanged();
    // With every new report, and when its age reads differently on a beat.
    void generatedTextChanged();

private:
    void scheduleRefresh();
    void controllerChanged();
    void rebuildReport();
    [[nodiscard]] QDateTime now() const;

    Dependencies m_deps;
    int m_windowKind = 1; // past year
    QDateTime m_customStart;
    QDateTime m_customEnd;
    bool m_includeNames = true;
    QString m_threadFilter;
    bool m_comparePrevious = false;
    bool m_didRequestInitial = false;
    TimerId m_refreshTimer;
    QVariantMap m_report;
    PrecogPanelModel *m_trend;
    PrecogPanelModel *m_rhythm;
    PrecogPanelModel *m_hours;
};

} // namespace zarvo
