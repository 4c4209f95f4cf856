#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace zarvo {

// Keeps one running application per user and instance name. The first launch takes a lock
// file and listens on a local socket in the user's runtime folder; a later launch finds the
// lock held and asks the running one, over the socket, to show its console ("reopen").
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim { primary, alreadyRunning, unavailable };

    // instanceName: letters, digits, "-" and "_" (anything else is replaced by "_");
    // runtimeDir: empty for the default (defaultRuntimeDir()).
    explicit SingleInstance(
        const QString &instanceName, const QString &runtimeDir = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR when set, else a private "zarvo-<uid>" folder in the temporary folder.
    static QString defaultRuntimeDir();

    QString socketPath() const;
    QString lockPath() const;

    // Tries to become the running instance. `unavailable` means the folder or socket could not
    // be used (see lastError()); the caller may then run without single-instance activation.
    [[nodiscard]] Claim claim();
    bool isPrimary() const { return m_server != nullptr; }

    // As a later launch: asks the running instance to show its console and waits for its answer.
    [[nodiscard]] bool requestReopen(int timeoutMs = 5000);

    QString lastError() const { return m_lastError; }

signals:
    void reopenRequested();

private:
    bool prepareFolder();
    void acceptConnections();

    QString m_name;
    QString m_dir;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_lastError;
};

} // namespace zarvo
