#pragma once

#include "conversations/RecentComposeThread.h"
#include "messagespane/MessagesComposePick.h"
#include "messagespane/MessagesComposePickerModel.h"
#include "models/Draft.h"
#include "models/DraftList.h"
#include "viewstate/ConversationDataLoaders.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace zarvo {

class ComposeSheetPresenter;
class GlobalComposeSheetModel;
class MessagesPaneModel;
class MessagesViewState;
class Scheduler;

// What other screens ask of the Messages pane through the shared view state, and the pane's two
// sheets: a compose request opens the compose sheet for its recipient (scheduled when it gives a
// time), a new-message request opens the picker, and a person's handles open their conversation:
// the installed one when a handle's contact key matches, else one found by an all-time search
// of the databases, else a made-up conversation for the first keyed handle. A request is
// cleared once read; a conversation request waits until a list is installed. Until a
// conversation request is resolved the pane holds its selection (installed lists pick no first
// row in its place), and a list installed while the search runs is matched again: the person's
// loaded conversation wins over the search's answer.
//
// Main thread. The all-time search runs through the runner; only the newest request's answer
// is applied, when it arrives, unless the request was resolved meanwhile or the object is gone. The
// compose sheet comes up at once; the conversations holding staged drafts that it offers are
// grouped through the runner too and reach only the sheet they were grouped for.
class MessagesComposeRequests : public QObject {
    Q_OBJECT
    // The picker while it shows, else null.
    Q_PROPERTY(QObject *picker READ picker NOTIFY pickerChanged)
    Q_PROPERTY(bool showingCompose READ showingCompose NOTIFY pickerChanged)
    // The compose sheet's presenter (its `sheet` is set while the sheet shows).
    Q_PROPERTY(QObject *composePresenter READ composePresenterObject CONSTANT)

public:
    static constexpr int kSearchLimit = 4000;
    static constexpr qint64 kDefaultSendDelaySecs = 3600;

    struct Options {
        MessagesViewState *viewState = nullptr; // required
        MessagesPaneModel *pane = nullptr; // required
        Scheduler *scheduler = nullptr; // required: the time
        ComposeSheetPresenter *presenter = nullptr; // none: compose requests are dropped
        std::function<DraftList()> drafts;
        std::function<bool()> whatsappEnabled;
        // All-time search over the databases; blocks, worker thread.
        std::function<QList<RecentComposeThread>(bool includeWhatsApp, int limit)> searchAllTime;
        MessagesComposePickerModel::Services pickerServices;
        BackgroundRunner runner;
    };

    explicit MessagesComposeRequests(Options options, QObject *parent = nullptr);
    // A request still being resolved lets the pane's selection go.
    ~MessagesComposeRequests() override;

    // The pane came on screen: waiting compose and new-message requests are taken.
    Q_INVOKABLE void appeared();

    void consumePendingCompose();
    void consumePendingComposeNew();
    void consumePendingConversationSelection();
    void resolveAndOpenConversation(const QStringList &handles, const std::optional<QString> &displayName);
    void handleComposePick(const MessagesComposePick &pick);

    Q_INVOKABLE void showPicker();
    Q_INVOKABLE void closePicker();
    [[nodiscard]] MessagesComposePickerModel *pickerModel() const { return m_picker; }
    [[nodiscard]] QObject *picker() const { return m_picker; }
    [[nodiscard]] bool showingCompose() const { return m_picker != nullptr; }
    [[nodiscard]] QObject *composePresenterObject() const;

signals:
    void pickerChanged();

private:
    void select(const QString &id);
    void offerActiveThreads(GlobalComposeSheetModel *shown);
    void openSynthetic(const QString &handle, const QString &displayName);
    // The conversation request being resolved, if any: selects its installed conversation and
    // ends it when the installed list holds one.
    bool openInstalledHandoff();
    void finishHandoffSearch(const std::optional<RecentComposeThread> &found);
    void endHandoff();
    // A draft staged from the sheet that joined a listed conversation: that conversation is
    // selected once an installed list carries the draft. True when it was.
    bool selectInstalledStagedDraft();

    struct Handoff {
        QStringList handles;
        std::optional<QString> displayName;
        quint64 token = 0;
    };

    Options m_options;
    // The pane, for the destructor: it may go first (this object is commonly its child).
    QPointer<MessagesPaneModel> m_pane;
    std::optional<Handoff> m_handoff;
    quint64 m_handoffToken = 0;
    struct StagedDraft {
        QString id;
        int listsLeft = 0; // installed lists still looked through before giving up
    };
    std::optional<StagedDraft> m_stagedDraft;
    QPointer<MessagesComposePickerModel> m_picker;
};

} // namespace zarvo
