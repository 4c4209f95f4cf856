#pragma once

#include "conversations/DraftThread.h"
#include "review/DraftQueueBuilder.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace zarvo {

class Clock;
class DraftStore;
class DraftThreadRowsModel;
class Formatters;
class RelativeTimeTicker;
class ReviewBubbleHost;

// The Drafts page: the conversations with drafts waiting for review (scheduled drafts and the
// composer's own autosave drafts left out), the selection and the selected thread's detail.
// Nothing of it is worked out until the page is first read or something connects to `changed`
// or `detailChanged`: it is then worked out at once, before that read returns, and follows the
// store's publications from then on. Only the conversations whose drafts changed are worked out
// again, their rows change in place, and the detail changes only when the selected
// conversation does, or on a beat of the ticker that finds its sent bubbles' times ("Sent 5 min.
// ago", "Today at 9:05 AM") reading differently. Times are read against the given clock.
class DraftsPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList threads READ threads NOTIFY changed)
    // The same rows as a list model that changes row by row (what the page's list shows).
    Q_PROPERTY(QObject *threadRows READ threadRows CONSTANT)
    Q_PROPERTY(QString selectedThreadId READ selectedThreadId NOTIFY changed)
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(QString refreshError READ refreshError NOTIFY refreshErrorChanged)
    // The files and folders the last read left out, one sentence each, for the notice above the
    // conversations; empty once the user closed the notice, until something new is left out.
    Q_PROPERTY(QStringList refreshNotices READ refreshNotices NOTIFY refreshErrorChanged)
    // The same sentences whether or not the notice was closed, for the Drafts page.
    Q_PROPERTY(QStringList allRefreshNotices READ allRefreshNotices NOTIFY refreshErrorChanged)
    // False until the store's first read of the folders is published: the page then says so
    // instead of claiming that no draft waits.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QObject *host READ host CONSTANT)
    // What lays the compose sheet over the page (none: no sheet shows).
    Q_PROPERTY(QObject *composePresenter READ composePresenter CONSTANT)

public:
    // Presents the compose sheet; none: the compose buttons do nothing.
    using ComposeHook = std::function<void()>;

    DraftsPaneModel(DraftStore &store, const Clock &clock, ReviewBubbleHost *host, ComposeHook compose = {},
        RelativeTimeTicker *ticker = nullptr, QObject *parent = nullptr);

    // The queue of a list of drafts at `now`, grouped into threads.
    [[nodiscard]] static QList<DraftThread> queueThreads(const DraftList &drafts, const QDateTime &now);
    [[nodiscard]] static QString monogram(const QString &displayName);
    [[nodiscard]] static QString rowAccessibleName(const DraftThread &thread);
    [[nodiscard]] static QString threadLabel(const DraftThread &thread);
    [[nodiscard]] static QString contextEmptyReason(const DraftThread &thread);
    // The detail's transcript in order, one entry a row (what its list builds as rows come into
    // view): the empty-context line or each context message, each sent draft, the divider, each
    // waiting draft. Each entry has a "kind" ("emptyContext", "context", "sent", "divider",
    // "pending") and a "key" ("empty-context", "context-<i>", "sent-<id>", "divider", the id).
    [[nodiscard]] static QVariantList transcriptItems(const QVariantList &context,
        const QString &contextEmptyReason, const QVariantList &sent, bool showDivider,
        const QStringList &pendingIds);

    [[nodiscard]] QVariantList threads() const;
    [[nodiscard]] QObject *threadRows() const;
    // The queue as the page shows it now.
    [[nodiscard]] const QList<DraftThread> &queue() const;
    // Whether the page has been worked out (it has been read or listened to).
    [[nodiscard]] bool built() const { return m_built; }
    [[nodiscard]] QString selectedThreadId() const;
    [[nodiscard]] QVariantMap detail() const;
    [[nodiscard]] QString refreshError() const;
    [[nodiscard]] QStringList refreshNotices() const;
    [[nodiscard]] QStringList allRefreshNotices() const;
    [[nodiscard]] bool loaded() const;
    [[nodiscard]] QObject *host() const;
    [[nodiscard]] QObject *composePresenter() const { return m_composePresenter; }
    // Set once, before the page is shown.
    void setComposePresenter(QObject *presenter) { m_composePresenter = presenter; }

    Q_INVOKABLE void select(const QString &threadId);
    // Closes the notice of what was left out until a load leaves out something not in it now.
    Q_INVOKABLE void dismissRefreshNotices();
    Q_INVOKABLE void compose();
    // A draft the compose sheet staged: its conversation becomes the selection.
    void onCreated(const Draft &draft);

signals:
    // Once per publication that changed the page, and on a new selection.
    void changed();
    void detailChanged();
    void refreshErrorChanged();
    void loadedChanged();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    // Works the page out the first time it is wanted; silent, as nobody has seen it before.
    void ensureBuilt() const;
    void rebuild();
    // `announce`: emit what changed (not on the first build).
    void applySelection(bool threadsChanged, bool announce = true);
    void retellRelativeTimes();
    [[nodiscard]] const DraftThread *selectedThread() const;
    [[nodiscard]] static QVariantMap rowFor(const DraftThread &thread, bool selected);
    [[nodiscard]] static QVariantMap detailFor(const DraftThread *thread, const Formatters &formatters, const QDateTime &now);

    DraftStore &m_store;
    const Clock &m_clock;
    ReviewBubbleHost *m_host;
    ComposeHook m_compose;
    QObject *m_composePresenter = nullptr;
    // What the user closed the notice on; it stays closed while every notice is among these.
    QStringList m_dismissedNotices;
    DraftQueueBuilder m_builder;
    DraftThreadRowsModel *m_rows;
    // One row per thread id, made again only when its thread changes or its selection does.
    QHash<QString, QVariantMap> m_rowCache;
    QVariantMap m_detail;
    QString m_selected;
    QString m_shownSelection; // the thread whose rows and detail show as selected
    QString m_shownRefreshError;
    bool m_built = false;
};

} // namespace zarvo
