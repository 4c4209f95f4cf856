#pragma once

#include "aiclient/VadivozArireLLMClient.h"
#include "preferences/AILab.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireProvider.h"
#include "textingstyle/VadivozArireProfile.h"
#include "textingstyle/VadivozArireStatus.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace zarvo {

class AIUsageLedger;
class AnalyticsClient;
class Defaults;
class IdentityHintsPreference;
class VadivozArireKeyControls;
class VadivozArireKeychain;

// The one object behind the Texting Style pane: the profiles and guides of the voice folder,
// the status and progress lines of a run, and the two long operations, the generation run
// (scan, fingerprints, guides from the user's model) and the revision of one guide. Main
// thread only. A run is one task on the thread pool; every change it publishes is applied on
// the main thread, and the task waits for each before going on, so lines appear in step order.
// A run cannot be cancelled; a second one while one is busy is not supported (the pane
// disables the buttons that start one). The key, provider and model controls of Settings are
// `keyControls`.
class VadivozArireController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profilesChanged)
    Q_PROPERTY(QVariantMap profile READ profileMap NOTIFY profilesChanged)
    Q_PROPERTY(QVariantList specificProfiles READ specificProfileList NOTIFY profilesChanged)
    Q_PROPERTY(QVariantList typeProfiles READ typeProfileList NOTIFY profilesChanged)
    Q_PROPERTY(QVariantMap guides READ guideMap NOTIFY profilesChanged)
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY statusChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY statusChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY statusChanged)
    Q_PROPERTY(QStringList generationLog READ generationLog NOTIFY generationLogChanged)
    Q_PROPERTY(bool includeIdentityHints READ includeIdentityHints WRITE setIncludeIdentityHints NOTIFY
            includeIdentityHintsChanged)
    Q_PROPERTY(bool hasOpenAIKey READ hasOpenAIKey NOTIFY keysChanged)
    Q_PROPERTY(bool hasAnthropicKey READ hasAnthropicKey NOTIFY keysChanged)
    Q_PROPERTY(bool canGenerateWithSelectedProvider READ canGenerateWithSelectedProvider NOTIFY keysChanged)
    Q_PROPERTY(QString textingStyleProvider READ textingStyleProviderName NOTIFY keysChanged)
    Q_PROPERTY(QObject *keyControls READ keyControlsObject CONSTANT)

public:
    // One language-model request of a run: the client, the prompt, and the output limits for
    // each vendor (none: no limit sent). Runs on the run's thread.
    using Requester = std::function<LLMResult<QString>(const VadivozArireLLMClient &client, const QString &prompt,
        int anthropicMaxTokens, std::optional<int> openAIMaxTokens)>;

    struct Dependencies {
        Defaults &defaults;
        const VadivozArireKeychain &keychain;
        VadivozArireKeyControls &keyControls;
        AIUsageLedger *ledger = nullptr; // none: no budget check, nothing recorded
        AnalyticsClient *analytics = nullptr; // none: the shared client
        Requester requester = {}; // none: the vendors over HTTP
        QThreadPool *pool = nullptr; // none: the application's pool
        std::function<QDateTime()> now = {}; // none: the system clock
        // The run's one identity-hints setting, which Settings also writes; none: one of the
        // controller's own over `defaults`.
        IdentityHintsPreference *identityHints = nullptr;
    };

    static constexpr int kGenerationChunkSize = 4;
    static constexpr const char *kNoKeyMessage = "Add a Claude or ChatGPT API key first.";

    explicit VadivozArireController(Dependencies dependencies, QObject *parent = nullptr);
    ~VadivozArireController() override;

    const std::optional<VadivozArireProfile> &profile() const { return m_profile; }
    const QList<VadivozArireProfileSummary> &specificProfiles() const { return m_specificProfiles; }
    const QList<VadivozArireProfileSummary> &typeProfiles() const { return m_typeProfiles; }
    const QHash<QString, QString> &guides() const { return m_guides; }
    const VadivozArireStatus &status() const { return m_status; }
    void setStatus(const VadivozArireStatus &status);
    QStringList generationLog() const { return m_generationLog; }

    bool hasProfile() const { return m_profile.has_value(); }
    QVariantMap profileMap() const;
    QVariantList specificProfileList() const;
    QVariantList typeProfileList() const;
    QVariantMap guideMap() const;
    QString statusKind() const { return m_status.kindName(); }
    QString statusLabel() const;
    bool isBusy() const { return m_status.isBusy(); }

    // Read afresh for each request: a change in Settings holds from the next request on.
    bool includeIdentityHints() const;
    void setIncludeIdentityHints(bool include);

    bool hasOpenAIKey() const;
    bool hasAnthropicKey() const;
    QList<VadivozArireProvider> savedProviders() const;
    // The texting style's vendor among the saved ones, else the last chosen one.
    VadivozArireProvider textingStyleProvider() const;
    QString textingStyleProviderName() const;
    bool canGenerateWithSelectedProvider() const;
    Q_INVOKABLE QString modelDisplayName() const;
    Q_INVOKABLE QString costEstimate() const;
    VadivozArireKeyControls &keyControls() const { return m_deps.keyControls; }
    QObject *keyControlsObject() const;

    // Reloads the profiles and guides of the voice folder; empties the log.
    Q_INVOKABLE void loadExisting();
    // Starts a run and returns at once; does nothing while a run is going.
    Q_INVOKABLE void generateVoice();
    // Revises one guide by the instruction; `done` gets the new markdown or nothing, on the
    // main thread. Writes no file.
    void reviseGuide(const QString &profileID, const QString &title, const QString &currentMarkdown,
        const QString &instruction, std::function<void(std::optional<QString>)> done);
    // The same for the pane: guideRevised(token, ok, markdown) reports the result, always after
    // this call has returned the token, refusals included.
    Q_INVOKABLE int reviseGuide(
        const QString &profileID, const QString &title, const QString &currentMarkdown, const QString &instruction);
    // Writes an edited guide and reloads; a failure shows in the status.
    Q_INVOKABLE bool saveGuide(const QString &profileID, const QString &markdown);

    // The revision request text for a guide (its personal details redacted).
    [[nodiscard]] static QString revisionPrompt(
        const QString &profileID, const QString &trimmedInstruction, const QString &currentMarkdown);

signals:
    void profilesChanged();
    void statusChanged();
    void generationLogChanged();
    void includeIdentityHintsChanged();
    void keysChanged();
    void guideRevised(int token, bool ok, const QString &markdown);
    // A run finished (after its last published change), for tests and the pane.
    void generationFinished(bool succeeded);

private:
    struct RunShared;

    void startGeneration(const QString &line);
    void markGeneration(const QString &line);
    std::optional<LabModelSelection> selection() const;
    bool budgetAllows() const;
    VadivozArireLLMClient clientFor(const LabModelSelection &selection, bool includeHints) const;
    QDateTime now() const;

    Dependencies m_deps;
    std::unique_ptr<IdentityHintsPreference> m_ownIdentityHints;
    std::shared_ptr<RunShared> m_shared;
    std::unique_ptr<class VadivozArireUsageRecorder> m_recorder;

    std::optional<VadivozArireProfile> m_profile;
    QList<VadivozArireProfileSummary> m_specificProfiles;
    QList<VadivozArireProfileSummary> m_typeProfiles;
    QHash<QString, QString> m_guides;
    VadivozArireStatus m_status;
    QStringList m_generationLog;
    int m_nextRevisionToken = 1;
};

} // namespace zarvo
