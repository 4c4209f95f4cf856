#pragma once

#include "labs/babysitter/BabysitterController.h"
#include "labs/babysitter/BabysitterScreenPolicy.h"
#include "labs/babysitter/BabysitterStore.h"
#include "services/DebouncedContactSearch.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace zarvo {

class DraftStore;
class Scheduler;

// What one Babysitter screen shows and does, for as long as the screen lives: it owns the
// screen's store (which reads babysitter.json when made) and the controller over it, and holds
// the screen's own state: the selection and the profile editor's fields, the new request being
// prepared, the pasted reply and the two Contacts searches (roster and partner), both off the
// main thread with a short pause. It reconciles sent asks and deadlines when the screen is
// shown and whenever the drafts' ids or send times change. Main thread only.
class BabysitterScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controllerObject CONSTANT)
    Q_PROPERTY(QObject *contactSearch READ contactSearchObject CONSTANT)
    Q_PROPERTY(QObject *partnerSearch READ partnerSearchObject CONSTANT)
    // Roster: [{id, name, subtitle, rank, isActive, selected}] in roster order.
    Q_PROPERTY(QVariantList roster READ roster NOTIFY changed)
    Q_PROPERTY(QString rosterSubtitle READ rosterSubtitleText NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString editRate MEMBER m_editRate NOTIFY editChanged)
    Q_PROPERTY(QString editTags MEMBER m_editTags NOTIFY editChanged)
    Q_PROPERTY(QString editNotes MEMBER m_editNotes NOTIFY editChanged)
    Q_PROPERTY(bool editActive MEMBER m_editActive NOTIFY editChanged)
    // The new request form.
    Q_PROPERTY(QDateTime startsAt READ startsAt NOTIFY formChanged)
    Q_PROPERTY(QDateTime endsAt READ endsAt NOTIFY formChanged)
    Q_PROPERTY(int startMinute READ startMinute WRITE setStartMinute NOTIFY formChanged)
    Q_PROPERTY(int endMinute READ endMinute WRITE setEndMinute NOTIFY formChanged)
    Q_PROPERTY(bool endsNextDay READ endsNextDay NOTIFY formChanged)
    Q_PROPERTY(QString requestNote MEMBER m_requestNote NOTIFY formChanged)
    // {name, bestHandle}, empty without a partner.
    Q_PROPERTY(QVariantMap selectedPartner READ selectedPartnerForView NOTIFY formChanged)
    // [{id, name, ticked}] in asking order.
    Q_PROPERTY(QVariantList requestOrder READ requestOrderForView NOTIFY formChanged)
    Q_PROPERTY(bool hasActiveSitters READ hasActiveSitters NOTIFY changed)
    Q_PROPERTY(bool canCreateRequest READ canCreateRequest NOTIFY formChanged)
    // [{minutes, label}], the 96 quarter hours of a day.
    Q_PROPERTY(QVariantList timeSlots READ timeSlots CONSTANT)
    // The active request.
    Q_PROPERTY(bool hasActiveRequest READ hasActiveRequest NOTIFY changed)
    Q_PROPERTY(QString paneSubtitle READ paneSubtitle NOTIFY changed)
    Q_PROPERTY(QString requestWindow READ requestWindow NOTIFY changed)
    Q_PROPERTY(QString requestStatusLine READ requestStatusLine NOTIFY changed)
    Q_PROPERTY(QVariantMap requestPartner READ requestPartner NOTIFY changed)
    // {name, handle, rank}, empty when the current sitter is not on the roster.
    Q_PROPERTY(QVariantMap currentSitter READ currentSitter NOTIFY changed)
    Q_PROPERTY(bool stageAskEnabled READ stageAskEnabled NOTIFY changed)
    // [{id, name, status, open}], newest first.
    Q_PROPERTY(QVariantList outreaches READ outreaches NOTIFY changed)
    Q_PROPERTY(QString replyText MEMBER m_replyText NOTIFY replyChanged)
    // The banner: the controller's error, else the store's, else the controller's status.
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool bannerIsError READ bannerIsError NOTIFY changed)
    // [{id, name, tags, asks, accept, typical}] in roster order.
    Q_PROPERTY(QVariantList stats READ stats NOTIFY changed)
public:
    static constexpr int kRosterSearchLimit = 10;
    static constexpr int kPartnerSearchLimit = 8;

    struct Dependencies {
        DraftStore *drafts = nullptr;
        Scheduler *scheduler = nullptr;
        DebouncedContactSearch::Search searchContacts;
        DebouncedContactSearch::Runner runSearch;
        // The controller's group lookup and its worker; unset: the defaults.
        BabysitterController::GroupLookup groupLookup;
        std::function<void(std::function<void()>)> runInBackground;
        // Empty: the default babysitter.json.
        QString filePath;
        QLocale locale;
    };

    explicit BabysitterScreen(Dependencies dependencies, QObject *parent = nullptr);

    [[nodiscard]] BabysitterStore &store() { return *m_store; }
    [[nodiscard]] BabysitterController &controller() { return *m_controller; }
    [[nodiscard]] DebouncedContactSearch &contactSearch() { return *m_contactSearch; }
    [[nodiscard]] DebouncedContactSearch &partnerSearch() { return *m_partnerSearch; }

    // Screen shown: the form's times, the order, the editor fields, then reconcile and timeouts.
    Q_INVOKABLE void appeared();

    // --- Roster and editor.
    [[nodiscard]] std::optional<BabysitterProfile> selectedProfile() const;
    [[nodiscard]] const std::optional<QString> &selectedProfileID() const { return m_selectedProfileID; }
    Q_INVOKABLE void selectProfile(const QString &id);
    // Adds the listed roster search match.
    Q_INVOKABLE void addContact(const QString &matchId);
    Q_INVOKABLE void saveProfile();
    Q_INVOKABLE void removeProfile();
    // The dragged row entered another row: it takes that row's place.
    Q_INVOKABLE void dragEntered(const QString &draggedId, const QString &targetId);

    // --- New request.
    [[nodiscard]] const QStringList &requestOrderIds() const { return m_requestOrder; }
    [[nodiscard]] const QSet<QString> &disabledForRequest() const { return m_disabled; }
    void setWindow(const BabysitterScreenPolicy::Window &window);
    Q_INVOKABLE void setRequestDate(const QDate &day);
    Q_INVOKABLE void setTicked(const QString &id, bool ticked);
    Q_INVOKABLE void moveRequestProfile(const QString &id, int delta);
    Q_INVOKABLE void choosePartner(const QString &matchId);
    Q_INVOKABLE void clearPartner();
    Q_INVOKABLE void createRequest();
    void syncRequestOrder(bool reset);

    // --- Active request.
    Q_INVOKABLE void stageAsk();
    Q_INVOKABLE void cancelRequest();
    Q_INVOKABLE void mark(const QString &outreachId, const QString &outcome);
    Q_INVOKABLE void classifyReply(const QString &outreachId);

    // Property readers.
    QObject *controllerObject() const;
    QObject *contactSearchObject() const;
    QObject *partnerSearchObject() const;
    [[nodiscard]] QVariantList roster() const;
    [[nodiscard]] QString rosterSubtitleText() const;
    [[nodiscard]] bool hasSelection() const { return selectedProfile().has_value(); }
    [[nodiscard]] QDateTime startsAt() const { return m_window.startsAt; }
    [[nodiscard]] QDateTime endsAt() const { return m_window.endsAt; }
    [[nodiscard]] int startMinute() const;
    [[nodiscard]] int endMinute() const;
    void setStartMinute(int minutes);
    void setEndMinute(int minutes);
    [[nodiscard]] bool endsNextDay() const;
    [[nodiscard]] QVariantMap selectedPartnerForView() const;
    [[nodiscard]] QVariantList requestOrderForView() const;
    [[nodiscard]] bool hasActiveSitters() const;
    [[nodiscard]] bool canCreateRequest() const;
    [[nodiscard]] QVariantList timeSlots() const { return m_timeSlots; }
    [[nodiscard]] bool hasActiveRequest() const;
    [[nodiscard]] QString paneSubtitle() const;
    [[nodiscard]] QString requestWindow() const;
    [[nodiscard]] QString requestStatusLine() const;
    [[nodiscard]] QVariantMap requestPartner() const;
    [[nodiscard]] QVariantMap currentSitter() const;
    [[nodiscard]] bool stageAskEnabled() const;
    [[nodiscard]] QVariantList outreaches() const;
    [[nodiscard]] QString bannerText() const;
    [[nodiscard]] bool bannerIsError() const;
    [[nodiscard]] QVariantList stats() const;

signals:
    void changed();
    void editChanged();
    void formChanged();
    void replyChanged();

private:
    void loadSelectedProfileFields();
    void rosterMaybeChanged();
    void draftsMaybeChanged();
    [[nodiscard]] QStringList rosterSignature() const;
    [[nodiscard]] QStringList draftSignature() const;
    [[nodiscard]] QDateTime now() const;

    Dependencies m_deps;
    BabysitterStore *m_store = nullptr;
    BabysitterController *m_controller = nullptr;
    DebouncedContactSearch *m_contactSearch = nullptr;
    DebouncedContactSearch *m_partnerSearch = nullptr;

    std::optional<QString> m_selectedProfileID;
    QString m_editRate;
    QString m_editTags;
    QString m_editNotes;
    bool m_editActive = true;
    BabysitterScreenPolicy::Window m_window;
    // Made once: the pickers' bindings read the list again for each slot they look at.
    QVariantList m_timeSlots;
    QString m_requestNote;
    std::optional<BabysitterContactSnapshot> m_selectedPartner;
    QStringList m_requestOrder;
    QSet<QString> m_disabled;
    QString m_replyText;
    QStringList m_rosterSignature;
    QStringList m_draftSignature;
};

} // namespace zarvo
