/*
 * Turns edits of a search text into at most one delayed background lookup and publishes its answer
 * on the main thread. Query and activity changes pass through restart(), which invalidates earlier
 * work and may arm the pause; the pause leads to runQuery(), the job to deliver(). The shared
 * state is m_token: restart() and clear() raise it, and a timer or answer holding an older value
 * is ignored. A running job is not interrupted, its result is merely dropped.
 */
#include "services/DebouncedContactSearch.h"

#include "core/Graphemes.h"
#include "core/PoolJob.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace zarvo {

namespace {

// What the reader sees as characters: a flag or an emoji with its modifiers counts once.
qsizetype characterCount(const QString &text)
{
    return Graphemes::count(text);
}

} // namespace

DebouncedContactSearch::DebouncedContactSearch(Scheduler &scheduler, Options options, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_options(std::move(options))
{
}

// The pending callback captures this, so it is withdrawn before the members go.
DebouncedContactSearch::~DebouncedContactSearch()
{
    cancelPause();
}

// A match without a handle still gets an id: name "Anna" alone gives "|Anna". Two matches equal in
// both parts share an id, and match() then returns the first.
QString DebouncedContactSearch::matchId(const ContactMatch &match)
{
    return match.bestHandle.value_or(QString()) + QLatin1Char('|') + match.name;
}

void DebouncedContactSearch::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    restart();
}

void DebouncedContactSearch::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    restart();
}

void DebouncedContactSearch::clear()
{
    const bool hadQuery = !m_query.isEmpty();
    m_query.clear();
    if (hadQuery)
        emit queryChanged();
    ++m_token;
    m_running = 0;
    cancelPause();
    if (!m_matches.isEmpty()) {
        m_matches.clear();
        emit matchesChanged();
    } else if (hadQuery) {
        // The list was empty already, but noMatches also depends on the query: after a fruitless
        // "zz" it turns from true to false here.
        emit matchesChanged();
    }
}

bool DebouncedContactSearch::isPending() const
{
    return m_pause.isValid() || m_running != 0;
}

void DebouncedContactSearch::cancelPause()
{
    if (m_pause.isValid()) {
        m_scheduler.cancel(m_pause);
        m_pause = {};
    }
}

void DebouncedContactSearch::restart()
{
    // Whatever was under way belongs to an older query now.
    const quint64 token = ++m_token;
    m_running = 0;
    cancelPause();
    if (!m_active) {
        // The list is kept while inactive; the signal is for noMatches, which is false then.
        emit matchesChanged();
        return;
    }
    const QString trimmed = m_query.trimmed();
    if (characterCount(trimmed) < kMinimumQueryLength) {
        m_matches.clear();
        emit matchesChanged();
        return;
    }
    // The earlier matches stay; the note may change with the length of the text.
    emit matchesChanged();
    m_pause = m_scheduler.schedule(m_options.pauseMs, this, [this, token, trimmed] {
        // The timer has fired, so its id is forgotten first; otherwise isPending() would go on
        // reporting a pause.
        m_pause = {};
        if (token == m_token)
            runQuery(token, trimmed);
    });
}

void DebouncedContactSearch::runQuery(quint64 token, const QString &trimmed)
{
    m_running = token;
    QPointer<DebouncedContactSearch> self(this);
    // The search function and limit are copied into the job, which therefore touches no member off
    // the main thread; self is tested only after the hop back.
    auto job = [self, token, trimmed, search = m_options.search, limit = m_options.limit] {
        QList<ContactMatch> found;
        if (search)
            found = search(trimmed, limit);
        if (found.size() > limit)
            found.resize(qMax(0, limit));
        PoolJob::toMainThread([self, token, found = std::move(found)] {
            if (self)
                self->deliver(token, found);
        });
    };
    if (m_options.runInBackground)
        m_options.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

void DebouncedContactSearch::deliver(quint64 token, const QList<ContactMatch> &matches)
{
    // Only the newest query, still on show, publishes.
    if (token != m_token || !m_active)
        return;
    m_running = 0;
    m_matches = matches;
    emit matchesChanged();
}

QVariantList DebouncedContactSearch::matchesForView() const
{
    QVariantList out;
    for (const ContactMatch &m : m_matches) {
        out << QVariantMap { { QStringLiteral("id"), matchId(m) }, { QStringLiteral("name"), m.name },
            { QStringLiteral("bestHandle"), m.bestHandle.value_or(QString()) },
            { QStringLiteral("hasHandle"), m.bestHandle.has_value() && !m.bestHandle->isEmpty() } };
    }
    return out;
}

bool DebouncedContactSearch::noMatches() const
{
    return m_active && m_matches.isEmpty() && characterCount(m_query.trimmed()) >= kMinimumQueryLength;
}

std::optional<ContactMatch> DebouncedContactSearch::match(const QString &id) const
{
    for (const ContactMatch &m : m_matches) {
        if (matchId(m) == id)
            return m;
    }
    return std::nullopt;
}

} // namespace zarvo
