/*
 * Builds the rows of a status card from injected providers and runs the installation checks on a
 * pool thread. A changed setting, a changed invocation record, a recheck or opening the advanced
 * part leads to startChecks(), which copies what the job needs and later receives the results back
 * on the main thread. There they replace m_results, and changed() makes the bound views read the
 * rows again. m_running and m_again belong to the main thread: they allow one job at a time and
 * fold requests that arrive meanwhile into one further run.
 */
#include "settings/StatusSection.h"

#include "core/Clock.h"
#include "core/RelativeTimeTicker.h"
#include "core/PoolJob.h"
#include "preferences/SettingsStore.h"
#include "services/LastInvocationStore.h"
#include "settings/CompanionIdentityCache.h"
#include "settings/StatusRows.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace zarvo {

StatusSection::StatusSection(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The cache must exist before the first job, which dereferences the shared pointer without
    // testing it.
    if (!m_deps.identities)
        m_deps.identities = std::make_shared<CompanionIdentityCache>();
    if (m_deps.settings) {
        connect(m_deps.settings, &SettingsStore::imessageEnabledChanged, this, &StatusSection::refresh);
        connect(m_deps.settings, &SettingsStore::whatsappEnabledChanged, this, &StatusSection::refresh);
    }
    if (m_deps.invocations)
        connect(m_deps.invocations, &LastInvocationStore::changed, this, &StatusSection::refresh);
    // The ticker gets the row builder itself, because the rows depend on the current time. While
    // the disclosure is closed the builder returns an empty list, so there is nothing to tell
    // again.
    if (m_deps.ticker)
        m_deps.ticker->retell(this, &StatusSection::changed, [this] { return advancedRows(); });
}

StatusSection::~StatusSection() = default;

QVariantMap StatusSection::imessageRow() const
{
    return StatusRows::imessageRow(m_deps.imessageStatus ? m_deps.imessageStatus() : DaemonStatus::idle()).toVariant();
}

QVariantMap StatusSection::whatsappRow() const
{
    const bool enabled = m_deps.settings && m_deps.settings->whatsappEnabled();
    return StatusRows::whatsappRow(enabled, m_deps.whatsapp ? m_deps.whatsapp() : WhatsAppConnection {}).toVariant();
}

void StatusSection::setShowAdvanced(bool on)
{
    if (m_showAdvanced == on)
        return;
    m_showAdvanced = on;
    // Started before changed() is emitted, so that checking() already reads true when the views
    // ask.
    if (on)
        startChecks();
    emit changed();
}

QVariantList StatusSection::advancedRows() const
{
    if (!m_showAdvanced)
        return {};
    const bool imessage = m_deps.settings && m_deps.settings->imessageEnabled();
    const bool whatsapp = m_deps.settings && m_deps.settings->whatsappEnabled();
    auto check = [this](const QString &label, bool InstallResults::*field) {
        // Until the first results arrive the row is built from false and its verdict is then
        // removed, so an unfinished check does not read as a failed one.
        StatusRow row = StatusRows::binaryRow(label, m_results ? (*m_results).*field : false);
        if (!m_results)
            row.passing.reset();
        return row;
    };
    QList<StatusRow> rows;
    StatusRow database = StatusRows::databaseAccessRow(m_results ? m_results->database : ChatDbAccessState::unknown);
    if (!m_results)
        database.value = QStringLiteral("checking\u2026");
    rows << database;
    rows << check(QStringLiteral("iMessage MCP binary"), &InstallResults::imessageMcp);
    rows << check(QStringLiteral("iMessage daemon binary"), &InstallResults::imessageDaemon);
    if (whatsapp) {
        rows << check(QStringLiteral("WhatsApp MCP binary"), &InstallResults::whatsappMcp);
        rows << check(QStringLiteral("WhatsApp daemon binary"), &InstallResults::whatsappDaemon);
    }
    StatusRow claude = StatusRows::claudeConfigRow(m_results ? m_results->claude : ClaudeConfigState::fileAbsent);
    // The fileAbsent used above is only a placeholder; this row without a verdict replaces it
    // while no run has finished.
    if (!m_results)
        claude = { StatusRow::Kind::check, QStringLiteral("Claude Desktop config"), {}, std::nullopt, {}, {} };
    rows << claude;

    const QDateTime now = m_deps.clock ? m_deps.clock->now() : QDateTime::currentDateTimeUtc();
    const std::optional<WitnessRecord> none;
    const auto &imessageRecord = m_deps.invocations ? m_deps.invocations->imessage() : none;
    const auto &whatsappRecord = m_deps.invocations ? m_deps.invocations->whatsapp() : none;
    rows << StatusRows::lastInvocationRow(QStringLiteral("Last iMessage call from Claude"), imessageRecord, now);
    if (imessage)
        rows << StatusRows::readerAccessRow(imessageRecord);
    if (whatsapp)
        rows << StatusRows::lastInvocationRow(QStringLiteral("Last WhatsApp call from Claude"), whatsappRecord, now);

    QVariantList list;
    for (const StatusRow &row : rows)
        list << row.toVariant();
    return list;
}

void StatusSection::rerunWalkthrough()
{
    if (m_deps.openWindow)
        m_deps.openWindow(QStringLiteral("setup-walkthrough"));
}

void StatusSection::recheck()
{
    // If the store emits its change at once, refresh() runs here and again below; the second
    // request then only sets m_again.
    if (m_deps.invocations)
        m_deps.invocations->refresh();
    refresh();
}

void StatusSection::revealLogs()
{
    if (m_deps.revealLogs)
        m_deps.revealLogs();
}

void StatusSection::refresh()
{
    if (m_showAdvanced)
        startChecks();
    emit changed();
}

StatusSection::InstallResults StatusSection::runInstallChecks(const HealthChecks &checks,
    const QString &expectedIdentifier, CompanionIdentityCache &identities, bool includeWhatsApp)
{
    // A binary passes only when it exists and its identifier equals the expected one. An empty
    // expected identifier fails every binary, even one whose own identifier is empty.
    auto passes = [&](const char *name) {
        const QString path = checks.bundleBinaryPrefix + QLatin1String(name);
        if (!checks.binaryExists(path))
            return false;
        const std::optional<QString> identifier = identities.identifier(checks, path);
        return identifier && !expectedIdentifier.isEmpty() && *identifier == expectedIdentifier;
    };
    InstallResults results;
    results.database = checks.chatDbAccessState();
    results.imessageMcp = passes(kIMessageMcp);
    results.imessageDaemon = passes(kIMessageDaemon);
    if (includeWhatsApp) {
        results.whatsappMcp = passes(kWhatsAppMcp);
        results.whatsappDaemon = passes(kWhatsAppDaemon);
    }
    results.claude = checks.claudeDesktopConfigState();
    return results;
}

void StatusSection::startChecks()
{
    // The running job took its inputs when it began, so its results may miss this change. Three
    // requests during one run set the flag three times but cause one more run.
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    m_again = false;
    const bool whatsapp = m_deps.settings && m_deps.settings->whatsappEnabled();
    // The section may be destroyed while the job runs. The job carries this pointer along but
    // tests it only back on the main thread.
    QPointer<StatusSection> self(this);
    PoolJob::start([self, checks = m_deps.checks, expected = m_deps.expectedIdentifier,
                       identities = m_deps.identities, whatsapp] {
        const InstallResults results = runInstallChecks(checks, expected, *identities, whatsapp);
        PoolJob::toMainThread([self, results] {
            if (!self)
                return;
            // Cleared before the possible restart, because startChecks() would otherwise only set
            // m_again and return.
            self->m_running = false;
            self->m_results = results;
            if (self->m_again && self->m_showAdvanced)
                self->startChecks();
            emit self->changed();
        });
    });
}

} // namespace zarvo
