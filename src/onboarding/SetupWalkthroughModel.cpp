/*
 * Runs one walkthrough at a time, turning install checks, service status and witness records into
 * the step state the view reads. refreshProgrammaticChecks() rebuilds the install rows, while
 * invocationsChanged() passes new witnesses to evaluateInvocation(), which marks a transport
 * verified. Both need a file's identity from cachedIdentity(); when it is not known yet,
 * identityArrived() later repeats the refresh and looks again at held witnesses. stepper() derives
 * the navigation state from the members on demand, and changed() tells the view to read it again.
 * A generation number raised by begin() and end() ties late answers to the walkthrough that asked.
 */
#include "onboarding/SetupWalkthroughModel.h"

#include "core/PoolJob.h"
#include "onboarding/ClaudeConfigWiring.h"
#include "onboarding/SetupAnalytics.h"
#include "onboarding/TransportTestStep.h"
#include "platform/Clipboard.h"
#include "platform/PlatformWording.h"
#include "preferences/SettingsStore.h"
#include "services/ClaudeConfigWriter.h"
#include "services/LastInvocationStore.h"
#include "services/ServiceSupervisor.h"

#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>

#include <algorithm>
#include <utility>

namespace zarvo {

namespace {

// A file's identity is looked up again once the file changes: the key names its version.
QString versionKey(const QString &path)
{
    // A missing file has a key of its own, so its "no identity" answer stops applying once the
    // file appears. A file p of 2048 bytes modified at 5000 ms gets "p\n2048\n5000"; a rewrite
    // that alters size or time gives a new key and so a new lookup.
    const QFileInfo info(path);
    if (!info.exists())
        return path + QStringLiteral("\n-");
    return path + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
        + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// Keeps three states apart for the view: true, false, and an invalid QVariant for "not known yet".
// Turning the unset case into false would show a pending check as failed.
QVariant mark(const std::optional<bool> &passing)
{
    return passing ? QVariant(*passing) : QVariant();
}

QVariantMap rowMap(const ProgrammaticCheck &check)
{
    return { { QStringLiteral("label"), check.label }, { QStringLiteral("passing"), mark(check.passing) },
        { QStringLiteral("accessibleLabel"), InstallHealth::accessibleLabel(check) } };
}

// Connects a supervisor's change signal when it publishes one.
void follow(ServiceSupervisor *supervisor, const char *signal, QObject *receiver, const char *slot)
{
    // The cast goes from the supervisor interface to QObject at run time, so a null supervisor, or
    // one that is no QObject, simply gets no connection.
    auto *object = dynamic_cast<QObject *>(supervisor);
    // SIGNAL() puts a one-character code before the signature; signal + 1 skips it, since
    // indexOfSignal() expects the bare signature. The connect call itself needs the full string.
    if (object && object->metaObject()->indexOfSignal(signal + 1) >= 0)
        QObject::connect(object, signal, receiver, slot);
}

} // namespace

SetupWalkthroughModel::SetupWalkthroughModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.identify) {
        // The default lookup captures its own copy of the checks, because it runs on a worker
        // thread and must not reach into the model's members.
        const HealthChecks checks = m_deps.checks;
        m_deps.identify = [checks](const QString &path) { return checks.codesignIdentifier(path); };
    }
    if (m_deps.settings) {
        connect(m_deps.settings, &SettingsStore::imessageEnabledChanged, this,
            &SetupWalkthroughModel::transportsChanged);
        connect(m_deps.settings, &SettingsStore::whatsappEnabledChanged, this,
            &SetupWalkthroughModel::transportsChanged);
    }
    follow(m_deps.whatsappDaemon, SIGNAL(statusChanged()), this, SLOT(whatsappChanged()));
    follow(m_deps.whatsappDaemon, SIGNAL(baileysStateChanged()), this, SLOT(whatsappChanged()));
    follow(m_deps.imessageDaemon, SIGNAL(statusChanged()), this, SLOT(imessageStatusChanged()));
    // The baseline transportsChanged() compares with. It has to follow the setup of m_deps, since
    // the count depends on the enabled transports.
    m_lastStepCount = stepCount();
}

SetupWalkthroughModel::~SetupWalkthroughModel() = default;

bool SetupWalkthroughModel::daemonDown() const
{
    // Without a supervisor the service does not count as down. The same holds for any status other
    // than crash looping or stopped.
    if (!m_deps.imessageDaemon)
        return false;
    const DaemonStatus::Kind kind = m_deps.imessageDaemon->status().kind;
    return kind == DaemonStatus::Kind::crashLooping || kind == DaemonStatus::Kind::stopped;
}

WalkthroughStepper SetupWalkthroughModel::stepper() const
{
    // Builds a fresh snapshot at every call, so a stepper held in a local variable does not follow
    // later changes to the members. Without settings both transports read as disabled.
    WalkthroughStepper stepper;
    stepper.imessageEnabled = m_deps.settings && m_deps.settings->imessageEnabled();
    stepper.whatsappEnabled = m_deps.settings && m_deps.settings->whatsappEnabled();
    stepper.currentStepIndex = m_currentStepIndex;
    stepper.chatDbAccess = m_chatDbAccess;
    stepper.clientChatDbAccess = m_clientChatDbAccess;
    stepper.imessageDaemonDown = daemonDown();
    stepper.imessageVerified = m_imessageVerified;
    stepper.whatsappVerified = m_whatsappVerified;
    return stepper;
}

std::optional<bool> SetupWalkthroughModel::verified(Platform transport) const
{
    return transport == Platform::IMessage ? m_imessageVerified : m_whatsappVerified;
}

QString SetupWalkthroughModel::configPath() const
{
    return m_deps.claudeConfigPath.isEmpty() ? ClaudeConfigWriter::configPath() : m_deps.claudeConfigPath;
}

// --- Lifecycle ---------------------------------------------------------------------------------

void SetupWalkthroughModel::begin()
{
    // A second begin() without an end() first closes the running walkthrough, which cancels its
    // timer; otherwise two timers would tick.
    if (m_active)
        end();
    m_active = true;
    // Raised before any lookup starts, so lookups of this walkthrough carry the new number and
    // answers to older ones are dropped in identityArrived().
    ++m_generation;
    // The dividing line for witnesses: evaluateInvocation() accepts only records later than this.
    // It uses the scheduler's clock when there is one, the same clock tick() measures against.
    m_startedAt = m_deps.scheduler ? m_deps.scheduler->now() : QDateTime::currentDateTimeUtc();
    m_checks.clear();
    m_claudeConfigState = ClaudeConfigState::fileAbsent;
    m_imessageVerified.reset();
    m_whatsappVerified.reset();
    m_chatDbAccess = ChatDbAccessState::unknown;
    m_clientChatDbAccess.reset();
    m_currentStepIndex = 0;
    // Identities are forgotten along with the pending keys, so every walkthrough looks them up
    // afresh. A pending key left behind would keep cachedIdentity() from ever starting that lookup
    // again, since its old answer is dropped.
    m_identities.clear();
    m_pending.clear();
    m_claudeDesktop.reset();
    m_wireResult.reset();
    m_imessageShownAt.reset();
    m_whatsappShownAt.reset();
    m_heldIMessage.reset();
    m_heldWhatsApp.reset();
    m_lastStepCount = stepCount();

    // The witnesses already there are the baseline: only a change is evaluated.
    m_invocations = m_deps.makeInvocations ? m_deps.makeInvocations() : nullptr;
    m_lastIMessageRecord.reset();
    m_lastWhatsAppRecord.reset();
    if (m_invocations) {
        // Read before connecting, so that invocationsChanged() has something to compare with and a
        // record already present is not taken for a new one.
        m_lastIMessageRecord = m_invocations->imessage();
        m_lastWhatsAppRecord = m_invocations->whatsapp();
        connect(m_invocations.get(), &LastInvocationStore::changed, this,
            &SetupWalkthroughModel::invocationsChanged);
    }

    refreshProgrammaticChecks();
    m_claudeDesktop = m_deps.locateClaudeDesktop ? m_deps.locateClaudeDesktop() : std::nullopt;
    if (m_deps.settings && m_deps.settings->imessageEnabled() && m_deps.imessageDaemon)
        m_deps.imessageDaemon->start();
    if (m_deps.settings && m_deps.settings->whatsappEnabled() && m_deps.whatsappDaemon)
        m_deps.whatsappDaemon->start();
    if (m_deps.scheduler)
        m_tick = m_deps.scheduler->scheduleRepeating(1000, this, [this] { tick(); });
    // The refresh above has already emitted once, but before the Claude desktop app was located;
    // this one lets the view pick that up.
    emit changed();
}

void SetupWalkthroughModel::end()
{
    if (!m_active)
        return;
    m_active = false;
    // Makes answers still under way stale at once, even if no new walkthrough follows.
    ++m_generation;
    if (m_deps.scheduler && m_tick.isValid())
        m_deps.scheduler->cancel(m_tick);
    m_tick = {};
    // Destroying the reader also ends its connection to invocationsChanged(). Results and checks
    // stay readable until the next begin() resets them.
    m_invocations.reset();
    m_pending.clear();
}

void SetupWalkthroughModel::tick()
{
    if (!m_active || !m_deps.scheduler)
        return;
    const QDateTime now = m_deps.scheduler->now();
    const double elapsed = double(m_startedAt.msecsTo(now)) / 1000.0;
    // The elapsed time is cut to whole seconds: 10.4 s becomes 10 and refreshes, 11.4 s becomes 11
    // and does not.
    if (qint64(elapsed) % 5 == 0)
        refreshProgrammaticChecks();

    // Each test step waits from when it was first shown; one never shown keeps waiting.
    bool timedOut = false;
    // !state means "no result yet", not "failed", so a step that already has a result is left
    // alone. With a wait of 60, a step shown at 10:00:00 still waits at 10:01:00 (60 is not above
    // 60) and turns false at 10:01:01. A valid witness arriving later can still set it to true.
    const auto expire = [&](bool enabled, const std::optional<QDateTime> &shownAt, std::optional<bool> &state) {
        if (enabled && !state && shownAt && shownAt->secsTo(now) > TransportTestStep::kWaitSeconds) {
            state = false;
            timedOut = true;
        }
    };
    expire(m_deps.settings && m_deps.settings->imessageEnabled(), m_imessageShownAt, m_imessageVerified);
    expire(m_deps.settings && m_deps.settings->whatsappEnabled(), m_whatsappShownAt, m_whatsappVerified);
    if (timedOut)
        emit changed();
}

void SetupWalkthroughModel::noteShownStep()
{
    if (!m_active)
        return;
    const WalkthroughStepper::Step step = stepper().currentStep();
    if (step.kind != WalkthroughStepper::Step::Kind::test)
        return;
    std::optional<QDateTime> &shownAt = step.transport == Platform::IMessage ? m_imessageShownAt : m_whatsappShownAt;
    // Only the first showing sets the time. Going back and forth between steps does not restart
    // the wait.
    if (!shownAt)
        shownAt = m_deps.scheduler ? m_deps.scheduler->now() : QDateTime::currentDateTimeUtc();
}

void SetupWalkthroughModel::transportsChanged()
{
    const int count = stepCount();
    if (count != m_lastStepCount) {
        m_lastStepCount = count;
        // Fewer steps can leave the index past the end: index 2 with two steps left becomes 1. The
        // step now under the index may be a test step not seen before, so its wait has to start
        // here.
        m_currentStepIndex = std::clamp(m_currentStepIndex, 0, count - 1);
        noteShownStep();
    }
    emit changed();
}

void SetupWalkthroughModel::applicationStateChanged(Qt::ApplicationState state)
{
    if (m_active && state == Qt::ApplicationActive)
        refreshProgrammaticChecks();
}

void SetupWalkthroughModel::whatsappChanged()
{
    // Needs a full refresh because the WhatsApp rows are stored in m_checks and would otherwise
    // keep the old status.
    if (m_active)
        refreshProgrammaticChecks();
}

void SetupWalkthroughModel::imessageStatusChanged()
{
    // Emitting is enough: the reader service's row and daemonDown() ask the supervisor for its
    // status whenever they are read. Unlike the WhatsApp handler, this also works outside a
    // walkthrough.
    emit changed();
}

// --- Install check -------------------------------------------------------------------------------

SetupWalkthroughModel::Identity SetupWalkthroughModel::cachedIdentity(const QString &path)
{
    // Answers from the cache or starts a lookup without blocking. The result has three forms:
    // known with a value, known without one (missing file or no identifier found), and not known
    // yet. Callers must test known before they read value.
    const QString key = versionKey(path);
    if (const auto found = m_identities.constFind(key); found != m_identities.constEnd())
        return { true, *found };
    if (!QFileInfo::exists(path)) {
        m_identities.insert(key, std::nullopt);
        return { true, std::nullopt };
    }
    // Refreshes can repeat while a lookup runs; the pending key keeps each of them from starting
    // another for the same file version.
    if (!m_pending.contains(key)) {
        m_pending.insert(key);
        const quint64 generation = m_generation;
        const auto identify = m_deps.identify;
        // The answer comes through a watcher the model owns: a model gone before its lookup ends
        // takes the watcher with it, so nothing is delivered to it from the pool's thread.
        auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
        // Connected before setFuture(), so that a lookup that finishes quickly cannot signal
        // before anyone listens. The captured generation is the one that asked, not the one
        // current when the answer comes.
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, key] {
            watcher->deleteLater();
            identityArrived(generation, key, watcher->result());
        });
        // The job gets copies of the function and the path, so the worker thread touches no member
        // of the model.
        watcher->setFuture(PoolJob::run(nullptr, [identify, path] { return identify(path); }));
    }
    return {};
}

void SetupWalkthroughModel::identityArrived(
    quint64 generation, const QString &key, const std::optional<QString> &identifier)
{
    // The check comes before the pending set is touched: the same key may by now belong to a
    // lookup of a newer walkthrough.
    if (generation != m_generation || !m_active)
        return;
    m_pending.remove(key);
    m_identities.insert(key, identifier);
    // Runs after the identity is stored, so the signature row that was open now gets its mark from
    // the cache.
    refreshProgrammaticChecks();
    // Witnesses held for this answer are looked at again.
    if (auto held = std::exchange(m_heldIMessage, std::nullopt))
        evaluateInvocation(Platform::IMessage, held);
    // The held record is taken out before it is evaluated, because evaluateInvocation() puts it
    // back if its writer's identity is still unknown. Clearing it afterwards would lose that
    // record. Either answer wakes both transports, whichever file it was for.
    if (auto held = std::exchange(m_heldWhatsApp, std::nullopt))
        evaluateInvocation(Platform::WhatsApp, held);
}

// Builds the rows in a local list and replaces m_checks in one go. Checks whose identity is
// pending stay open, and identityArrived() calls this again to fill them in.
void SetupWalkthroughModel::refreshProgrammaticChecks()
{
    const bool whatsapp = m_deps.settings && m_deps.settings->whatsappEnabled();
    const bool imessage = m_deps.settings && m_deps.settings->imessageEnabled();
    const QString &prefix = m_deps.checks.bundleBinaryPrefix;
    QList<ProgrammaticCheck> list;
    for (const InstallHealth::Executable &executable : InstallHealth::executables(whatsapp)) {
        const QString path = prefix + executable.fileName;
        list << ProgrammaticCheck { executable.label + QStringLiteral(" present"), m_deps.checks.binaryExists(path) };
        const Identity identity = cachedIdentity(path);
        std::optional<bool> signature;
        // An unfinished lookup leaves the mark unset. A missing file is known to have no identity,
        // so its signature row reads false beside its "present" row.
        if (identity.known)
            signature = identity.value && *identity.value == m_deps.expectedIdentifier;
        list << ProgrammaticCheck { executable.label + QStringLiteral(" signature valid"), signature };
    }
    if (whatsapp) {
        const DaemonStatus status = m_deps.whatsappDaemon ? m_deps.whatsappDaemon->status() : DaemonStatus::idle();
        const std::optional<QString> state
            = m_deps.whatsappConnectionState ? m_deps.whatsappConnectionState() : std::nullopt;
        list << InstallHealth::whatsappServiceCheck(status) << InstallHealth::whatsappConnectionCheck(status, state);
    }
    m_checks = list;
    m_claudeConfigState = m_deps.checks.claudeDesktopConfigState();
    // With iMessage off, the database is not probed and m_chatDbAccess keeps its last value.
    if (imessage) {
        m_chatDbAccess = m_deps.checks.chatDbAccessState();
        if (m_deps.analytics)
            m_deps.analytics->observeFDAGranted(m_chatDbAccess == ChatDbAccessState::ok);
    }
    emit changed();
}

void SetupWalkthroughModel::restartReaderService()
{
    // Only asks the supervisor to start; the row shows whatever status the supervisor reports when
    // it is read.
    if (m_deps.imessageDaemon)
        m_deps.imessageDaemon->start();
    emit changed();
}

// --- Configuration wiring ----------------------------------------------------------------------

void SetupWalkthroughModel::applyClaudeConfigWrite(bool forceOverwrite)
{
    const QList<Platform> transports = ClaudeConfigWiring::transports(
        m_deps.settings && m_deps.settings->imessageEnabled(), m_deps.settings && m_deps.settings->whatsappEnabled());
    m_wireResult = ClaudeConfigWriter::wire(transports, m_deps.checks.bundleBinaryPrefix, forceOverwrite, configPath());
    // Reads the configuration state again after the write, so its row matches the file, and emits
    // changed(), which also publishes the new outcome.
    refreshProgrammaticChecks();
}

void SetupWalkthroughModel::tryAgain()
{
    // With no result stored, wireOutcomeMap() is empty again. The configuration file is not
    // touched.
    m_wireResult.reset();
    emit changed();
}

void SetupWalkthroughModel::revealConfig()
{
    if (m_deps.revealFile)
        m_deps.revealFile(configPath());
}

void SetupWalkthroughModel::openClaudeDesktop()
{
    if (m_claudeDesktop && m_deps.openApplication)
        m_deps.openApplication(*m_claudeDesktop);
}

QString SetupWalkthroughModel::revealConfigTitle() const
{
    return PlatformWording::revealConfigAction();
}

// --- Test steps ----------------------------------------------------------------------------------

void SetupWalkthroughModel::copyPrompt()
{
    // The prompt belongs to the current test step, so on the install check there is nothing to
    // copy.
    const WalkthroughStepper::Step step = stepper().currentStep();
    if (step.kind != WalkthroughStepper::Step::Kind::test || !m_deps.clipboard)
        return;
    (void)m_deps.clipboard->setText(TransportTestStep::prompt(step.transport));
}

void SetupWalkthroughModel::invocationsChanged()
{
    if (!m_invocations)
        return;
    const std::optional<WitnessRecord> imessage = m_invocations->imessage();
    const std::optional<WitnessRecord> whatsapp = m_invocations->whatsapp();
    // Each transport is compared with its own last record, so a change in one does not evaluate
    // the other again. The record is remembered before it is judged: a rejected one is not retried
    // at the next signal, and one waiting for an identity comes back through the held members.
    if (imessage != m_lastIMessageRecord) {
        m_lastIMessageRecord = imessage;
        evaluateInvocation(Platform::IMessage, imessage);
    }
    if (whatsapp != m_lastWhatsAppRecord) {
        m_lastWhatsAppRecord = whatsapp;
        evaluateInvocation(Platform::WhatsApp, whatsapp);
    }
}

void SetupWalkthroughModel::evaluateInvocation(Platform transport, const std::optional<WitnessRecord> &record)
{
    if (!m_active || !record)
        return;
    // Strictly later than the start: a record stamped at exactly m_startedAt is refused, as is one
    // that does not name its writer.
    if (!(record->ts > m_startedAt) || record->writerPath.isEmpty())
        return;
    if (!m_deps.checks.binaryExists(record->writerPath))
        return;
    const Identity identity = cachedIdentity(record->writerPath);
    // One record is held per transport, so a newer witness replaces an older one that is still
    // waiting. identityArrived() brings it back here, where the checks above run again.
    if (!identity.known) {
        (transport == Platform::IMessage ? m_heldIMessage : m_heldWhatsApp) = record;
        return;
    }
    // No identity counts the same as a wrong one: the witness is dropped and the step goes on
    // waiting or keeps its earlier result.
    if (!identity.value || *identity.value != m_deps.expectedIdentifier)
        return;

    if (transport == Platform::IMessage) {
        // The record may carry the database access the writer itself had. A denial sets the step
        // to false although the call arrived; any other reported state, or none at all, counts as
        // verified.
        if (record->chatDbAccess) {
            m_clientChatDbAccess = record->chatDbAccess;
            m_imessageVerified = *record->chatDbAccess != ChatDbAccessState::permissionDenied;
            if (m_deps.analytics)
                m_deps.analytics->observeFDAGranted(*record->chatDbAccess == ChatDbAccessState::ok);
        } else {
            m_imessageVerified = true;
        }
        // Compares the optional with true, so a denied access, stored as false, is not reported as
        // a verified call.
        if (m_imessageVerified == true && m_deps.analytics)
            m_deps.analytics->observeMCPVerified(Platform::IMessage);
    } else {
        m_whatsappVerified = true;
        if (m_deps.analytics)
            m_deps.analytics->observeMCPVerified(Platform::WhatsApp);
    }
    emit changed();
}

// --- Navigation ----------------------------------------------------------------------------------

void SetupWalkthroughModel::goNext()
{
    const WalkthroughStepper current = stepper();
    // Moves from the stepper's position, not from the stored index. With three steps, position 2
    // is the last and the call does nothing.
    if (current.position() >= current.steps().size() - 1)
        return;
    m_currentStepIndex = current.position() + 1;
    noteShownStep();
    announceStep();
    emit changed();
}

void SetupWalkthroughModel::goBack()
{
    const WalkthroughStepper current = stepper();
    if (current.position() < 1)
        return;
    m_currentStepIndex = current.position() - 1;
    announceStep();
    emit changed();
}

void SetupWalkthroughModel::announceStep()
{
    // Must run after m_currentStepIndex has changed, since the stepper it asks is built from that
    // index.
    m_announcement = stepper().announcement();
    emit announcementChanged();
}

void SetupWalkthroughModel::skip()
{
    if (m_deps.settings) {
        // Both flags are written together so that skipped and complete are not stored as true at
        // once; allSet() writes the opposite pair.
        m_deps.settings->setWalkthroughSkipped(true);
        m_deps.settings->setWalkthroughComplete(false);
    }
    if (m_deps.analytics)
        m_deps.analytics->walkthroughSkipped();
    // The model stays active here and leaves the closing to the receiver; ticking stops when end()
    // is called.
    emit dismissRequested();
}

void SetupWalkthroughModel::allSet()
{
    // Checked here as well as offered to the view, so a call made too early stores nothing and
    // leaves the window open.
    if (!allVerifiedOrSkipped())
        return;
    if (m_deps.settings) {
        m_deps.settings->setWalkthroughComplete(true);
        m_deps.settings->setWalkthroughSkipped(false);
    }
    if (m_deps.analytics)
        m_deps.analytics->walkthroughCompleted();
    emit dismissRequested();
}

// --- What the view shows -------------------------------------------------------------------------

int SetupWalkthroughModel::stepCount() const
{
    return int(stepper().steps().size());
}

int SetupWalkthroughModel::position() const
{
    return stepper().position();
}

QString SetupWalkthroughModel::stepKind() const
{
    const WalkthroughStepper::Step step = stepper().currentStep();
    return step.kind == WalkthroughStepper::Step::Kind::installHealth ? QStringLiteral("installHealth")
                                                                      : QStringLiteral("test");
}

QString SetupWalkthroughModel::stepTitle() const
{
    return WalkthroughStepper::title(stepper().currentStep());
}

QString SetupWalkthroughModel::stepSubtitle() const
{
    return WalkthroughStepper::subtitle(stepper().currentStep());
}

QString SetupWalkthroughModel::stepCounter() const
{
    // Positions count from zero, the text from one: position 0 of three steps reads "Step 1 of 3".
    return QStringLiteral("Step %1 of %2").arg(position() + 1).arg(stepCount());
}

bool SetupWalkthroughModel::onLastStep() const
{
    return position() == stepCount() - 1;
}

bool SetupWalkthroughModel::canAdvance() const
{
    return stepper().canAdvance();
}

bool SetupWalkthroughModel::allVerifiedOrSkipped() const
{
    return stepper().allVerifiedOrSkipped();
}

QString SetupWalkthroughModel::nextHint() const
{
    return canAdvance() ? QStringLiteral("Go to the next step.") : PlatformWording::flaggedChecksBlockingCaption();
}

QString SetupWalkthroughModel::allSetHint() const
{
    return allVerifiedOrSkipped()
        ? QStringLiteral("Marks setup complete and closes the window.")
        : QStringLiteral("Disabled. Run the test prompt for each enabled transport to enable this button.");
}

QVariantList SetupWalkthroughModel::checkRows() const
{
    QVariantList rows;
    for (const ProgrammaticCheck &check : m_checks)
        rows.append(rowMap(check));
    return rows;
}

bool SetupWalkthroughModel::imessageEnabled() const
{
    return m_deps.settings && m_deps.settings->imessageEnabled();
}

QVariantMap SetupWalkthroughModel::imessageServiceRowMap() const
{
    const DaemonStatus status = m_deps.imessageDaemon ? m_deps.imessageDaemon->status() : DaemonStatus::idle();
    QVariantMap row = rowMap(InstallHealth::imessageServiceRow(status));
    const bool help = InstallHealth::imessageServiceNeedsHelp(status);
    // Both help keys are always present, with an empty text when no help applies, so the view can
    // bind to them without testing for them.
    row.insert(QStringLiteral("helpShown"), help);
    row.insert(QStringLiteral("helpText"), help ? InstallHealth::imessageServiceHelp() : QString());
    return row;
}

QVariantMap SetupWalkthroughModel::chatDbRowMap() const
{
    // Uses the stepper's effective access rather than m_chatDbAccess, because the stepper is given
    // both this process's own probe and the access a witness reported.
    const ChatDbAccessState effective = stepper().effectiveChatDbAccess();
    QVariantMap row = rowMap(InstallHealth::chatDbRow(effective));
    const bool help = effective == ChatDbAccessState::permissionDenied;
    row.insert(QStringLiteral("helpShown"), help);
    row.insert(QStringLiteral("helpText"),
        help ? PlatformWording::messagesDatabaseUnreadableHelp(m_deps.checks.chatDbPath) : QString());
    // No settings page grants this access here: no button.
    row.insert(QStringLiteral("settingsButton"), PlatformWording::messagesDatabaseAccessSettingsButton().value_or(QString()));
    return row;
}

QVariantMap SetupWalkthroughModel::claudeConfigRowMap() const
{
    QVariantMap row = rowMap(InstallHealth::claudeConfigRow(m_claudeConfigState));
    row.insert(QStringLiteral("helpShown"), ClaudeConfigWiring::helpShown(m_claudeConfigState));
    row.insert(QStringLiteral("helpText"), ClaudeConfigWiring::helpText(m_claudeConfigState));
    row.insert(QStringLiteral("addOffered"), ClaudeConfigWiring::addOffered(m_claudeConfigState));
    return row;
}

QVariantMap SetupWalkthroughModel::wireOutcomeMap() const
{
    // An empty map means no write has been made in this walkthrough, or tryAgain() cleared its
    // result.
    if (!m_wireResult)
        return {};
    const ClaudeConfigWiring::Outcome outcome = ClaudeConfigWiring::outcome(*m_wireResult, claudeDesktopInstalled());
    return { { QStringLiteral("tone"), outcome.tone }, { QStringLiteral("heading"), outcome.heading },
        { QStringLiteral("explanation"), outcome.explanation }, { QStringLiteral("actions"), outcome.actions } };
}

QVariantMap SetupWalkthroughModel::testPaneMap() const
{
    const WalkthroughStepper::Step step = stepper().currentStep();
    // On the install check the map is empty, so the keys below exist only while a test step is
    // current.
    if (step.kind != WalkthroughStepper::Step::Kind::test)
        return {};
    // One value feeds the mark, the status text and the caption, so the three agree: unset while
    // waiting, false after a timeout or a denied access, true once verified.
    const std::optional<bool> state = verified(step.transport);
    return { { QStringLiteral("transport"), toString(step.transport) },
        { QStringLiteral("verified"), mark(state) },
        { QStringLiteral("statusText"), TransportTestStep::statusText(state, step.transport) },
        { QStringLiteral("caption"), TransportTestStep::caption(state) },
        { QStringLiteral("prompt"), TransportTestStep::prompt(step.transport) },
        { QStringLiteral("noClaudeDesktopText"), TransportTestStep::noClaudeDesktopText() } };
}

} // namespace zarvo
