#pragma once

#include "models/Platform.h"
#include "preferences/AnalyticsClientConfig.h"
#include "services/ServiceSupervisor.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zarvo {

// The narrow faces of the subsystems the delegate creates, starts and stops. Each subsystem's
// own object implements its face; until it does, AppComponents supplies a stand-in that does
// nothing harmful.

// The draft store as the status item sees it: how many drafts have not been sent yet.
class DraftCountSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual int unsentDraftCount() const = 0;
    // Whether the drafts on disk have been read once; a source that reads nothing is loaded.
    [[nodiscard]] virtual bool loaded() const { return true; }
signals:
    // After every change of the published draft list (the count may be the same).
    void draftsChanged();
    // Once, when the drafts have first been read.
    void loadedChanged();
};

class ContactsExporting {
public:
    virtual ~ContactsExporting() = default;
    virtual void bootstrap() = 0;
};

// Product analytics: the client decides itself whether anything is sent.
class AnalyticsAccess {
public:
    virtual ~AnalyticsAccess() = default;
    virtual void configure(const AnalyticsClientConfig &config, bool userEnabled) = 0;
    virtual void safeCapture(const QString &event) = 0;
    virtual void observeFDAGranted(bool granted) = 0;
    virtual void observeMCPVerified(Platform platform) = 0;
};

// Hosting of the backend for remote clients; the preference survives a stop that keeps it.
class RemoteHosting {
public:
    virtual ~RemoteHosting() = default;
    [[nodiscard]] virtual bool hostingEnabledPreference() const = 0;
    virtual void startHosting() = 0;
    virtual void stopHosting(bool preservePreference) = 0;
};

// The scheduled-send, automation and message-notification controllers.
class StartableController {
public:
    virtual ~StartableController() = default;
    virtual void start() = 0;
};

class MessagesViewStateAccess {
public:
    virtual ~MessagesViewStateAccess() = default;
    // Loads the first page of the conversation list off the main thread, once.
    virtual void warmRecentThreadsCache(bool includeWhatsApp) = 0;
    // Empties the per-thread message cache and the set of in-flight preloads.
    virtual void clearMessageCaches() = 0;
    // Selects a conversation of the Messages pane.
    virtual void selectConversation(const QString &conversationId) = 0;
};

class ThreadPriorityAccess {
public:
    virtual ~ThreadPriorityAccess() = default;
    virtual void reload() = 0;
    virtual void watchParentDirectories() = 0;
    virtual void clearPriority(Platform platform, std::optional<qint64> threadId, const QString &handle) = 0;
};

// Removes attachment copies of iMessage sends that were left behind.
class AttachmentSpoolCleaner {
public:
    virtual ~AttachmentSpoolCleaner() = default;
    virtual void cleanupStaleSpools(const QDateTime &now) = 0;
};

// Moves the AI client's configuration and the links in "bin" to the running bundle's paths;
// each returns what it changed.
class ClientConfigMigration {
public:
    virtual ~ClientConfigMigration() = default;
    [[nodiscard]] virtual QStringList runAtLaunch() = 0;
    [[nodiscard]] virtual QStringList refreshCompatSymlinks(const QString &binDirectory) = 0;
};

} // namespace zarvo
