#pragma once

#include "core/Scheduler.h"
#include "drafts/SendResult.h"
#include "models/Draft.h"

#include <QFuture>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarvo {

class ConsoleDrafts;

// The state and actions of one Schedule pane while it is on screen: the scheduled, unsent drafts
// earliest first with their status badges, "Send now", "Back to draft" and discard, the ids whose
// send is in flight and the text of the last failed send, shown on its card. Main thread.
//
// The list must not move under a pointer that is about to click again: a card that has just been
// sent keeps its place, shown as sent, until the pointer leaves it or `settleMs` has passed, and
// "Send now" on a card that moved to another place within `settleMs` does nothing.
class SchedulePaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SchedulePaneModel is created by the console")
    // Each row: id, recipient, body, platform, badgeKind ("hold", "time", "overdue", "sent" or ""),
    // badgeText, sending, sent, errorText (the last failed send, on its own card).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // False until the drafts have been read for the first time: the pane says so instead of
    // showing an empty schedule.
    Q_PROPERTY(bool loaded READ loaded NOTIFY rowsChanged)

public:
    using SendFunction = std::function<QFuture<SendResult>(const Draft &)>;

    struct Formatting {
        QLocale locale;
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    static constexpr qint64 settleMs = 1000;

    SchedulePaneModel(ConsoleDrafts &drafts, SendFunction send, Scheduler &scheduler, Formatting formatting,
        QObject *parent = nullptr);
    ~SchedulePaneModel() override;

    // The drafts with a scheduled time and no sent time, by that time (unreadable times last),
    // equal times in the store's order.
    [[nodiscard]] static QList<Draft> scheduledDrafts(const QList<Draft> &drafts);
    // The pill text of a hold reason.
    [[nodiscard]] static QString holdLabel(const QString &reason);
    // "Sends Mar 5, 3:07PM" in the locale and time zone.
    [[nodiscard]] static QString scheduledText(
        const QDateTime &date, const QLocale &locale, const QTimeZone &zone);
    // "Overdue \u00B7 Mar 5, 3:07PM": a time already past that has not gone out.
    [[nodiscard]] static QString overdueText(
        const QDateTime &date, const QLocale &locale, const QTimeZone &zone);

    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] bool loaded() const;
    [[nodiscard]] const QSet<QString> &sendingIds() const { return m_sending; }

    Q_INVOKABLE void sendNow(const QString &id);
    Q_INVOKABLE void backToDraft(const QString &id);
    Q_INVOKABLE void discard(const QString &id);
    // The pointer left this card: a card kept in place after its send may go now.
    Q_INVOKABLE void pointerLeft(const QString &id);

signals:
    void rowsChanged();
    void errorTextChanged();

private:
    struct SentCard {
        Draft draft;
        int index = 0;
        TimerId timer;
    };

    [[nodiscard]] QList<Draft> shownDrafts() const;
    void keepSentCard(const Draft &draft);
    void releaseSentCard(const QString &id);
    void finishSend(const Draft &draft, const SendResult &result);
    void setError(const QString &id, const QString &text);
    // Re-reads the list: notes the cards that moved, drops the error of a card that has gone,
    // and wakes up when the next send time passes so its card reads overdue.
    void refresh();

    ConsoleDrafts &m_drafts;
    SendFunction m_send;
    Scheduler &m_scheduler;
    Formatting m_formatting;
    QSet<QString> m_sending;
    QHash<QString, SentCard> m_sentCards;
    QStringList m_shownIds;
    QHash<QString, qint64> m_movedAtMs;
    TimerId m_dueTimer;
    QString m_errorId;
    QString m_errorText;
};

} // namespace zarvo
