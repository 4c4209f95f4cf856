#pragma once

#include "labs/keeptabs/ArcadeAsteroidsModel.h"
#include "labs/keeptabs/KeepTabsScreenPolicy.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>

namespace zarvo {

class Clock;
class Defaults;
class KeepTabsController;
class KeepTabsStore;
class Scheduler;

// What the Didov screen draws, derived afresh from the controller and the store on every change:
// the ranked rows, the hero's markers and counts, the fresh recommendations; and the screen's own
// view state (the in-touch disclosure and its sort). It also makes the hero's game and hands a
// person to the Messages pane.
class KeepTabsPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controllerObject CONSTANT)
    Q_PROPERTY(QObject *store READ storeObject CONSTANT)
    Q_PROPERTY(QVariantList attention READ attention NOTIFY changed)
    Q_PROPERTY(QVariantList inTouch READ inTouch NOTIFY changed)
    Q_PROPERTY(QVariantList markers READ markers NOTIFY changed)
    Q_PROPERTY(QVariantList freshRecommendations READ freshRecommendations NOTIFY changed)
    Q_PROPERTY(int dueCount READ dueCount NOTIFY changed)
    Q_PROPERTY(int orbitCount READ orbitCount NOTIFY changed)
    Q_PROPERTY(int recommendedCount READ recommendedCount NOTIFY changed)
    Q_PROPERTY(bool showInTouch READ showInTouch WRITE setShowInTouch NOTIFY changed)
    // "alphabetical" or "frequency".
    Q_PROPERTY(QString inTouchSort READ inTouchSort WRITE setInTouchSort NOTIFY changed)
    // [{days, label}] in picker order.
    Q_PROPERTY(QVariantList frequencies READ frequencies CONSTANT)
public:
    struct Dependencies {
        KeepTabsController *controller = nullptr;
        KeepTabsStore *store = nullptr;
        Defaults *defaults = nullptr;
        Scheduler *scheduler = nullptr; // the game's tick and the current time
        // Asks the Messages pane to open the conversation with these handles and shows it.
        std::function<void(const QStringList &handles)> openConversation;
    };

    explicit KeepTabsPaneModel(Dependencies dependencies, QObject *parent = nullptr);

    [[nodiscard]] QVariantList attention() const;
    [[nodiscard]] QVariantList inTouch() const;
    [[nodiscard]] QVariantList markers() const;
    [[nodiscard]] QList<ArcadeOrbitMarker> heroMarkers() const;
    [[nodiscard]] QVariantList freshRecommendations() const;
    [[nodiscard]] int dueCount() const;
    [[nodiscard]] int orbitCount() const;
    [[nodiscard]] int recommendedCount() const;
    [[nodiscard]] bool showInTouch() const { return m_showInTouch; }
    void setShowInTouch(bool on);
    [[nodiscard]] QString inTouchSort() const;
    void setInTouchSort(const QString &sort);
    [[nodiscard]] QVariantList frequencies() const;

    // A fresh game for one hero, owned by `owner`.
    Q_INVOKABLE zarvo::ArcadeAsteroidsModel *createGame(QObject *owner);
    // The game's friends become the markers on show.
    Q_INVOKABLE void syncFriends(zarvo::ArcadeAsteroidsModel *game) const;
    Q_INVOKABLE void openConversation(const QString &handle);
    Q_INVOKABLE int nearestFrequency(int days) const;
    Q_INVOKABLE QString frequencyLabel(int days) const;
    Q_INVOKABLE QString quietLabel(const QVariant &lastContactedDays) const;
    Q_INVOKABLE QString terseAgo(int days) const;
    Q_INVOKABLE QString arcadeLabel(const QString &name) const;

signals:
    void changed();

private:
    [[nodiscard]] KeepTabsScreenPolicy::Ranked ranked() const;
    [[nodiscard]] std::optional<QList<KeepTabsRecommendation>> fresh() const;
    [[nodiscard]] QVariantMap row(const KeepTabsEntry &entry) const;
    [[nodiscard]] QDateTime now() const;
    QObject *controllerObject() const;
    QObject *storeObject() const;

    Dependencies m_deps;
    bool m_showInTouch = false;
    KeepTabsScreenPolicy::InTouchSort m_sort = KeepTabsScreenPolicy::InTouchSort::alphabetical;
};

} // namespace zarvo
