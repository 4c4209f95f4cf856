#pragma once

#include "core/Scheduler.h"
#include "drafts/SendResult.h"
#include "models/Draft.h"
#include "models/DraftList.h"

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
// Only a draft the user already approved with a hold goes out with one click of "Send now". One
// that waits for approval (whatever its file claims) needs the review bubble's hold on that
// button: the press starts it, a release before its end sends nothing, and at its end the draft
// goes out as it was shown when the hold began; a new version of it published meanwhile ends the
// hold and says so. Discard waits out an undo window first, as the review bubble's does.
//
// The list must not move under a pointer that is about to click again: a card that has just been
// sent keeps its place, shown as sent, until the pointer leaves it or `settleMs` has passed, and
// "Send now" on a card that moved to another place within `settleMs` does nothing.
class SchedulePaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SchedulePaneModel is created by the console")
    // Each row: id, recipient, body, platform, badgeKind ("time", "overdue", "sent" or "" for a
    // time that does not read), badgeText (the time, or "Sent"), holds (the pill of every reason
    // that holds the draft back, worked out by the app and never read from the file), approved,
    // sending, sent, errorText (the last failed send, on its own card), needsHold (not yet
    // approved: "Send now" is a hold), holdMs, holding, discardPending, discardText and undoName
    // (the undo strip shown in the card's place).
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
    static constexpr qint64 holdMs = 1000;
    // The hold of a draft an unknown contact's message led to.
    static constexpr qint64 inducedHoldMs = 2000;
    static constexpr qint64 discardUndoMs = 3000;
    static constexpr const char *kDraftChanged = "The draft changed. Review it again.";

    SchedulePaneModel(ConsoleDrafts &drafts, SendFunction send, Scheduler &scheduler, Formatting formatting,
        QObject *parent = nullptr);
    ~SchedulePaneModel() override;

    // The drafts with a scheduled time and no sent time, by that time (unreadable times last),
    // equal times in the store's order.
    [[nodiscard]] static QList<Draft> scheduledDrafts(const DraftList &drafts);
    // The pill text of a hold reason.
    [[nodiscard]] static QString holdLabel(const QString &reason);
    // "Sends Mar 5, 3:07PM" in the locale and time zone.
    [[nodiscard]] static QString scheduledText(
        const QDateTime &date, const QLocale &locale, const QTimeZone &zone);
    // "Scheduled for Mar 5, 3:07PM": the time of a draft that will not simply go out then (it waits
    // for the user's approval or is held back).
    [[nodiscard]] static QString waitingText(
        const QDateTime &date, const QLocale &locale, const QTimeZone &zone);
    // How long "Send now" must be held for a draft not yet approved.
    [[nodiscard]] static qint64 holdDurationMs(const Draft &draft);
    // Whether a newer version of a held draft is not what the user saw when the hold began: what
    // reaches the recipient (the delivery payload) differs, the recipient reads otherwise, or it
    // has been sent meanwhile.
    [[nodiscard]] static bool changedSinceShown(const Draft &shown, const Draft &fresh);
    // "Overdue \u00B7 Mar 5, 3:07PM": a time already past that has not gone out.
    [[nodiscard]] static QString overdueText(
        const QDateTime &date, const QLocale &locale, const QTimeZone &zone);

    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] bool loaded() const;
    [[nodiscard]] const QSet<QString> &sendingIds() const { return m_sending; }

    // One click: sends a draft already approved; does nothing for one that needs a hold.
    Q_INVOKABLE void sendNow(const QString &id);
    // The press and the release of "Send now" on a draft that needs a hold.
    Q_INVOKABLE void beginHold(const QString &id);
    Q_INVOKABLE void cancelHold();
    Q_INVOKABLE void backToDraft(const QString &id);
    // Starts the undo window; the store discards the draft at its end, also once the pane is gone.
    Q_INVOKABLE void discard(const QString &id);
    Q_INVOKABLE void undoDiscard(const QString &id);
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
    [[nodiscard]] std::optional<Draft> draftById(const QString &id) const;
    [[nodiscard]] bool needsHold(const Draft &draft) const;
    // Whether a click or a press on this card counts: not in flight, not sent, no discard
    // pending, and the card did not just slide under the pointer.
    [[nodiscard]] bool takesAction(const QString &id) const;
    void startSend(const Draft &draft);
    void endHold();
    void finishDiscard(const QString &id);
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
    // The one hold under way: its draft as shown when it began.
    std::optional<Draft> m_held;
    TimerId m_holdTimer;
    QHash<QString, TimerId> m_discards;
    // The discards still pending when the pane goes are made through it, while it lives.
    QPointer<ConsoleDrafts> m_store;
};

} // namespace zarvo
