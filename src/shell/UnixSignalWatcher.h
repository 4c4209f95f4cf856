#pragma once

#include <QObject>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace zarvo {

// Turns Unix signals (SIGTERM, SIGINT, ...) into a Qt signal on the main thread through a
// self-pipe. One watcher may exist at a time; it restores the earlier handlers when destroyed.
class UnixSignalWatcher : public QObject {
    Q_OBJECT

public:
    explicit UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

    bool isActive() const { return m_notifier != nullptr; }

signals:
    void signalReceived(int signalNumber);

private:
    struct Saved;
    std::vector<int> m_signals;
    std::vector<Saved *> m_saved;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace zarvo
