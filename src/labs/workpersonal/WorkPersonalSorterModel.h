#pragma once

#include "core/Scheduler.h"
#include "models/ContextMessage.h"
#include "workpersonal/WorkPersonalSortState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace zarvo {

class WorkPersonalStore;

// The one-by-one sorter sheet: the walk shared with the pane, the person on show with the
// recent messages loaded for them (each person at most once per opening, off the main thread),
// the AI hint, the file codename and the last-action flash that clears itself 0.8 s after its
// own action. Every filing is written to the store at once. Main thread only.
class WorkPersonalSorterModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged)
    Q_PROPERTY(bool introDone READ introDone NOTIFY introDoneChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY stateChanged)
    Q_PROPERTY(bool hasSortState READ hasSortState NOTIFY stateChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stateChanged)
    Q_PROPERTY(QString codename READ codename NOTIFY stateChanged)
    Q_PROPERTY(QString codenameReadout READ codenameReadout NOTIFY stateChanged)
    Q_PROPERTY(QString currentReadout READ currentReadout NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap current READ current NOTIFY currentChanged)
    // The digit field's seed: a hash of the codename (stable within a run).
    Q_PROPERTY(qint64 digitSeed READ digitSeed NOTIFY stateChanged)
    Q_PROPERTY(QString aiHint READ aiHint NOTIFY currentChanged)
    Q_PROPERTY(QString aiHintAccessible READ aiHintAccessible NOTIFY currentChanged)
    Q_PROPERTY(bool feedbackShown READ feedbackShown NOTIFY feedbackChanged)
    Q_PROPERTY(QString feedbackTitle READ feedbackTitle NOTIFY feedbackChanged)
    Q_PROPERTY(QString feedbackSymbol READ feedbackSymbol NOTIFY feedbackChanged)
    // The label's raw value, empty for skip and back (the view picks the colour).
    Q_PROPERTY(QString feedbackLabel READ feedbackLabel NOTIFY feedbackChanged)

public:
    struct Dependencies {
        WorkPersonalStore *store = nullptr;
        Scheduler *scheduler = nullptr;
        // The conversation's newest messages, oldest first; none when the read failed. Blocking.
        std::function<std::optional<QList<ContextMessage>>(const RecentComposeThread &thread, int limit)> loadContext;
        // Runs a job off the main thread; none: the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
    };

    static constexpr qint64 kFeedbackMs = 800;

    explicit WorkPersonalSorterModel(Dependencies dependencies, QObject *parent = nullptr);

    // Opens the sheet over a fresh walk: own state starts again.
    void present(WorkPersonalSortState state);
    // The pane's reload dropped the walk: the sheet shows its completion panel.
    void clearSortState();
    [[nodiscard]] const std::optional<WorkPersonalSortState> &sortState() const { return m_state; }

    [[nodiscard]] bool presented() const { return m_presented; }
    [[nodiscard]] bool introDone() const { return m_introDone; }
    [[nodiscard]] bool hasSortState() const { return m_state.has_value(); }
    [[nodiscard]] bool complete() const { return !m_state || m_state->isComplete(); }
    [[nodiscard]] bool canGoBack() const { return m_state && !m_state->history.isEmpty(); }
    [[nodiscard]] QString codename() const;
    [[nodiscard]] QString codenameReadout() const;
    [[nodiscard]] QString currentReadout() const;
    [[nodiscard]] QVariantMap current() const;
    [[nodiscard]] qint64 digitSeed() const;
    // The digit field's cell hashes for a size (see WorkPersonalPanePolicy::digitField).
    Q_INVOKABLE QVariantList digitField(double width, double height, double cell) const;
    [[nodiscard]] QString aiHint() const;
    [[nodiscard]] QString aiHintAccessible() const;
    [[nodiscard]] bool feedbackShown() const { return m_feedback.has_value(); }
    [[nodiscard]] QString feedbackTitle() const { return m_feedback ? m_feedback->title : QString(); }
    [[nodiscard]] QString feedbackSymbol() const { return m_feedback ? m_feedback->symbol : QString(); }
    [[nodiscard]] QString feedbackLabel() const { return m_feedback ? m_feedback->label : QString(); }

    // Files the current person under the label's raw value ("work" ... "spam").
    Q_INVOKABLE void apply(const QString &label);
    Q_INVOKABLE void skip();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void close();
    Q_INVOKABLE void finishIntro();

signals:
    void presentedChanged();
    void introDoneChanged();
    void stateChanged();
    void currentChanged();
    void feedbackChanged();
    // The walk moved (filed, skipped, back); the pane re-reads its status line.
    void sortStateChanged();

private:
    struct Feedback {
        quint64 id = 0;
        QString title;
        QString symbol;
        QString label;
    };
    void setState(std::optional<WorkPersonalSortState> state);
    void flash(const QString &title, const QString &symbol, const QString &label);
    void loadCurrentContext();
    [[nodiscard]] const RecentComposeThread *currentThread() const;

    Dependencies m_deps;
    std::optional<WorkPersonalSortState> m_state;
    bool m_presented = false;
    bool m_introDone = false;
    std::optional<Feedback> m_feedback;
    quint64 m_lastFeedbackId = 0;
    quint64 m_presentation = 0; // loads of an earlier opening land nowhere
    QHash<QString, QList<ContextMessage>> m_contextByID;
    QSet<QString> m_loadingIDs;
    QString m_lastCurrentID;
};

} // namespace zarvo
