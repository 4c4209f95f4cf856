#pragma once

#include "automations/MessageAutomation.h"
#include "services/ContactMatch.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace zarvo {

class AutomationStore;
class DraftStore;
class Formatters;
class LocalCalendar;
class RelativeTimeTicker;
class Scheduler;
class SettingsStore;
struct Draft;

// The state of the console's Automations pane: the list of automations with its header, and the
// editor in which one automation is composed or edited, with its recipient search, cadence, send
// history and actions. Everything the view shows is decided here; the QML only draws.
//
// Main thread only; the contact search runs on a worker and its answer is applied only while its
// query is still the one typed.
class AutomationsPaneModel : public QObject {
    Q_OBJECT
    // The list pane.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString proposalLine READ proposalLine NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    // The editor's form.
    Q_PROPERTY(QString selectedID READ selectedID NOTIFY changed)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString recipientName READ recipientName NOTIFY changed)
    Q_PROPERTY(QString recipientHandle READ recipientHandle NOTIFY changed)
    Q_PROPERTY(QString recipientQuery READ recipientQuery WRITE setRecipientQuery NOTIFY changed)
    Q_PROPERTY(QVariantList contactRows READ contactRows NOTIFY changed)
    Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY changed)
    Q_PROPERTY(QString platform READ platformText WRITE setPlatformText NOTIFY changed)
    Q_PROPERTY(QString cadence READ cadenceText WRITE setCadenceText NOTIFY changed)
    Q_PROPERTY(int recurrenceInterval READ recurrenceInterval WRITE setRecurrenceInterval NOTIFY changed)
    Q_PROPERTY(QVariantList selectedWeekdays READ selectedWeekdayList NOTIFY changed)
    Q_PROPERTY(QDateTime nextRunAt READ nextRunAt WRITE setNextRunAt NOTIFY changed)
    Q_PROPERTY(QString formError READ formError NOTIFY changed)
    // What the editor derives.
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QVariantMap statusPill READ statusPill NOTIFY changed)
    Q_PROPERTY(QString proposalNotice READ proposalNotice NOTIFY changed)
    Q_PROPERTY(bool showsRecipientPill READ showsRecipientPill NOTIFY changed)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY changed)
    Q_PROPERTY(bool showsRecipientWarning READ showsRecipientWarning NOTIFY changed)
    // What is wrong with the WhatsApp recipient, while the warning shows.
    Q_PROPERTY(QString recipientWarning READ recipientWarning NOTIFY changed)
    Q_PROPERTY(bool showsWhatsAppOffWarning READ showsWhatsAppOffWarning NOTIFY changed)
    Q_PROPERTY(bool showsWeekdays READ showsWeekdays NOTIFY changed)
    Q_PROPERTY(QString cadenceUnitLabel READ cadenceUnitLabel NOTIFY changed)
    Q_PROPERTY(QString recurrenceSummary READ recurrenceSummary NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString approveTitle READ approveTitle NOTIFY changed)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    Q_PROPERTY(bool saveIsPrimary READ saveIsPrimary NOTIFY changed)
    Q_PROPERTY(QString pauseTitle READ pauseTitle NOTIFY changed)
    Q_PROPERTY(bool pauseEnabled READ pauseEnabled NOTIFY changed)
    Q_PROPERTY(QString historyEmptyText READ historyEmptyText NOTIFY changed)
    // Told with every change, and when a run's "Created 5 min. ago" reads differently on a beat.
    Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY historyChanged)
public:
    static constexpr int kContactSearchLimit = 12;
    static constexpr int kContactRowsShown = 8;
    static constexpr int kHistoryRowsShown = 8;

    struct Dependencies {
        AutomationStore &store;
        DraftStore *drafts = nullptr; // the send history reads its drafts
        SettingsStore *settings = nullptr; // the WhatsApp switch
        Scheduler &clock;
        const Formatters &formatters;
        std::function<QList<ContactMatch>(const QString &query, int limit)> searchContacts;
        // Where searches run; a worker thread by default.
        std::function<void(std::function<void()>)> runInBackground;
        std::function<LocalCalendar()> calendar;
        std::function<QLocale::Territory()> region;
        // The beat the send history's "Created 5 min. ago" follows; none: it moves with the next
        // change.
        RelativeTimeTicker *ticker = nullptr;
    };

    explicit AutomationsPaneModel(Dependencies dependencies, QObject *parent = nullptr);
    ~AutomationsPaneModel() override;

    QVariantList rows() const;
    bool isEmpty() const;
    QString proposalLine() const;
    QString lastError() const;

    QString selectedID() const { return m_selectedID.value_or(QString()); }
    std::optional<MessageAutomation> selectedAutomation() const;
    bool isEditing() const { return selectedAutomation().has_value(); }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString recipientName() const { return m_recipientName; }
    QString recipientHandle() const { return m_recipientHandle; }
    QString recipientQuery() const { return m_recipientQuery; }
    void setRecipientQuery(const QString &query);
    const QList<ContactMatch> &contactMatches() const { return m_contactMatches; }
    QVariantList contactRows() const;
    QString bodyText() const { return m_bodyText; }
    void setBodyText(const QString &text);
    Platform platform() const { return m_platform; }
    QString platformText() const { return toString(m_platform); }
    void setPlatformText(const QString &platform);
    AutomationCadence cadence() const { return m_cadence; }
    QString cadenceText() const { return toString(m_cadence); }
    void setCadenceText(const QString &cadence);
    void setCadence(AutomationCadence cadence);
    int recurrenceInterval() const { return m_recurrenceInterval; }
    void setRecurrenceInterval(int interval);
    const QSet<int> &selectedWeekdays() const { return m_selectedWeekdays; }
    QVariantList selectedWeekdayList() const;
    QDateTime nextRunAt() const { return m_nextRunAt; }
    void setNextRunAt(const QDateTime &when);
    QString formError() const { return m_formError.value_or(QString()); }

    QString headerTitle() const;
    QVariantMap statusPill() const;
    QString proposalNotice() const;
    bool showsRecipientPill() const;
    QString searchHint() const;
    bool showsRecipientWarning() const;
    QString recipientWarning() const;
    bool showsWhatsAppOffWarning() const;
    bool showsWeekdays() const { return isWeekly(m_cadence); }
    QString cadenceUnitLabel() const;
    QString recurrenceSummary() const;
    // The selected weekday numbers handed to the store (none for the other cadences).
    std::optional<QList<qint64>> normalizedWeekdays() const;
    bool canSave() const;
    QString approveTitle() const; // empty: no approve button
    QString saveTitle() const;
    bool saveIsPrimary() const;
    QString pauseTitle() const; // empty: no pause button (nor delete)
    bool pauseEnabled() const;
    QString historyEmptyText() const; // empty: the rows are shown
    QVariantList historyRows() const;

    // The WhatsApp id the form's recipient would send to, by the controller's rule.
    std::optional<QString> whatsappJID(const QString &handle) const;
    // The label, symbol and colour token of a run whose draft is as given (none: not found).
    static QVariantMap historyStatus(const Draft *draft);
    // The chip labels of the weekday numbers, sorted, joined by ", " ("M, Th").
    static QString weekdayChipLabel(QList<int> weekdays);

    Q_INVOKABLE void shown();
    Q_INVOKABLE void select(const QString &id);
    Q_INVOKABLE void startNew();
    Q_INVOKABLE void chooseContact(int index);
    Q_INVOKABLE void changeRecipient();
    Q_INVOKABLE void toggleWeekday(int weekday);
    Q_INVOKABLE void save();
    Q_INVOKABLE void approve();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void deleteAutomation(const QString &id);
    Q_INVOKABLE void setAutomationEnabled(const QString &id, bool enabled);

signals:
    void changed();
    void historyChanged();

private:
    // The save behind save() and approve(); an approval always schedules from the form's time or
    // now.
    void saveEditor(bool approving);

    void loadSelected();
    void setSelectedID(std::optional<QString> id);
    void refreshContacts();
    void applyCadenceChange();
    LocalCalendar calendar() const;
    int weekdayOf(const QDateTime &when) const;
    // The state of an automation for its row and pill: "awaiting", "lost", "active" or "paused".
    QString approvalState(const MessageAutomation &automation) const;
    QString nextRunText(const std::optional<QDateTime> &when) const;

    Dependencies m_deps;
    std::optional<QString> m_selectedID;
    QString m_title;
    QString m_recipientName;
    QString m_recipientHandle;
    QString m_recipientQuery;
    QList<ContactMatch> m_contactMatches;
    QString m_bodyText;
    Platform m_platform = Platform::IMessage;
    AutomationCadence m_cadence = AutomationCadence::weekly;
    int m_recurrenceInterval = 1;
    QSet<int> m_selectedWeekdays;
    QDateTime m_nextRunAt;
    std::optional<QString> m_formError;
    // What the form held when it was loaded from the stored automation, to tell whether the
    // schedule was touched.
    struct Loaded {
        QDateTime nextRunAt;
        AutomationCadence cadence = AutomationCadence::weekly;
        int interval = 1;
        QSet<int> weekdays;
    };
    std::optional<Loaded> m_loaded;
};

} // namespace zarvo
