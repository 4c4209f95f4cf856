#pragma once

#include "conversations/ConversationConsolidationPolicy.h"
#include "conversations/ConversationSearchPolicy.h"
#include "conversations/MessageConversation.h"
#include "core/Scheduler.h"
#include "messagespane/ConversationListModel.h"
#include "messagespane/ConversationListPolicy.h"
#include "models/Draft.h"
#include "models/DraftList.h"
#include "viewstate/ConversationDataLoaders.h"
#include "viewstate/ConversationDetailHandle.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <functional>
#include <memory>

namespace zarvo {

class MessagesViewState;
class RelativeTimeTicker;

// The Messages pane's conversation column: it shows the warm list at once, refreshes the first
// page in the background (a newer reload drops an older one's result by its token; unchanged
// databases stop the refresh early), appends older pages as the end of the list comes into
// view, filters, prioritises and searches the rows, keeps a displayed conversation selected and
// hosts the selected conversation's transcript.
//
// Main thread. Database reads run through the runner; their results come back through the event
// loop and are dropped once the model is gone.
class MessagesPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *conversations READ conversationsObject CONSTANT)
    Q_PROPERTY(bool conversationsEverLoaded READ conversationsEverLoaded NOTIFY listChanged)
    // Whether any conversation is displayed, with a row or (a pending new conversation in
    // priority-first order) without one.
    Q_PROPERTY(bool anyDisplayed READ anyDisplayed NOTIFY listChanged)
    Q_PROPERTY(bool searching READ isSearching NOTIFY searchChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString selectedConversationID READ selectedIDText NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)
    Q_PROPERTY(QObject *detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(bool hasMorePages READ hasMorePages NOTIFY pagingChanged)
    Q_PROPERTY(bool pageLoading READ pageLoading NOTIFY pagingChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY listChanged)
    Q_PROPERTY(QString emptyDetail READ emptyDetail NOTIFY listChanged)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
    // The pane's helpers, set once before the view loads: compose requests and sheets, birthday
    // reminders, the keyboard layer and the list's switches (each may be null).
    Q_PROPERTY(QObject *requests READ requests CONSTANT)
    Q_PROPERTY(QObject *birthdays READ birthdays CONSTANT)
    Q_PROPERTY(QObject *shortcuts READ shortcuts CONSTANT)
    Q_PROPERTY(QObject *toggles READ toggles CONSTANT)

public:
    static constexpr qsizetype kPageSize = 120;
    static constexpr qint64 kSearchDebounceMs = 250;
    static constexpr int kSearchLimit = 4000;

    struct Options {
        MessagesViewState *viewState = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        ConversationDataLoaders loaders;
        // All-time search over the databases; blocks, worker thread.
        std::function<QList<RecentComposeThread>(bool includeWhatsApp, int limit)> searchAllTime;
        std::function<DraftList()> drafts;
        std::function<bool()> whatsappEnabled;
        std::function<bool()> workPersonalEnabled;
        ConversationListPolicy::LabelLookup personLabel;
        ConversationListPolicy::PriorityLookup priorityFor;
        // Flags a row's thread with a level (1 to 3), or clears it (none); none changes nothing.
        std::function<void(const RecentComposeThread &thread, std::optional<int> level)> setPriority;
        std::function<bool()> hideBusinessThreads;
        // The address-book identities that fold one person's chats on one platform into one
        // row, as known so far; none folds nothing. New handles are offered to `lookUpHandles`,
        // and `reapplyConsolidation` follows once identities arrive.
        std::function<ConversationConsolidationPolicy::ContactIdentities()> contactIdentities;
        std::function<void(const QStringList &handles)> lookUpHandles;
        // The keys of the iMessage priority flags, and the one-to-one chats with the given row
        // ids (blocks, worker thread): prioritised chats beyond the loaded pages.
        std::function<QStringList()> prioritizedIMessageKeys;
        std::function<QList<RecentComposeThread>(const QList<qint64> &chatIDs)> loadIMessageThreads;
        // Jobs to a worker thread; none runs them on the application's pool.
        BackgroundRunner runner;
        // Makes the selected conversation's transcript; none shows an empty detail.
        ConversationDetailFactory detailFactory;
        // The application's beat of relative times: on each, the rows whose "5 min. ago" moved
        // on are drawn again while the pane is shown. None: the rows keep the times they had.
        RelativeTimeTicker *ticker = nullptr;
    };

    explicit MessagesPaneModel(Options options, QObject *parent = nullptr);
    ~MessagesPaneModel() override;

    // Reading and refreshing.
    Q_INVOKABLE void reloadConversations(bool forceRefresh = false);
    Q_INVOKABLE void loadNextConversationPage();
    // The view reports the first and last row indexes it shows; may start the next page.
    Q_INVOKABLE void visibleRangeChanged(int firstIndex, int lastIndex);
    // The WhatsApp setting changed: the list is read anew.
    Q_INVOKABLE void whatsappSettingChanged() { reloadConversations(false); }
    // Filters, labels or priorities changed: the list is derived anew, without a read.
    Q_INVOKABLE void refreshDerivedList();
    // The contact identities changed: the list is folded anew on the worker, then installed.
    Q_INVOKABLE void reapplyConsolidation();
    // The priority flags changed: the list is derived anew, and the prioritised chats are
    // fetched again when the set of flagged iMessage chats changed.
    Q_INVOKABLE void prioritiesChanged();
    Q_INVOKABLE void refreshPinnedPriorities();

    // A row's "Priority" menu (maps { title, level, checked, divider }) and its choice: a level
    // of 1 to 3 flags the row's thread, 0 clears it.
    Q_INVOKABLE QVariantList priorityMenu(const QString &id) const;
    Q_INVOKABLE void choosePriority(const QString &id, int level);

    // The pane's view came on screen or left it. The open conversation is marked seen only
    // while the view is shown, and again as it comes back (what arrived meanwhile is then in
    // sight).
    //
    // Nothing is read for a pane nobody sees: reloads asked for while the view is away
    // (requestReload) and a database search whose wait ends then are held, and made once when it
    // comes back.
    Q_INVOKABLE void setViewShown(bool shown);
    [[nodiscard]] bool isViewShown() const { return m_viewShown; }
    // Reads the list anew now when the view is shown (or no view ever came), else when it is
    // shown next.
    void requestReload();

    // Selection.
    Q_INVOKABLE void selectConversation(const QString &id);
    Q_INVOKABLE void stepSelection(int delta);

    [[nodiscard]] QString search() const { return m_search; }
    void setSearch(const QString &text);
    [[nodiscard]] bool isSearching() const { return !m_search.trimmed().isEmpty(); }

    [[nodiscard]] const QList<MessageConversation> &installed() const { return m_conversations; }
    [[nodiscard]] const QList<MessageConversation> &displayedConversations() const { return m_displayed; }
    // The prioritised chats fetched by row id, folded with the current identities.
    [[nodiscard]] QList<MessageConversation> pinnedPriorityConversations() const;
    // The installed list with the prioritised chats it lacks, in the chosen order: every row the
    // list can show before its filters and the search.
    [[nodiscard]] QList<MessageConversation> baseConversations() const;
    [[nodiscard]] std::optional<MessageConversation> selectedConversation() const;
    [[nodiscard]] ConversationListModel &listModel() { return m_listModel; }
    [[nodiscard]] QObject *conversationsObject() { return &m_listModel; }
    [[nodiscard]] bool conversationsEverLoaded() const { return m_everLoaded; }
    [[nodiscard]] bool anyDisplayed() const { return !m_displayed.isEmpty(); }
    [[nodiscard]] bool hasMorePages() const { return m_hasMorePages; }
    [[nodiscard]] bool pageLoading() const { return m_pageLoading; }
    [[nodiscard]] const QList<RecentComposeThread> &databaseSearchResults() const
    {
        return m_databaseResults;
    }
    [[nodiscard]] QString selectedIDText() const;
    [[nodiscard]] QString selectedTitle() const;
    [[nodiscard]] QObject *detail() const { return m_detail ? m_detail->object() : nullptr; }
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] QString emptyDetail() const;
    [[nodiscard]] bool compact() const { return m_compact; }
    void setCompact(bool compact);

    // A conversation opened for a person the installed list does not hold: it heads the
    // displayed list until an installed conversation shares one of its handle keys while it is
    // selected, which then takes the selection.
    [[nodiscard]] const std::optional<RecentComposeThread> &pendingNewThread() const
    {
        return m_pendingNewThread;
    }
    void setPendingNewThread(const std::optional<RecentComposeThread> &thread);

    // Another screen handed the pane a conversation that is still being looked for: while
    // held, an installed list keeps the selection as it stands (no first row is picked or
    // marked seen in its place), so the hand-off's choice is not lost to a list that arrives
    // before it is resolved.
    void setHandoffPending(bool pending) { m_handoffPending = pending; }
    [[nodiscard]] bool handoffPending() const { return m_handoffPending; }

    // The application came to the front (or left it): coming to the front reads the list anew.
    void applicationStateChanged(Qt::ApplicationState state);

    void setHelpers(QObject *requests, QObject *birthdays, QObject *shortcuts, QObject *toggles = nullptr);
    [[nodiscard]] QObject *requests() const { return m_requests; }
    [[nodiscard]] QObject *birthdays() const { return m_birthdays; }
    [[nodiscard]] QObject *shortcuts() const { return m_shortcuts; }
    [[nodiscard]] QObject *toggles() const { return m_toggles; }

signals:
    void listChanged();
    void searchChanged();
    void selectionChanged();
    void detailChanged();
    void pagingChanged();
    void compactChanged();
    // A list was installed (after the selection rules ran).
    void conversationsInstalled();
    // The view came on screen or left it.
    void viewShownChanged();

private:
    struct Refreshed {
        QList<RecentComposeThread> combined;
        QString fingerprint;
        qsizetype previousCount = 0;
        bool hasMore = false;
    };

    void runInBackground(std::function<void()> job);
    // Static: jobs call it after the pane may be gone.
    static void post(std::function<void()> onMain);
    [[nodiscard]] QList<DraftThread> currentDraftThreads() const;
    [[nodiscard]] bool whatsappEnabled() const;
    [[nodiscard]] ConversationConsolidationPolicy::ContactIdentities identities() const;
    void lookUpHandles(const QList<RecentComposeThread> &threads) const;
    [[nodiscard]] QList<MessageConversation> mergeThreads(
        const QList<RecentComposeThread> &threads, const QList<DraftThread> &drafts) const;
    [[nodiscard]] static QList<MessageConversation> mergedConversations(
        const QList<RecentComposeThread> &threads, const QList<DraftThread> &drafts,
        const ConversationConsolidationPolicy::ContactIdentities &identities);
    void installFreshResult(quint64 token, bool includeWhatsApp, const Refreshed &result);
    void applyConversations(const QList<MessageConversation> &list);
    // A conversation of drafts alone one of whose drafts has since been sent.
    [[nodiscard]] bool wasSentDraftConversation(const MessageConversation &row) const;
    void rebuildDisplayed();
    // The beat of relative times: the list is drawn again when a shown row's relative date
    // moved on since it was drawn.
    void retellRelativeTimes();
    void scheduleDatabaseSearch();
    void setSelection(const std::optional<QString> &id);
    void syncDetail();
    // Tells the shown detail to keep what was typed, then drops it.
    void releaseDetail();
    // Marks the open conversation seen when it was not yet marked since it was selected, or
    // when a newer message arrived in it since.
    void markOpenConversationSeen();
    // `now` and `today` (its local day) are the moment the list is drawn at, and `zone` the
    // system time zone it is drawn in.
    [[nodiscard]] QVariantMap rowFor(const MessageConversation &row, bool prioritised, bool anyPrioritised,
        const QDateTime &now, const QDate &today, const QTimeZone &zone);

    // The search filter over the keys kept per conversation: a key is made again only when
    // the texts it was made from changed.
    [[nodiscard]] QList<MessageConversation> searchFiltered(const QList<MessageConversation> &rows);
    struct KeptSearchKey {
        RecentComposeThread source;
        ConversationSearchPolicy::SearchKey key;
    };
    // The keys of the last list searched, row by row, and which of its rows the last query kept:
    // while the same list is searched again, its keys are read by index, and a query that only
    // narrows the last one tests the rows that one kept. The list is held, so its rows cannot
    // change underneath the keys (a changed list is another list).
    struct SearchedList {
        QList<MessageConversation> rows;
        QList<ConversationSearchPolicy::SearchKey> keys;
        QStringList tokens;
        QList<qsizetype> kept;
    };
    void keySearchedList(const QList<MessageConversation> &rows);

    // A drawn row with the values it was made from: a row whose values stay is handed to the
    // list model as the same map, so neither its texts nor its diff are made again.
    struct DrawnRow {
        QString title;
        QString preview;
        std::optional<QDateTime> date;
        Platform platform = Platform::IMessage;
        bool unread = false;
        int drafts = 0;
        int scheduled = 0;
        int level = 0;
        QString reason;
        WorkPersonalLabel label = WorkPersonalLabel::Unknown;
        QString section;
        QString handle;
        QString subtitle;
        std::optional<QString> serviceName;
        bool group = false;
        // The local day the row was drawn on: its dates ("Yesterday", a weekday) hold for that day.
        QDate drawnOn;
        // The relative date its accessibility label says ("5 min. ago").
        QString relative;
        QVariantMap row;
    };

    Options m_options;
    ConversationListModel m_listModel;
    QList<MessageConversation> m_conversations;
    QList<MessageConversation> m_displayed;
    bool m_everLoaded = false;
    quint64 m_loadToken = 0;
    // Counts the lists installed; a page merged in the background against an older one is dropped.
    quint64 m_installToken = 0;
    // Counts the calls to fold the list anew; only the newest one's merge is applied.
    quint64 m_reapplyToken = 0;
    bool m_hasMorePages = true;
    bool m_pageLoading = false;
    QString m_search;
    QList<RecentComposeThread> m_databaseResults;
    QList<RecentComposeThread> m_pinnedThreads;
    QString m_pinnedKey;
    TimerId m_searchTimer;
    bool m_compact = false;
    std::unique_ptr<ConversationDetailHandle> m_detail;
    QString m_detailID;
    // The open conversation as last marked seen: its id and last-message date.
    struct SeenMark {
        QString id;
        std::optional<QDateTime> lastMessageDate;
        bool operator==(const SeenMark &) const = default;
    };
    std::optional<SeenMark> m_seen;
    bool m_viewShown = false;
    // Held while the view is away. Only once a view has come: a model driven without one reads
    // and searches as it is asked.
    bool m_viewEverShown = false;
    bool m_reloadWhenShown = false;
    bool m_searchWhenShown = false;
    std::shared_ptr<QPointer<MessagesPaneModel>> m_alive;
    std::optional<RecentComposeThread> m_pendingNewThread;
    bool m_handoffPending = false;
    QPointer<QObject> m_requests;
    QPointer<QObject> m_birthdays;
    QPointer<QObject> m_shortcuts;
    QPointer<QObject> m_toggles;
    QHash<QString, DrawnRow> m_drawnRows;
    // Draws the rows again when the local day turns, so their dates follow it.
    TimerId m_dayTimer;
    QHash<QString, KeptSearchKey> m_searchKeys;
    SearchedList m_searched;
};

} // namespace zarvo
