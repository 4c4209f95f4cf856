#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace zarvo {

class AIUsageLedger;
class Clock;
class DeepReadController;
class Defaults;
class LabModelPreferences;
class RelativeTimeTicker;
class SettingsStore;

// What the Deep Read panel reads besides its controller: whether it is open (kept in the user
// defaults under "chatterfold.deepRead.expanded", open at first), the cost line of the lab's
// model, the age of the shown insights, whether the cards offer their tee-up links (the full
// edition only) and where those links lead. Main thread only.
class DeepReadPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controllerObject CONSTANT)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    // "Est. … per read" for the lab's model; empty without a saved key.
    Q_PROPERTY(QString costLine READ costLine NOTIFY costLineChanged)
    // "read " and the time since the insights were made; empty without insights.
    Q_PROPERTY(QString readAge READ readAge NOTIFY readAgeChanged)
    Q_PROPERTY(bool showsTeeUps READ showsTeeUps NOTIFY showsTeeUpsChanged)
    Q_PROPERTY(QString privacyLine READ privacyLine CONSTANT)

public:
    struct Dependencies {
        DeepReadController *controller = nullptr;
        Defaults *defaults = nullptr; // none: open, and not remembered
        const LabModelPreferences *preferences = nullptr; // none: no cost line
        SettingsStore *settings = nullptr; // none: the full edition
        AIUsageLedger *ledger = nullptr; // handed to the controller each time the panel shows
        const Clock *clock = nullptr; // none: the system clock
        // On each beat "read 5 min. ago" is told again when its words changed; none: it moves
        // with the next change.
        RelativeTimeTicker *ticker = nullptr;
        // Selects a console pane: "vadivozArire", or a tool id ("dontGhost", "textingAnalytics",
        // "workPersonal").
        std::function<void(const QString &item)> select;
    };

    static constexpr const char *kExpandedKey = "chatterfold.deepRead.expanded";

    explicit DeepReadPanelModel(Dependencies dependencies, QObject *parent = nullptr);
    ~DeepReadPanelModel() override;

    DeepReadController *controller() const { return m_deps.controller; }
    QObject *controllerObject() const;
    bool expanded() const;
    void setExpanded(bool expanded);
    QString costLine() const;
    QString readAge() const;
    bool showsTeeUps() const;
    QString privacyLine() const;

    // The panel came on screen: the controller gets the usage ledger, the texts are read again.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void toggleExpanded() { setExpanded(!expanded()); }
    // A tee-up link: selects its pane, in the full edition only. Nothing else is handed over.
    Q_INVOKABLE void openItem(const QString &item);

signals:
    void expandedChanged();
    void costLineChanged();
    void readAgeChanged();
    void showsTeeUpsChanged();

private:
    Dependencies m_deps;
    std::shared_ptr<const Clock> m_clock;
    bool m_expandedFallback = true;
};

} // namespace zarvo
