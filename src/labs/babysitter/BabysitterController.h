#pragma once

#include "imessage/IMessageGroupTargetError.h"
#include "labs/babysitter/BabysitterStore.h"
#include "models/Draft.h"
#include "models/DraftList.h"
#include "models/IMessageGroupDraftTarget.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace zarvo {

class Clock;
class DraftStore;

// Moves the active babysitting request forward through the draft store: stages the ask to the
// current sitter as an ordinary unscheduled draft (to the sitter alone, or to a group of the
// sitter and the request's partner), notices sent asks and starts their reply deadline, times
// out asks whose deadline passed, records outcomes and cancels. It publishes one status line and
// one error line; a success clears the error line. No timer: it acts only when called. Main
// thread only; the group lookup runs off it, and its answer is dropped when the controller is
// gone by then.
class BabysitterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY messagesChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY messagesChanged)
    Q_PROPERTY(bool stagingAsk READ isStagingAsk NOTIFY stagingChanged)
public:
    static constexpr const char *kDraftSource = "Zarvo Babysitter";

    using GroupLookup = std::function<std::variant<IMessageGroupDraftTarget, IMessageGroupTargetError>(
        const BabysitterProfile &sitter, const BabysitterContactSnapshot &partner)>;

    struct Services {
        DraftStore *drafts = nullptr;
        const Clock *clock = nullptr;
        // The group target of a sitter and partner; blocking, run off the main thread. Unset:
        // the two-person rule over the storage home's Messages database.
        GroupLookup groupLookup;
        // Runs a job off the main thread; unset: the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
        QLocale locale;
    };

    BabysitterController(BabysitterStore &store, Services services, QObject *parent = nullptr);

    [[nodiscard]] BabysitterStore &store() const { return m_store; }
    [[nodiscard]] const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QString statusMessageText() const { return m_statusMessage.value_or(QString()); }
    [[nodiscard]] QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    [[nodiscard]] bool isStagingAsk() const { return m_isStagingAsk; }

    // Stages the ask to the current sitter. A one-to-one ask is written at once; a group ask
    // waits for the group lookup. `askStaged` reports the draft; `stagingFinished` comes either
    // way. Ignored while a staging runs.
    Q_INVOKABLE void stageNextAsk();
    // Marks as sent every ask of the active request whose draft has been sent.
    void reconcileSentDrafts(const DraftList &drafts, const QDateTime &now);
    // Times out the first waiting ask whose deadline is at or before now.
    void checkTimeouts(const QDateTime &now);
    // Both, with the draft store's current list: when the screen shows and whenever the list changes.
    Q_INVOKABLE void refresh();
    void mark(const QString &outreachID, BabysitterOutcome outcome);
    Q_INVOKABLE void markOutcome(const QString &outreachID, const QString &outcome);
    Q_INVOKABLE void cancelActiveRequest();

    // The screen's own actions report through the same two lines.
    void setStatus(const QString &message);
    void setError(const QString &message);
    void clearError();

    // The draft of a one-to-one ask.
    [[nodiscard]] static Draft oneToOneDraft(const QString &handle, const QString &name, const QString &body,
        const QDateTime &now);

signals:
    void messagesChanged();
    void stagingChanged();
    void askStaged(const zarvo::Draft &draft);
    void stagingFinished();

private:
    void finishStaging(const BabysitterStore::Prepared &prepared, const QString &body,
        const std::variant<IMessageGroupDraftTarget, IMessageGroupTargetError> &group);
    // Whether the prepared ask is still the open ask of the active request.
    [[nodiscard]] bool isStillOpen(const BabysitterStore::Prepared &prepared) const;
    void record(const BabysitterStore::Prepared &prepared, const Draft &draft,
        const std::optional<IMessageGroupDraftTarget> &group);
    void fail(const QString &message);
    void setStaging(bool on);
    void setMessages(const std::optional<QString> &status, const std::optional<QString> &error);
    [[nodiscard]] QDateTime now() const;

    BabysitterStore &m_store;
    Services m_services;
    std::optional<QString> m_statusMessage;
    std::optional<QString> m_errorMessage;
    bool m_isStagingAsk = false;
};

} // namespace zarvo
