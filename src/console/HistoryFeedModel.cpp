/*
 * Runs feed loads in the background and publishes their rows with matching relative times. Draft
 * changes, ticker beats and outside calls all lead to reload(), which copies its input on the main
 * thread, hands a job to the executor and has the result posted back. The rows are replaced just
 * in that posted step, so the other methods can read them without a lock.
 */
#include "console/HistoryFeedModel.h"

#include "console/ConsoleDrafts.h"
#include "console/HistoryFeedLoader.h"
#include "core/RelativeDatePhrase.h"
#include "core/RelativeTimeTicker.h"
#include "core/PoolJob.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>
#include <QVariantMap>

namespace zarvo {

// Takes the signature of the current drafts but loads nothing, so the list stays empty until the
// first reload. The drafts store and the ticker are not owned and must outlive the model's use of
// them.
HistoryFeedModel::HistoryFeedModel(
    ConsoleDrafts &drafts, Loader loader, Executor executor, RelativeTimeTicker *ticker, QObject *parent)
    : QObject(parent)
    , m_drafts(drafts)
    , m_loader(std::move(loader))
    , m_executor(std::move(executor))
    , m_signature(draftSignature(drafts.drafts()))
    , m_loadToken(QUuid::createUuid())
    , m_ticker(ticker)
{
    if (!m_executor)
        m_executor = [](std::function<void()> job) { PoolJob::start(std::move(job)); };
    connect(&m_drafts, &ConsoleDrafts::draftsChanged, this, &HistoryFeedModel::onDraftsChanged);
    if (m_ticker)
        connect(m_ticker, &RelativeTimeTicker::ticked, this, &HistoryFeedModel::retellRelativeTimes);
}

HistoryFeedModel::~HistoryFeedModel() = default;

HistoryFeedModel::Loader HistoryFeedModel::homeLoader(const QString &home)
{
    // Captures home by value, because the loader is run later, on another thread.
    return [home](const DraftList &drafts) { return HistoryFeedLoader::load(home, drafts, kLimit); };
}

// Edits to a draft's text leave the signature as it is, while adding, removing, reordering or
// sending a draft changes it.
QStringList HistoryFeedModel::draftSignature(const DraftList &drafts)
{
    QStringList signature;
    signature.reserve(drafts.size());
    for (const Draft &d : drafts)
        signature << d.id + QLatin1Char('-') + d.sent_at.value_or(QString());
    return signature;
}

void HistoryFeedModel::onDraftsChanged()
{
    QStringList signature = draftSignature(m_drafts.drafts());
    if (signature == m_signature)
        return;
    m_signature = std::move(signature);
    reload();
}

void HistoryFeedModel::reload()
{
    // The newest token replaces the previous one, which makes loads still under way stale; they
    // run to their end and their results are dropped.
    const QUuid token = QUuid::createUuid();
    m_loadToken = token;
    // The job gets copies of the drafts and the loader, so it does not touch the model's members
    // off the main thread. It merely carries the guarded pointer along.
    const DraftList snapshot = m_drafts.drafts();
    QPointer<HistoryFeedModel> self(this);
    Loader loader = m_loader;
    m_executor([self, loader, snapshot, token] {
        QList<HistoryFeedItem> result = loader ? loader(snapshot) : QList<HistoryFeedItem>();
        // Posted to the application object, which outlives every pane; the pane itself is checked
        // on the main thread.
        PoolJob::toMainThread([self, token, result = std::move(result)]() mutable {
            // If load A is followed by load B and A finishes last, m_loadToken holds B's token and
            // A's rows are discarded.
            if (!self || self->m_loadToken != token)
                return;
            // relativeTimesNow() reads m_items, so the rows must be in place first. Both signals
            // come after all three members are set, so a slot sees lists of equal length.
            self->m_items = std::move(result);
            self->m_loadedDay = self->now().toLocalTime().date();
            self->m_toldRelativeTimes = self->relativeTimesNow();
            emit self->itemsChanged();
            emit self->relativeTimesChanged();
        });
    });
}

QDateTime HistoryFeedModel::now() const
{
    return m_ticker ? m_ticker->clock().now() : QDateTime::currentDateTimeUtc();
}

QStringList HistoryFeedModel::relativeTimesNow() const
{
    const QDateTime at = now();
    QStringList texts;
    texts.reserve(m_items.size());
    // A row without a valid date gets an empty text instead of being skipped, which keeps the
    // indexes in step with the rows.
    for (const HistoryFeedItem &item : m_items)
        texts.append(item.date.isValid() ? RelativeDatePhrase::shortPhrase(item.date, at) : QString());
    return texts;
}

void HistoryFeedModel::retellRelativeTimes()
{
    if (QStringList texts = relativeTimesNow(); texts != m_toldRelativeTimes) {
        m_toldRelativeTimes = std::move(texts);
        emit relativeTimesChanged();
    }
    // The day is invalid until a load has been applied, so a beat before that does not start one.
    if (m_loadedDay.isValid() && m_loadedDay != now().toLocalTime().date()) {
        // Asked once: the rows read now count their days from the new one.
        m_loadedDay = now().toLocalTime().date();
        reload();
    }
}

QVariantList HistoryFeedModel::itemsForView() const
{
    QVariantList rows;
    for (const HistoryFeedItem &item : m_items) {
        // Missing optional values become empty strings, so each row carries the same keys.
        QVariantMap row;
        row.insert(QStringLiteral("id"), item.id);
        row.insert(QStringLiteral("kind"), toString(item.kind));
        row.insert(QStringLiteral("title"), item.title);
        row.insert(QStringLiteral("detail"), item.detail);
        row.insert(QStringLiteral("preview"), item.preview.value_or(QString()));
        row.insert(QStringLiteral("platform"), item.platform ? toString(*item.platform) : QString());
        row.insert(QStringLiteral("systemImage"), item.systemImage);
        row.insert(QStringLiteral("tint"), toString(item.tint));
        row.insert(QStringLiteral("date"), item.date);
        rows << row;
    }
    return rows;
}

} // namespace zarvo
