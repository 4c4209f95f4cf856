#pragma once

#include "viewstate/ConversationDetailHandle.h"

class QObject;

namespace zarvo {

class Defaults;
class DirectMessageSender;
class ContactAvatarStore;
class DraftStore;
class FeatureFlagStore;
class MessagesViewState;
class Scheduler;
class SettingsStore;
class ThreadPriorityStore;
class WorkPersonalStore;

// The run's objects a conversation's transcript works with; all but reviewHost and avatars are required
// and must outlive every detail made.
struct TranscriptRunServices {
    DraftStore *drafts = nullptr;
    DirectMessageSender *sender = nullptr;
    MessagesViewState *viewState = nullptr;
    FeatureFlagStore *featureFlags = nullptr;
    SettingsStore *settings = nullptr;
    WorkPersonalStore *workPersonal = nullptr;
    ThreadPriorityStore *priorities = nullptr;
    Defaults *defaults = nullptr;
    Scheduler *scheduler = nullptr;
    QObject *reviewHost = nullptr;
    ContactAvatarStore *avatars = nullptr;
};

// The factory the Messages pane makes each conversation's transcript with.
[[nodiscard]] ConversationDetailFactory makeTranscriptDetailFactory(const TranscriptRunServices &services);

} // namespace zarvo
