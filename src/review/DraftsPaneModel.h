#pragma once

#include "conversations/DraftThread.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace zarvo {

class Clock;
class DraftStore;
class ReviewBubbleHost;

// The Drafts page: the conversations with drafts waiting for review (scheduled drafts and the
// composer's own autosave drafts left out), the selection and the selected thread's detail.
// Worked out afresh from the store's published drafts on every publication.
class DraftsPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList threads READ threads NOTIFY changed)
    Q_PROPERTY(QString selectedThreadId READ selectedThreadId NOTIFY changed)
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY changed)
    Q_PROPERTY(QString refreshError READ refreshError NOTIFY changed)
    Q_PROPERTY(QObject *host READ host CONSTANT)
    // What lays the compose sheet over the page (none: no sheet shows).
    Q_PROPERTY(QObject *composePresenter READ composePresenter CONSTANT)

public:
    // Presents the compose sheet; none: the compose buttons do nothing.
    using ComposeHook = std::function<void()>;

    DraftsPaneModel(DraftStore &store, const Clock &clock, ReviewBubbleHost *host, ComposeHook compose = {},
        QObject *parent = nullptr);

    // The queue of a list of drafts at `now`, grouped into threads.
    [[nodiscard]] static QList<DraftThread> queueThreads(const QList<Draft> &drafts, const QDateTime &now);
    [[nodiscard]] static QString monogram(const QString &displayName);
    [[nodiscard]] static QString rowAccessibleName(const DraftThread &thread);
    [[nodiscard]] static QString threadLabel(const DraftThread &thread);
    [[nodiscard]] static QString contextEmptyReason(const DraftThread &thread);

    [[nodiscard]] QVariantList threads() const;
    [[nodiscard]] QString selectedThreadId() const;
    [[nodiscard]] QVariantMap detail() const;
    [[nodiscard]] QString refreshError() const;
    [[nodiscard]] QObject *host() const;
    [[nodiscard]] QObject *composePresenter() const { return m_composePresenter; }
    // Set once, before the page is shown.
    void setComposePresenter(QObject *presenter) { m_composePresenter = presenter; }

    Q_INVOKABLE void select(const QString &threadId);
    Q_INVOKABLE void compose();
    // A draft the compose sheet staged: its conversation becomes the selection.
    void onCreated(const Draft &draft);

signals:
    void changed();

private:
    void rebuild();
    [[nodiscard]] const DraftThread *selectedThread() const;

    DraftStore &m_store;
    const Clock &m_clock;
    ReviewBubbleHost *m_host;
    ComposeHook m_compose;
    QObject *m_composePresenter = nullptr;
    QList<DraftThread> m_threads;
    QString m_selected;
};

} // namespace zarvo
