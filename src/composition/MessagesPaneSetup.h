#pragma once

#include "viewstate/ConversationDataLoaders.h"
#include "viewstate/ConversationDetailHandle.h"

#include <QUrl>

namespace zarvo {

class BirthdayGeneratorController;
class RelativeTimeTicker;
class ComposeSheetPresenter;
class Defaults;
class DraftStore;
class MessagesPaneModel;
class MessagesViewState;
class Scheduler;
class SettingsStore;
class ThreadPriorityStore;
class WorkPersonalStore;

// Where the console loads the Messages pane from.
inline const QUrl kMessagesPaneSource { QStringLiteral(
    "qrc:/qt/qml/Zarvo/MessagesPane/qml/MessagesPane.qml") };

struct MessagesPaneStores {
    DraftStore &drafts;
    MessagesViewState &viewState;
    ThreadPriorityStore &priorities;
    WorkPersonalStore &workPersonal;
    SettingsStore &settings;
    Defaults &defaults;
    Scheduler &scheduler;
    ConversationDataLoaders loaders;
    // The run's one compose sheet presenter; none: compose requests are dropped.
    ComposeSheetPresenter *composePresenter = nullptr;
    // Upcoming birthdays; none: no reminders.
    BirthdayGeneratorController *birthdays = nullptr;
    // The run's beat of relative times; none: the rows' relative dates do not age.
    RelativeTimeTicker *relativeTimes = nullptr;
};

// The Messages pane over the run's stores, owned by `parent`: it follows the drafts, the
// WhatsApp setting, the Work/Personal labels and the priority flags, and reads the list anew
// when the databases' logs change while it lives and when the application comes to the front.
// It answers other screens' compose and conversation requests, and shows birthday reminders. `detailFactory`
// makes the selected conversation's transcript (none: an empty detail).
MessagesPaneModel *makeMessagesPane(
    const MessagesPaneStores &stores, ConversationDetailFactory detailFactory, QObject *parent);

} // namespace zarvo
