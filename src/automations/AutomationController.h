#pragma once

#include "core/LocalCalendar.h"
#include "core/Scheduler.h"
#include "shell/AppCollaborators.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

class ApprovalAuthenticator;
class AutomationStore;
class DraftStore;
struct MessageAutomation;

// Turns every due, enabled and authentically approved automation into a draft that is already
// scheduled for its due time and approved, so the scheduled-send queue sends it like any other;
// then records the run and moves the due time on. A pass runs at start and every 60 s.
//
// One draft per automation and due time, whatever happens between: the draft's id is derived
// from the automation's id and the due time, and no draft is made when that draft exists or the
// automation's runs already hold the due time (a store write that failed, a restart).
//
// Main thread only.
class AutomationController : public QObject, public StartableController {
    Q_OBJECT
public:
    static constexpr qint64 kPassIntervalMs = 60000;

    struct Dependencies {
        AutomationStore &store;
        DraftStore &drafts;
        ApprovalAuthenticator &approvals;
        Scheduler &scheduler;
        std::function<bool()> whatsappEnabled; // the settings' WhatsApp switch
        std::function<LocalCalendar()> calendar = [] { return LocalCalendar::current(); };
        std::function<QLocale::Territory()> region = [] { return QLocale().territory(); };
    };

    explicit AutomationController(Dependencies dependencies, QObject *parent = nullptr);
    ~AutomationController() override;

    // Starts the 60 s passes and runs one at once.
    void start() override;
    // One pass over the automations as they are at its start.
    void materializeDueAutomations(const QDateTime &now, const LocalCalendar &calendar);

    // The draft id of an automation's run due at that time (a name-based UUID, lowercased).
    [[nodiscard]] static QString draftIdFor(const QString &automationId, const QDateTime &dueAt);

    static constexpr const char *kWhatsAppDisabled = "Turn on WhatsApp in Settings before running this automation.";
    static constexpr const char *kInvalidWhatsAppRecipient
        = "WhatsApp automations need a phone number or WhatsApp contact.";

private:
    // Makes the draft with that id; the sentence of why it could not, none when made.
    std::optional<QString> createDraft(
        const MessageAutomation &automation, const QDateTime &dueAt, const QString &draftId, const QDateTime &now);

    Dependencies m_deps;
    TimerId m_timer;
};

} // namespace zarvo
