#include "console/SchedulePaneModel.h"

#include "console/ConsoleDrafts.h"
#include "core/Clock.h"
#include "drafts/SendErrorCopy.h"

#include <QFutureWatcher>
#include <QVariantMap>

#include <algorithm>

namespace zarvo {

SchedulePaneModel::SchedulePaneModel(
    ConsoleDrafts &drafts, SendFunction send, const Clock &clock, Formatting formatting, QObject *parent)
    : QObject(parent)
    , m_drafts(drafts)
    , m_send(std::move(send))
    , m_clock(clock)
    , m_formatting(std::move(formatting))
{
    connect(&m_drafts, &ConsoleDrafts::draftsChanged, this, &SchedulePaneModel::rowsChanged);
}

SchedulePaneModel::~SchedulePaneModel() = default;

QList<Draft> SchedulePaneModel::scheduledDrafts(const QList<Draft> &drafts)
{
    struct Entry {
        Draft draft;
        std::optional<QDateTime> at;
    };
    QList<Entry> entries;
    for (const Draft &d : drafts) {
        if (d.scheduled_send_at && !d.sent_at)
            entries.push_back({ d, Draft::parseISO(*d.scheduled_send_at) });
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (!a.at)
            return false;
        if (!b.at)
            return true;
        return *a.at < *b.at;
    });
    QList<Draft> out;
    for (const Entry &e : entries)
        out << e.draft;
    return out;
}

QString SchedulePaneModel::holdLabel(const QString &reason)
{
    if (reason == QLatin1String("needs_approval"))
        return QStringLiteral("Needs approval");
    if (reason == QLatin1String("stale"))
        return QStringLiteral("Held \u00B7 past date");
    if (reason == QLatin1String("quiet_hours"))
        return QStringLiteral("Held \u00B7 quiet hours");
    if (reason == QLatin1String("send_failed"))
        return QStringLiteral("Held \u00B7 send failed");
    return QStringLiteral("Held");
}

QString SchedulePaneModel::scheduledText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return QStringLiteral("Sends ") + locale.toString(date.toTimeZone(zone), QStringLiteral("MMM d, h:mmAP"));
}

QVariantList SchedulePaneModel::rows() const
{
    QVariantList rows;
    for (const Draft &d : scheduledDrafts(m_drafts.drafts())) {
        QVariantMap row;
        row.insert(QStringLiteral("id"), d.id);
        row.insert(QStringLiteral("recipient"), d.recipientDisplayName());
        row.insert(QStringLiteral("body"), d.body);
        row.insert(QStringLiteral("platform"), toString(d.effectivePlatform()));
        QString kind;
        QString text;
        if (d.schedule_hold_reason) {
            kind = QStringLiteral("hold");
            text = holdLabel(*d.schedule_hold_reason);
        } else if (const auto at = Draft::parseISO(*d.scheduled_send_at)) {
            kind = QStringLiteral("time");
            text = scheduledText(*at, m_formatting.locale, m_formatting.zone);
        }
        row.insert(QStringLiteral("badgeKind"), kind);
        row.insert(QStringLiteral("badgeText"), text);
        row.insert(QStringLiteral("sending"), m_sending.contains(d.id));
        rows << row;
    }
    return rows;
}

void SchedulePaneModel::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void SchedulePaneModel::sendNow(const QString &id)
{
    if (m_sending.contains(id))
        return;
    const QList<Draft> drafts = m_drafts.drafts();
    const auto it = std::find_if(drafts.begin(), drafts.end(), [&](const Draft &d) { return d.id == id; });
    if (it == drafts.end())
        return;
    const Draft draft = *it;
    m_sending.insert(id);
    setErrorText({});
    emit rowsChanged();

    // The send runs to its end even when the pane goes away; an iMessage draft is still marked
    // sent then, through the store, which outlives the pane.
    QPointer<SchedulePaneModel> self(this);
    QPointer<ConsoleDrafts> store(&m_drafts);
    const Clock *clock = &m_clock;
    auto *watcher = new QFutureWatcher<SendResult>();
    connect(watcher, &QFutureWatcher<SendResult>::finished, watcher, [watcher, self, store, clock, draft] {
        const SendResult result = watcher->future().isValid() && watcher->future().resultCount() > 0
            ? watcher->future().result()
            : SendResult::failure(QString(), 0);
        watcher->deleteLater();
        if (result.ok && store)
            (void)store->markSent(
                draft.id, clock->now(), result.service.value_or(QStringLiteral("iMessage")));
        if (self)
            self->finishSend(draft, result);
    });
    watcher->setFuture(m_send ? m_send(draft)
                              : QtFuture::makeReadyFuture(SendResult::refusal(
                                  QStringLiteral("Sending is not available in this build."))));
}

void SchedulePaneModel::finishSend(const Draft &draft, const SendResult &result)
{
    m_sending.remove(draft.id);
    if (!result.ok)
        setErrorText(draft.recipientDisplayName() + QStringLiteral(": ")
            + SendErrorCopy::user(result.error, draft.effectivePlatform()));
    emit rowsChanged();
}

void SchedulePaneModel::backToDraft(const QString &id)
{
    if (m_sending.contains(id))
        return;
    (void)m_drafts.returnToDraft(id);
}

void SchedulePaneModel::discard(const QString &id)
{
    if (m_sending.contains(id))
        return;
    (void)m_drafts.discard(id);
}

} // namespace zarvo
