#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace zarvo {

class Defaults;
class SettingsStore;

// What the recap's lobby shows of a run: nothing under way, a run under way, or the last run's
// failure with its sentence and whether the engine was refused the Messages database.
struct ChatterfoldLobbyRunState {
    enum class Kind { idle, generating, failed };
    Kind kind = Kind::idle;
    QString reason; // for failed
    bool fdaMissing = false; // for failed
    friend bool operator==(const ChatterfoldLobbyRunState &, const ChatterfoldLobbyRunState &) = default;
};

// The recap's lobby: the cover card with the "Include contact names" choice (the stored default
// "chatterfold.includeNames", on until the user turns it off), the generate button or the progress
// capsule, the failure card of the last run and, in the recap-only edition, "Continue setup".
// The engine's runner drives `setRunState`; the lobby asks it to run through `generate`. Main
// thread only.
class ChatterfoldLobbyModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKind NOTIFY runStateChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY runStateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY runStateChanged)
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY runStateChanged)
    Q_PROPERTY(bool showsAccessSettingsButton READ showsAccessSettingsButton NOTIFY runStateChanged)
    Q_PROPERTY(QString accessSettingsButtonText READ accessSettingsButtonText CONSTANT)
    Q_PROPERTY(bool includeNames READ includeNames WRITE setIncludeNames NOTIFY includeNamesChanged)
    Q_PROPERTY(bool showsContinueSetup READ showsContinueSetup NOTIFY showsContinueSetupChanged)
    Q_PROPERTY(QString kicker READ kicker CONSTANT)
    Q_PROPERTY(QObject *accessGate READ accessGate CONSTANT)
public:
    static inline const QString kIncludeNamesKey = QStringLiteral("chatterfold.includeNames");

    struct Dependencies {
        Defaults *defaults = nullptr; // where the names choice is kept; none keeps it in memory
        SettingsStore *settings = nullptr; // its experience mode decides "Continue setup"
        // Starts a run with the names choice; the runner ignores it while one is under way.
        std::function<void(bool includeNames)> generate;
        // Opens the first-run window ("onboarding").
        std::function<void()> openOnboarding;
        // The host name of the recap's public web page, for the kicker; may be empty.
        QString publicPageHost;
        // The Messages database access gate shown above the cover card; may be null.
        QObject *accessGate = nullptr;
    };

    explicit ChatterfoldLobbyModel(Dependencies dependencies, QObject *parent = nullptr);

    [[nodiscard]] const ChatterfoldLobbyRunState &runState() const { return m_state; }
    void setRunState(ChatterfoldLobbyRunState state);

    [[nodiscard]] QString stateKind() const;
    [[nodiscard]] bool generating() const { return m_state.kind == ChatterfoldLobbyRunState::Kind::generating; }
    [[nodiscard]] bool failed() const { return m_state.kind == ChatterfoldLobbyRunState::Kind::failed; }
    [[nodiscard]] QString failureReason() const { return failed() ? m_state.reason : QString(); }
    // Only after a refused database, and only where there is a settings page to open.
    [[nodiscard]] bool showsAccessSettingsButton() const;
    [[nodiscard]] QString accessSettingsButtonText() const;
    [[nodiscard]] bool includeNames() const { return m_includeNames; }
    void setIncludeNames(bool include);
    [[nodiscard]] bool showsContinueSetup() const;
    [[nodiscard]] QString kicker() const;
    [[nodiscard]] QObject *accessGate() const { return m_dependencies.accessGate; }

    // "Generate my Chatterfold.": one run with the current names choice; nothing while a run is
    // under way.
    Q_INVOKABLE void generate();
    Q_INVOKABLE void continueSetup();

signals:
    void runStateChanged();
    void includeNamesChanged();
    void showsContinueSetupChanged();

private:
    Dependencies m_dependencies;
    ChatterfoldLobbyRunState m_state;
    bool m_includeNames = true;
};

} // namespace zarvo
