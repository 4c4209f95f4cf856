#pragma once

#include "compose/ComposeMode.h"
#include "conversations/ComposeRecipient.h"
#include "conversations/DraftThread.h"
#include "conversations/RecentComposeThread.h"
#include "models/ContextMessage.h"
#include "models/Draft.h"
#include "models/Platform.h"
#include "services/ContactMatch.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace zarvo {

class DraftStore;
class Scheduler;

// The "Compose" sheet: the user picks, searches or types a recipient, writes a message and
// stages it as a draft for review (or a scheduled draft, approved at once), exactly once, after
// which the sheet closes. Unfinished text is kept as the recipient's "Zarvo composer" draft when
// the recipient changes or the sheet closes, and comes back when the same person and transport
// are chosen again (the conversation's inline composer shares these drafts).
//
// Main thread. The recent lists, the contact searches and the preview's transcript read run
// through the injected readers on worker threads; a result that no longer belongs to the text or
// recipient on show is dropped, as is every result arriving after the model is gone.
class GlobalComposeSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString recipientQuery READ recipientQuery WRITE setRecipientQuery NOTIFY recipientQueryChanged)
    Q_PROPERTY(QVariantList contactRows READ contactRows NOTIFY contactsChanged)
    Q_PROPERTY(bool contactSearchVisible READ contactSearchVisible NOTIFY contactsChanged)
    Q_PROPERTY(QVariantList activeRows READ activeRows NOTIFY activeThreadsChanged)
    Q_PROPERTY(QVariantList recentIMessageRows READ recentIMessageRows NOTIFY recentThreadsChanged)
    Q_PROPERTY(QVariantList recentWhatsAppRows READ recentWhatsAppRows NOTIFY recentThreadsChanged)
    // The picked recipient, or the typed one while none is picked; a map of the row's fields
    // (id, title, subtitle, platform, symbol), empty when there is none.
    Q_PROPERTY(QVariantMap selectedRecipient READ selectedRecipientRow NOTIFY recipientChanged)
    Q_PROPERTY(QVariantMap manualRecipient READ manualRecipientRow NOTIFY recipientChanged)
    Q_PROPERTY(bool hasRecipient READ hasRecipient NOTIFY recipientChanged)
    // "imessage" or "whatsapp"; the transport of the current recipient when it has one.
    Q_PROPERTY(QString selectedPlatform READ selectedPlatformText WRITE setSelectedPlatformText NOTIFY
            recipientChanged)
    Q_PROPERTY(QString effectivePlatform READ effectivePlatformText NOTIFY recipientChanged)
    Q_PROPERTY(bool transportFixed READ transportFixed NOTIFY recipientChanged)
    Q_PROPERTY(QString transportHint READ transportHint NOTIFY recipientChanged)
    Q_PROPERTY(bool isLoadingContext READ isLoadingContext NOTIFY contextChanged)
    // The preview: the last six messages of the context, each a transcript message map with
    // "showSender" added.
    Q_PROPERTY(QVariantList previewMessages READ previewMessages NOTIFY contextChanged)
    Q_PROPERTY(bool previewIsGroup READ previewIsGroup NOTIFY recipientChanged)
    Q_PROPERTY(QString composeBody READ composeBody WRITE setComposeBody NOTIFY composeBodyChanged)
    Q_PROPERTY(QString composeMode READ composeModeText WRITE setComposeModeText NOTIFY composeModeChanged)
    Q_PROPERTY(QDateTime composeDate READ composeDate WRITE setComposeDate NOTIFY composeDateChanged)
    Q_PROPERTY(QString composeError READ composeError NOTIFY composeErrorChanged)
    Q_PROPERTY(QString stageTitle READ stageTitle NOTIFY composeModeChanged)
    Q_PROPERTY(bool canStage READ canStage NOTIFY canStageChanged)

public:
    struct Services {
        DraftStore *store = nullptr;
        Scheduler *scheduler = nullptr; // the time, and the delay of the searching indicator
        std::function<bool()> whatsappEnabled;
        // Blocking readers, called on worker threads only.
        std::function<QList<RecentComposeThread>(int limit)> recentIMessage;
        std::function<QList<RecentComposeThread>(int limit)> recentWhatsApp;
        std::function<QList<ContactMatch>(const QString &query, int limit)> searchContacts;
        // The recipient's newest messages, oldest first; none when the read failed.
        std::function<std::optional<QList<ContextMessage>>(const ComposeRecipient &recipient, int limit)>
            loadContext;
        // Runs a job off the main thread; without one, the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
    };

    // What the presenter gives: the conversations with staged drafts, and optionally a
    // recipient, a mode and a send-after time to start from (default: an hour from now).
    struct Presentation {
        QList<DraftThread> activeThreads;
        std::optional<ComposeRecipient> recipient;
        ComposeMode mode = ComposeMode::Draft;
        std::optional<QDateTime> date;
        std::function<void(const Draft &draft)> onCreated;
    };

    static constexpr int kRecentIMessageLimit = 40;
    static constexpr int kRecentWhatsAppLimit = 30;
    static constexpr int kContactSearchLimit = 12;
    static constexpr int kContextLimit = 10;
    static constexpr int kRowsPerSection = 8;
    static constexpr int kPreviewMessages = 6;
    static constexpr qint64 kSearchIndicatorDelayMs = 500;

    GlobalComposeSheetModel(Services services, Presentation presentation, QObject *parent = nullptr);
    ~GlobalComposeSheetModel() override;

    // --- State.
    [[nodiscard]] const QString &recipientQuery() const { return m_recipientQuery; }
    void setRecipientQuery(const QString &query);
    [[nodiscard]] const QList<ContactMatch> &contactMatches() const { return m_contactMatches; }
    [[nodiscard]] bool contactSearchInFlight() const { return m_contactSearchInFlight; }
    [[nodiscard]] bool contactSearchVisible() const { return m_contactSearchVisible; }
    [[nodiscard]] const QList<RecentComposeThread> &recentIMessageThreads() const { return m_recentIMessage; }
    [[nodiscard]] const QList<RecentComposeThread> &recentWhatsAppThreads() const { return m_recentWhatsApp; }
    [[nodiscard]] const std::optional<ComposeRecipient> &selectedRecipient() const { return m_selectedRecipient; }
    [[nodiscard]] Platform selectedPlatform() const { return m_selectedPlatform; }
    void setSelectedPlatform(Platform platform);
    [[nodiscard]] const QList<ContextMessage> &composeContext() const { return m_composeContext; }
    [[nodiscard]] bool isLoadingContext() const { return m_isLoadingContext; }
    [[nodiscard]] const QString &composeBody() const { return m_composeBody; }
    void setComposeBody(const QString &body);
    [[nodiscard]] ComposeMode composeMode() const { return m_composeMode; }
    void setComposeMode(ComposeMode mode);
    [[nodiscard]] const QDateTime &composeDate() const { return m_composeDate; }
    void setComposeDate(const QDateTime &date);
    // The conversations holding staged drafts, when they arrive after the sheet came up (grouped
    // off the GUI thread by the one who presented it).
    void setActiveThreads(QList<DraftThread> threads);
    [[nodiscard]] const QString &composeError() const { return m_composeError; }
    [[nodiscard]] const std::optional<ComposeRecipient> &autosaveOwner() const { return m_autosaveOwner; }

    // --- Derived.
    [[nodiscard]] QList<ComposeRecipient> activeRecipients() const;
    // The typed recipient; offered only while none is picked.
    [[nodiscard]] std::optional<ComposeRecipient> manualRecipient() const;
    // The picked recipient, else the typed one.
    [[nodiscard]] std::optional<ComposeRecipient> currentRecipient() const;
    [[nodiscard]] Platform effectivePlatform(const ComposeRecipient &recipient) const;
    [[nodiscard]] std::optional<Draft> composerAutosaveDraft() const;
    [[nodiscard]] bool canStage() const;

    // --- Actions.
    // The sheet came on screen: starts the recent-list reads, loads the picked recipient's
    // context and restores its autosaved text.
    Q_INVOKABLE void appeared();
    // The sheet went away, for any reason: keeps the current recipient's text.
    Q_INVOKABLE void disappeared();
    // Picks the row with this id from any of the sheet's lists (contacts, open review threads,
    // recent threads, the typed recipient).
    Q_INVOKABLE void pick(const QString &recipientId);
    void pick(const ComposeRecipient &recipient);
    // "Change" on the picked recipient's pill.
    Q_INVOKABLE void changeRecipient();
    // The stage button: stages the draft, tells the presenter and asks to be closed; on failure
    // the error line says why and the sheet keeps its text.
    Q_INVOKABLE void stage();
    // The close button and "Cancel".
    Q_INVOKABLE void close() { emit dismissRequested(); }

    // --- Faces for the view.
    [[nodiscard]] QVariantList contactRows() const;
    [[nodiscard]] QVariantList activeRows() const;
    [[nodiscard]] QVariantList recentIMessageRows() const;
    [[nodiscard]] QVariantList recentWhatsAppRows() const;
    [[nodiscard]] QVariantMap selectedRecipientRow() const;
    [[nodiscard]] QVariantMap manualRecipientRow() const;
    [[nodiscard]] bool hasRecipient() const { return currentRecipient().has_value(); }
    [[nodiscard]] QString selectedPlatformText() const { return toString(m_selectedPlatform); }
    void setSelectedPlatformText(const QString &raw);
    [[nodiscard]] QString effectivePlatformText() const;
    [[nodiscard]] bool transportFixed() const;
    [[nodiscard]] QString transportHint() const;
    [[nodiscard]] QVariantList previewMessages() const;
    [[nodiscard]] bool previewIsGroup() const;
    [[nodiscard]] QString composeModeText() const { return toString(m_composeMode); }
    void setComposeModeText(const QString &raw);
    [[nodiscard]] QString stageTitle() const;

signals:
    void recipientQueryChanged();
    void contactsChanged();
    void recentThreadsChanged();
    void recipientChanged();
    void contextChanged();
    void composeBodyChanged();
    void composeModeChanged();
    void composeDateChanged();
    void composeErrorChanged();
    void canStageChanged();
    void activeThreadsChanged();
    // Close the sheet.
    void dismissRequested();

private:
    void refreshContacts();
    void loadComposeContext(const std::optional<ComposeRecipient> &recipient);
    void setSelectedRecipient(const std::optional<ComposeRecipient> &recipient);
    void saveComposerDraft(const ComposeRecipient &owner, const QString &body, const QList<ContextMessage> &context);
    void restoreComposerDraft();
    void setComposeError(const QString &error);
    void runInBackground(std::function<void()> job);
    // Runs `apply` on the main thread if the model still lives then; safe from any thread.
    static void postToMain(QPointer<GlobalComposeSheetModel> guard, std::function<void()> apply);
    [[nodiscard]] QVariantMap rowFor(const ComposeRecipient &recipient, const QString &symbol) const;
    [[nodiscard]] std::optional<ComposeRecipient> findRow(const QString &recipientId) const;

    Services m_services;
    Presentation m_presentation;

    QString m_recipientQuery;
    QList<ContactMatch> m_contactMatches;
    bool m_contactSearchInFlight = false;
    bool m_contactSearchVisible = false;
    QList<RecentComposeThread> m_recentIMessage;
    QList<RecentComposeThread> m_recentWhatsApp;
    std::optional<ComposeRecipient> m_selectedRecipient;
    Platform m_selectedPlatform = Platform::IMessage;
    QList<ContextMessage> m_composeContext;
    bool m_isLoadingContext = false;
    QString m_composeBody;
    ComposeMode m_composeMode = ComposeMode::Draft;
    QDateTime m_composeDate;
    QString m_composeError;
    std::optional<ComposeRecipient> m_autosaveOwner;
    bool m_appeared = false;
    bool m_closedSaveDone = false;
};

} // namespace zarvo
