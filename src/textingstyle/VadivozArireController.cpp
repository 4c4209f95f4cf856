/*
 * Runs the texting-style screen: it holds the profiles, guides, status and progress log that the
 * view reads, and starts the model requests that create or revise guides. Checks, settings and
 * state changes stay on the main thread, while the scan and the network requests go to a pool job.
 * A generation run waits for the main thread at each progress step, which is also how it learns
 * that the controller has gone. A revision makes a single request and posts its result back
 * without waiting; the text reaches disk through saveGuide.
 */
#include "textingstyle/VadivozArireController.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "aiusage/AIBudgetPrecheck.h"
#include "aiusage/AIUsageLedger.h"
#include "analytics/AnalyticsClient.h"
#include "core/PoolJob.h"
#include "platform/Defaults.h"
#include "preferences/AIUsageEstimate.h"
#include "preferences/IdentityHintsPreference.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"
#include "textingstyle/VadivozArireBuildRun.h"
#include "textingstyle/VadivozArireGuideGeneration.h"
#include "textingstyle/VadivozArireGuideParsing.h"
#include "textingstyle/VadivozArireUsageRecorder.h"
#include "textingstyle/VadivozArireVoiceFolder.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <variant>

namespace zarvo {

// What a run's task shares with the controller: the flag that lets a task waiting for the main
// thread give up once the controller is gone.
struct VadivozArireController::RunShared {
    std::atomic<bool> closing { false };
};

namespace {

using RunError = std::variant<VadivozArireError, VadivozArireLLMError>;

// Runs `step` on the main thread, where the controller lives, and waits until it has run. False
// when the controller went away first. The worker never posts to the controller itself, which the
// main thread may be deleting at that moment: the step goes through the application object and
// looks for the controller there.
bool onMain(const std::shared_ptr<void> &keepAlive, std::atomic<bool> &closing, std::function<void()> step)
{
    // Shared, because the worker may stop waiting while the step is still queued; the step then
    // releases a semaphore that must still exist.
    auto done = std::make_shared<QSemaphore>(0);
    PoolJob::toMainThread([step = std::move(step), done, keepAlive] {
        step();
        done->release();
    });
    // Waits in slices of 200 ms so that closing is noticed even when the queued step never runs,
    // for instance while the main thread is shutting down.
    while (!done->tryAcquire(1, 200)) {
        if (closing.load())
            return false;
    }
    // A controller destroyed before the step ran has said so by then.
    return !closing.load();
}

QString errorText(const RunError &error)
{
    if (const auto *local = std::get_if<VadivozArireError>(&error))
        return VadivozArireBuilder::userFacingError(*local);
    return VadivozArireLLMClient::userFacingError(std::get<VadivozArireLLMError>(error));
}

QVariantMap summaryMap(const VadivozArireProfileSummary &summary)
{
    return { { QStringLiteral("id"), summary.id }, { QStringLiteral("displayName"), summary.displayName },
        { QStringLiteral("scope"), summary.scope }, { QStringLiteral("sampleSize"), summary.sampleSize },
        { QStringLiteral("windowStart"), summary.windowStart }, { QStringLiteral("windowEnd"), summary.windowEnd },
        { QStringLiteral("medianLength"), summary.medianLength } };
}

LLMResult<QString> sendOverHttp(
    const VadivozArireLLMClient &client, const QString &prompt, int anthropicMaxTokens, std::optional<int> openAIMaxTokens)
{
    if (client.provider == VadivozArireProvider::Anthropic)
        return client.anthropicText(prompt, anthropicMaxTokens);
    return client.openAIText(prompt, openAIMaxTokens);
}

} // namespace

// Fills in the missing dependencies before connecting and loading, so the rest of the class can
// use requester, pool and identityHints directly. The recorder takes the ledger from m_deps
// because the parameter has already been moved from.
VadivozArireController::VadivozArireController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_shared(std::make_shared<RunShared>())
    , m_recorder(m_deps.ledger ? std::make_unique<VadivozArireUsageRecorder>(m_deps.ledger) : nullptr)
{
    if (!m_deps.requester)
        m_deps.requester = sendOverHttp;
    if (!m_deps.pool)
        m_deps.pool = PoolJob::applicationPool();
    // A preference object supplied by the caller is only borrowed; one made here is owned through
    // m_ownIdentityHints, and the raw pointer in m_deps refers to it.
    if (!m_deps.identityHints) {
        m_ownIdentityHints = std::make_unique<IdentityHintsPreference>(m_deps.defaults);
        m_deps.identityHints = m_ownIdentityHints.get();
    }
    connect(m_deps.identityHints, &IdentityHintsPreference::includedChanged, this,
        &VadivozArireController::includeIdentityHintsChanged);
    connect(&m_deps.keyControls, &VadivozArireKeyControls::changed, this, &VadivozArireController::keysChanged);
    connect(&m_deps.keyControls, &VadivozArireKeyControls::keyRejected, this,
        [this](const QString &text) { setStatus(VadivozArireStatus::failed(text)); });
    connect(&m_deps.keyControls, &VadivozArireKeyControls::keySaved, this,
        [this] { setStatus(VadivozArireStatus::idle()); });
    loadExisting();
}

VadivozArireController::~VadivozArireController()
{
    // A generation job still in the pool is not waited for. It holds the shared flag itself and
    // gives up at its next check of it.
    m_shared->closing.store(true);
}

QDateTime VadivozArireController::now() const
{
    return m_deps.now ? m_deps.now() : QDateTime::currentDateTimeUtc();
}

void VadivozArireController::setStatus(const VadivozArireStatus &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

QString VadivozArireController::statusLabel() const
{
    return m_status.label(now());
}

QVariantMap VadivozArireController::profileMap() const
{
    if (!m_profile)
        return {};
    const VadivozArireProfile &p = *m_profile;
    return { { QStringLiteral("sampleSize"), p.sample_size }, { QStringLiteral("windowStart"), p.window_start },
        { QStringLiteral("windowEnd"), p.window_end }, { QStringLiteral("medianLength"), p.length.median },
        { QStringLiteral("pctEndingNone"), p.punctuation.pct_ending_none },
        { QStringLiteral("pctMessagesWithEmoji"), p.emoji.pct_messages_with_emoji },
        { QStringLiteral("medianMessagesPerBurst"), p.bursts.median_messages_per_burst } };
}

QVariantList VadivozArireController::specificProfileList() const
{
    QVariantList list;
    for (const VadivozArireProfileSummary &summary : m_specificProfiles)
        list.append(summaryMap(summary));
    return list;
}

QVariantList VadivozArireController::typeProfileList() const
{
    QVariantList list;
    for (const VadivozArireProfileSummary &summary : m_typeProfiles)
        list.append(summaryMap(summary));
    return list;
}

QVariantMap VadivozArireController::guideMap() const
{
    QVariantMap map;
    for (auto it = m_guides.constBegin(); it != m_guides.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

bool VadivozArireController::includeIdentityHints() const
{
    return m_deps.identityHints->included();
}

void VadivozArireController::setIncludeIdentityHints(bool include)
{
    m_deps.identityHints->setIncluded(include);
}

bool VadivozArireController::hasOpenAIKey() const
{
    return m_deps.keyControls.hasOpenAIKey();
}

bool VadivozArireController::hasAnthropicKey() const
{
    return m_deps.keyControls.hasAnthropicKey();
}

QList<VadivozArireProvider> VadivozArireController::savedProviders() const
{
    return m_deps.keyControls.savedProviders();
}

// The choice saved for this lab wins, given the list of saved providers; without one, the provider
// picked in the key controls is used. The displayed name, model and cost and the key check all go
// through here, so they agree.
VadivozArireProvider VadivozArireController::textingStyleProvider() const
{
    const LabModelPreferences preferences(m_deps.defaults, m_deps.keychain);
    return preferences.selectedProvider(AILab::TextingStyle, savedProviders())
        .value_or(m_deps.keyControls.selectedProvider());
}

QString VadivozArireController::textingStyleProviderName() const
{
    return toString(textingStyleProvider());
}

bool VadivozArireController::canGenerateWithSelectedProvider() const
{
    return textingStyleProvider() == VadivozArireProvider::Anthropic ? hasAnthropicKey() : hasOpenAIKey();
}

QString VadivozArireController::modelDisplayName() const
{
    return m_deps.keyControls.modelDisplayName(AILab::TextingStyle, textingStyleProvider());
}

QString VadivozArireController::costEstimate() const
{
    const VadivozArireProvider provider = textingStyleProvider();
    const LabModelPreferences preferences(m_deps.defaults, m_deps.keychain);
    const QString modelID = preferences.modelID(
        AILab::TextingStyle, provider, m_deps.keyControls.availableModelOptions(provider));
    return AIUsageEstimate::label(AILab::TextingStyle, provider, modelID);
}

QObject *VadivozArireController::keyControlsObject() const
{
    return &m_deps.keyControls;
}

// Replaces the in-memory profiles and guides with what is on disk, then derives the status: ready
// with the files' own time when a base profile exists, idle when not. It also empties the log of
// an earlier run.
void VadivozArireController::loadExisting()
{
    const VadivozArireBuilder::LoadedProfiles loaded = VadivozArireBuilder::loadProfilesFromDisk();
    m_profile = loaded.base;
    m_specificProfiles = loaded.specific;
    m_typeProfiles = loaded.types;
    m_guides = loaded.guides;
    // Sent before the status, so a listener that reacts to ready already finds the new profiles.
    emit profilesChanged();
    if (!loaded.base)
        setStatus(VadivozArireStatus::idle());
    else
        setStatus(VadivozArireStatus::ready(loaded.modifiedAt.value_or(now())));
    if (!m_generationLog.isEmpty()) {
        m_generationLog.clear();
        emit generationLogChanged();
    }
}

void VadivozArireController::startGeneration(const QString &line)
{
    setStatus(VadivozArireStatus::enhancing(line));
    m_generationLog = { line };
    emit generationLogChanged();
}

void VadivozArireController::markGeneration(const QString &line)
{
    setStatus(VadivozArireStatus::enhancing(line));
    m_generationLog.append(line);
    emit generationLogChanged();
}

std::optional<LabModelSelection> VadivozArireController::selection() const
{
    return LabModelPreferences(m_deps.defaults, m_deps.keychain).clientSelection(AILab::TextingStyle);
}

bool VadivozArireController::budgetAllows() const
{
    const LabModelPreferences preferences(m_deps.defaults, m_deps.keychain);
    return AIBudgetPrecheck::allow(AILab::TextingStyle, m_deps.ledger, preferences);
}

// Packs the request settings into a value that a pool job can copy, so the job reads no
// preferences or keys through the controller. Each client gets a fresh runID, shared by all
// requests made with it: a run of five chunks uses one.
VadivozArireLLMClient VadivozArireController::clientFor(const LabModelSelection &chosen, bool includeHints) const
{
    VadivozArireLLMClient client;
    client.provider = chosen.provider;
    client.apiKey = chosen.apiKey;
    client.modelID = chosen.modelID;
    client.includeIdentityHints = includeHints;
    client.recorder = m_recorder.get();
    client.runID = QUuid::createUuid();
    client.generationChunkSize = kGenerationChunkSize;
    return client;
}

// Checks on the main thread, then hands the work to a pool job: scan and write profiles, ask the
// model for guides, write them, reload and publish. The job ends with generationFinished, true or
// false, unless the controller goes away first; a refusal for want of a key or budget only sets a
// failed status.
void VadivozArireController::generateVoice()
{
    // One run at a time: a second would write the same voice files and pay for every request
    // twice.
    if (isBusy())
        return;
    const std::optional<LabModelSelection> chosen = selection();
    if (!chosen) {
        setStatus(VadivozArireStatus::failed(QLatin1String(kNoKeyMessage)));
        return;
    }
    if (!budgetAllows()) {
        setStatus(VadivozArireStatus::failed(QLatin1String(AIBudgetPrecheck::kBudgetReachedMessage)));
        return;
    }
    startGeneration(QStringLiteral("Preparing local scan..."));

    // Model name, hints and client are read here, on the main thread, and copied into the job,
    // which touches the controller's members only inside published steps.
    const QString model = m_deps.keyControls.modelDisplayName(AILab::TextingStyle, chosen->provider);
    const bool includeHints = includeIdentityHints();
    const VadivozArireLLMClient client = clientFor(*chosen, includeHints);
    AnalyticsClient &analytics = m_deps.analytics ? *m_deps.analytics : AnalyticsClient::shared();
    analytics.safeCapture(AnalyticsEvent::labScanStarted,
        { { AnalyticsProperty::lab, AnalyticsValue::string(QStringLiteral("texting_style")) } });

    // Becomes null when the controller is destroyed. It is tested on the main thread, where the
    // destruction also happens, so it cannot turn null between the test and the step.
    QPointer<VadivozArireController> self(this);
    std::shared_ptr<RunShared> shared = m_shared;
    const Requester requester = m_deps.requester;
    const std::function<QDateTime()> clock = m_deps.now;

    PoolJob::start(m_deps.pool, [self, shared, client, model, includeHints, requester, &analytics] {
        QElapsedTimer elapsed;
        elapsed.start();
        // Runs a step on the main thread if the controller still exists. Steps capture the
        // worker's locals by value, since a step may run after the worker has stopped waiting and
        // its locals are gone.
        const auto publish = [&](std::function<void()> step) {
            return onMain(shared, shared->closing, [self, step = std::move(step)] {
                if (self)
                    step();
            });
        };
        // False tells the run to stop; each mark is thus both a progress line and a check that the
        // controller is still there.
        const auto mark = [&](const QString &line) {
            return publish([self, line] { self->markGeneration(line); });
        };
        // The text is made on the worker and the state is changed on the main thread. The result
        // of publish is not needed, as the run ends here either way.
        const auto fail = [&](const RunError &error) {
            const QString text = errorText(error);
            publish([self, text, &analytics] {
                self->setStatus(VadivozArireStatus::failed(text));
                self->m_generationLog.append(QStringLiteral("Failed: ") + text);
                emit self->generationLogChanged();
                analytics.safeCapture(AnalyticsEvent::labScanFailed,
                    { { AnalyticsProperty::lab, AnalyticsValue::string(QStringLiteral("texting_style")) },
                        { AnalyticsProperty::errorCategory,
                            AnalyticsValue::string(toString(AnalyticsClient::errorCategory(text))) } });
                emit self->generationFinished(false);
            });
        };

        if (!mark(QStringLiteral("Scanning sent messages locally...")))
            return;
        VadivozArireResult<VadivozArireBuilder::BuildResult> built = VadivozArireBuilder::buildAndWrite();
        if (!built.ok())
            return fail(*built.error);
        // From here on the new profiles are on disk, and a later failure does not take them back.
        if (!mark(QStringLiteral("Writing aggregate fingerprints...")))
            return;
        // The build result has only the base profile in full and summaries for the others, so the
        // full profiles are read back for the model.
        const QList<VadivozArireProfile> profiles = VadivozArireBuilder::loadFullProfilesFromDisk();
        if (profiles.isEmpty())
            return fail(VadivozArireLLMError::noProfiles());
        if (!mark(QStringLiteral("Sending privacy-scrubbed fingerprints to ") + model + QStringLiteral("...")))
            return;

        // Remembers a failed mark across chunks, because the progress callback returns nothing to
        // the generator.
        bool gone = false;
        // A run whose controller has gone asks the model nothing more: each request is paid for.
        // What it answers instead is never shown.
        const auto send = [&](const QString &prompt) {
            if (gone || shared->closing.load())
                return LLMResult<QString>::failure(VadivozArireLLMError::noGuides());
            return requester(client, prompt, VadivozArireLLMClient::kGenerationAnthropicMaxTokens,
                VadivozArireLLMClient::kGenerationOpenAIMaxTokens);
        };
        const auto progress = [&](int chunk, int count) {
            gone = gone
                || !mark(QStringLiteral("Generating style guides %1 of %2 with %3...").arg(chunk).arg(count).arg(model));
        };
        LLMResult<QHash<QString, QString>> guides
            = VadivozArireGuideGeneration::generateGuides(profiles, client.generationChunkSize, includeHints, send, progress);
        // Tested before the result, because send answers with a made-up failure once the
        // controller has gone, and that must not be reported as a real one.
        if (gone || shared->closing.load())
            return;
        if (!guides.ok())
            return fail(guides.error.value_or(VadivozArireLLMError::noGuides()));

        if (!mark(QStringLiteral("Saving editable guides locally...")))
            return;
        // Reached only after generateGuides reports success, so a run that fails while generating
        // writes no guides.
        VadivozArireResult<VadivozArireBuilder::Done> written = VadivozArireBuilder::writeGuides(*guides.value);
        if (!written.ok())
            return fail(*written.error);
        const VadivozArireBuilder::LoadedProfiles loaded = VadivozArireBuilder::loadProfilesFromDisk();
        const qint64 ms = elapsed.elapsed();

        // The getters read these members on the main thread, so they are replaced there in one
        // step and never seen half updated.
        publish([self, loaded, ms, &analytics] {
            self->m_profile = loaded.base;
            self->m_specificProfiles = loaded.specific;
            self->m_typeProfiles = loaded.types;
            self->m_guides = loaded.guides;
            emit self->profilesChanged();
            self->setStatus(VadivozArireStatus::ready(self->now()));
            self->m_generationLog.append(QStringLiteral("Done."));
            emit self->generationLogChanged();
            // The base profile is in neither list, so it is added: 3 conversation and 2
            // people-type profiles with a base make 6.
            const qint64 count = loaded.specific.size() + loaded.types.size() + (loaded.base ? 1 : 0);
            analytics.safeCapture(AnalyticsEvent::labScanCompleted,
                { { AnalyticsProperty::lab, AnalyticsValue::string(QStringLiteral("texting_style")) },
                    { AnalyticsProperty::resultCountBucket,
                        AnalyticsValue::string(AnalyticsClient::resultCountBucket(count)) },
                    { AnalyticsProperty::durationBucket, AnalyticsValue::string(AnalyticsClient::durationBucket(ms)) } });
            emit self->generationFinished(true);
        });
    });
    Q_UNUSED(clock);
}

// Names the profile by its ID and generic title and passes the guide through sanitizeGuideForLLM,
// while the user's instruction goes in as typed, apart from outer whitespace.
QString VadivozArireController::revisionPrompt(
    const QString &profileID, const QString &trimmedInstruction, const QString &currentMarkdown)
{
    const QStringList lines {
        QStringLiteral("Revise this local texting style guide using the user's instruction."),
        QString(),
        QStringLiteral("Privacy constraints:"),
        QStringLiteral("- You are not receiving message bodies."),
        QStringLiteral("- You are not receiving contact names, phone numbers, emails, or raw recipient labels."),
        QStringLiteral("- Do not ask for message bodies."),
        QStringLiteral("- Do not invent specific events, memories, opinions, or relationships."),
        QStringLiteral("- Preserve the guide's practical drafting value."),
        QStringLiteral("- Keep the final privacy note."),
        QString(),
        QStringLiteral("Return strict JSON only:"),
        QStringLiteral("{"),
        QStringLiteral("  \"profile_id\": \"") + profileID + QStringLiteral("\","),
        QStringLiteral("  \"markdown\": \"# ...\\n...\""),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("Profile: ") + VadivozArireGuideParsing::genericTitle(profileID),
        QString(),
        QStringLiteral("User instruction:"),
        trimmedInstruction,
        QString(),
        QStringLiteral("Current guide:"),
        VadivozArireGuideParsing::sanitizeGuideForLLM(currentMarkdown, profileID),
    };
    return lines.join(QLatin1Char('\n'));
}

// Asks the model for one changed guide. A refusal calls done at once, inside this call; a reply
// calls it later on the main thread, and not at all if the controller has gone by then. The title
// is not used, and the result is not saved: that is saveGuide's part.
void VadivozArireController::reviseGuide(const QString &profileID, const QString &, const QString &currentMarkdown,
    const QString &instruction, std::function<void(std::optional<QString>)> done)
{
    const QString trimmed = instruction.trimmed();
    // A blank instruction is answered without touching the status, since nothing failed and no
    // request is due.
    if (trimmed.isEmpty()) {
        done(std::nullopt);
        return;
    }
    const std::optional<LabModelSelection> chosen = selection();
    if (!chosen) {
        setStatus(VadivozArireStatus::failed(QLatin1String(kNoKeyMessage)));
        done(std::nullopt);
        return;
    }
    if (!budgetAllows()) {
        setStatus(VadivozArireStatus::failed(QLatin1String(AIBudgetPrecheck::kBudgetReachedMessage)));
        done(std::nullopt);
        return;
    }
    setStatus(VadivozArireStatus::enhancing(QStringLiteral("Revising guide with ")
        + m_deps.keyControls.modelDisplayName(AILab::TextingStyle, chosen->provider) + QStringLiteral("...")));

    const VadivozArireLLMClient client = clientFor(*chosen, includeIdentityHints());
    const QString prompt = revisionPrompt(profileID, trimmed, currentMarkdown);
    QPointer<VadivozArireController> self(this);
    const Requester requester = m_deps.requester;
    PoolJob::start(m_deps.pool, [self, client, prompt, profileID, requester, done = std::move(done)] {
        const LLMResult<QString> reply
            = requester(client, prompt, VadivozArireLLMClient::kRevisionAnthropicMaxTokens, std::nullopt);
        std::optional<QString> revised;
        // Stays in force when the request worked but no guide could be parsed from the reply; a
        // failed request puts its own error in its place.
        VadivozArireLLMError error = VadivozArireLLMError::noGuides();
        if (reply.ok())
            revised = VadivozArireGuideParsing::parseSingleGuide(*reply.value, profileID);
        else
            error = reply.error.value_or(VadivozArireLLMError::invalidResponse());
        // Posted without waiting: the worker has nothing left to do, so it needs no answer about
        // whether the controller is still there.
        PoolJob::toMainThread([self, revised, error, done] {
            if (!self)
                return;
            // Here ready carries the present time, not a file's, as the revised text has not been
            // written by this call.
            if (revised)
                self->setStatus(VadivozArireStatus::ready(self->now()));
            else
                self->setStatus(VadivozArireStatus::failed(VadivozArireLLMClient::userFacingError(error)));
            done(revised);
        });
    });
}

// Turns the callback into a signal: the answer comes as guideRevised with the token returned here,
// so several revisions can be told apart.
int VadivozArireController::reviseGuide(
    const QString &profileID, const QString &title, const QString &currentMarkdown, const QString &instruction)
{
    const int token = m_nextRevisionToken++;
    QPointer<VadivozArireController> self(this);
    // Always on a later turn: a revision refused before any request (no key, the budget
    // reached) answers at once, and the view would hear it before it holds the token.
    reviseGuide(profileID, title, currentMarkdown, instruction, [self, token](std::optional<QString> markdown) {
        if (!self)
            return;
        // The controller can be destroyed before the posted step runs, so self is tested again
        // inside it. A failure sends false with an empty text, which makes the flag the thing to
        // check.
        PoolJob::toMainThread([self, token, markdown] {
            if (self)
                emit self->guideRevised(token, markdown.has_value(), markdown.value_or(QString()));
        });
    });
    return token;
}

// Writes one guide and then reloads everything from disk. When the write fails, the loaded
// profiles and guides stay as they are and only the status changes.
bool VadivozArireController::saveGuide(const QString &profileID, const QString &markdown)
{
    const VadivozArireResult<VadivozArireBuilder::Done> written = VadivozArireBuilder::writeGuide(profileID, markdown);
    if (!written.ok()) {
        setStatus(VadivozArireStatus::failed(VadivozArireBuilder::userFacingError(*written.error)));
        return false;
    }
    loadExisting();
    return true;
}

} // namespace zarvo
