#pragma once

#include "core/Scheduler.h"
#include "services/ContactMatch.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace zarvo {

// The name search behind a search field: typing settles for a pause before one address-book
// query runs off the main thread, and only the newest query's answer is ever published. A
// trimmed query shorter than two characters clears the list at once and asks nothing; otherwise
// the earlier matches stay on show until a newer search delivers. While inactive (the field is
// not on screen) nothing runs and late answers are dropped; becoming active searches again for
// the query then held. Main thread only; the Scheduler must outlive it.
class DebouncedContactSearch : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // [{id, name, bestHandle, hasHandle}] in the search's order.
    Q_PROPERTY(QVariantList matches READ matchesForView NOTIFY matchesChanged)
    // The query is long enough to search and nothing matches (also during the pause).
    Q_PROPERTY(bool noMatches READ noMatches NOTIFY matchesChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    static constexpr qint64 kDefaultPauseMs = 250;
    static constexpr int kMinimumQueryLength = 2;

    using Search = std::function<QList<ContactMatch>(const QString &query, int limit)>;
    using Runner = std::function<void(std::function<void()>)>;

    struct Options {
        // Blocking; runs on the runner's thread. Unset: no matches.
        Search search;
        int limit = 8;
        qint64 pauseMs = kDefaultPauseMs;
        // Runs a job off the main thread; unset: the application's pool.
        Runner runInBackground;
    };

    DebouncedContactSearch(Scheduler &scheduler, Options options, QObject *parent = nullptr);
    ~DebouncedContactSearch() override;

    // The id a match is known by in lists: its handle, "|" and its name.
    [[nodiscard]] static QString matchId(const ContactMatch &match);

    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] const QList<ContactMatch> &matches() const { return m_matches; }
    [[nodiscard]] QVariantList matchesForView() const;
    [[nodiscard]] bool noMatches() const;
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active);
    // Whether a pause or a query is under way for the current text.
    [[nodiscard]] bool isPending() const;

    // The match listed under `id`, if any.
    [[nodiscard]] std::optional<ContactMatch> match(const QString &id) const;
    // Empties the query and the list.
    Q_INVOKABLE void clear();

signals:
    void queryChanged();
    void matchesChanged();
    void activeChanged();

private:
    void restart();
    void runQuery(quint64 token, const QString &trimmed);
    void deliver(quint64 token, const QList<ContactMatch> &matches);
    void cancelPause();

    Scheduler &m_scheduler;
    Options m_options;
    QString m_query;
    QList<ContactMatch> m_matches;
    bool m_active = true;
    quint64 m_token = 0;
    quint64 m_running = 0; // the token of the query under way, 0 when none
    TimerId m_pause;
};

} // namespace zarvo
