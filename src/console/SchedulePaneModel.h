#pragma once

#include "drafts/SendResult.h"
#include "models/Draft.h"

#include <QFuture>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarvo {

class Clock;
class ConsoleDrafts;

// The state and actions of one Schedule pane while it is on screen: the scheduled, unsent drafts
// earliest first with their status badges, "Send now", "Back to draft" and discard, the ids whose
// send is in flight and the text of the last failed send. Main thread.
class SchedulePaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SchedulePaneModel is created by the console")
    // Each row: id, recipient, body, platform, badgeKind ("hold", "time" or ""), badgeText, sending.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    using SendFunction = std::function<QFuture<SendResult>(const Draft &)>;

    struct Formatting {
        QLocale locale;
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    SchedulePaneModel(ConsoleDrafts &drafts, SendFunction send, const Clock &clock, Formatting formatting,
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

    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] const QSet<QString> &sendingIds() const { return m_sending; }

    Q_INVOKABLE void sendNow(const QString &id);
    Q_INVOKABLE void backToDraft(const QString &id);
    Q_INVOKABLE void discard(const QString &id);

signals:
    void rowsChanged();
    void errorTextChanged();

private:
    void finishSend(const Draft &draft, const SendResult &result);
    void setErrorText(const QString &text);

    ConsoleDrafts &m_drafts;
    SendFunction m_send;
    const Clock &m_clock;
    Formatting m_formatting;
    QSet<QString> m_sending;
    QString m_errorText;
};

} // namespace zarvo
